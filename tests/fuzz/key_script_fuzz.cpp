// The key-script parser on fuzzed scripts: a script either parses or is
// refused with a message, and a parsed script types exactly its keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/options.h"
#include "fuzz/fuzz_check.h"
#include "platform/headless.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrix;
  fuzz::FuzzInput input(data, size);
  const bool fromFile = (input.TakeByte() & 1) != 0;
  std::string text(input.Rest());
  if (fromFile) text = KeyScriptFromFileText(text);
  std::string error;
  auto script = ParseKeyScript(text, error);
  if (!script) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(script->items.size() <= text.size());
  std::size_t keys = 0;
  std::size_t shots = 0;
  for (const ScriptItem& item : script->items) {
    if (item.kind == ScriptItem::Kind::Shot) {
      FUZZ_CHECK(!item.path.empty() && !item.ahead);
      ++shots;
    } else {
      FUZZ_CHECK(item.code >= 0 && item.code <= 255);
      if (!item.ahead) ++keys;
    }
  }
  // Every key not typed ahead is read, each shot taken once, then the
  // script is exhausted.
  std::size_t shotsTaken = 0;
  ScriptKeyboard keyboard(*script, [&](const std::string&) { ++shotsTaken; });
  std::size_t read = 0;
  try {
    for (;;) {
      const Key key = ReadWholeKey(keyboard);
      FUZZ_CHECK(!key.close);
      FUZZ_CHECK(++read <= keys);
    }
  } catch (const ScriptExhausted&) {
  }
  FUZZ_CHECK(read == keys);
  FUZZ_CHECK(shotsTaken == shots);
  FUZZ_CHECK(keyboard.Exhausted());
  return 0;
}
