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
  std::size_t keys = 0;
  std::size_t shots = 0;
  std::size_t notches = 0;  // a wheel item of the script may stand for many
  for (const ScriptItem& item : script->items) {
    if (item.kind == ScriptItem::Kind::Shot) {
      FUZZ_CHECK(!item.path.empty() && !item.ahead);
      ++shots;
    } else if (item.kind == ScriptItem::Kind::Mouse) {
      const MouseAction& m = item.mouse;
      FUZZ_CHECK(m.x >= 0 && m.x < 640 && m.y >= 0 && m.y < 350);
      if (m.kind == MouseAction::Kind::Wheel) ++notches;
      if (!item.ahead) ++keys;
    } else {
      FUZZ_CHECK(item.code >= 0 && item.code <= 255);
      if (!item.ahead) ++keys;
    }
  }
  FUZZ_CHECK(script->items.size() - notches <= text.size());
  FUZZ_CHECK(notches <= 1000 * text.size());
  // Every key and mouse action not typed ahead is read, each shot taken once, then the
  // script is exhausted.
  std::size_t shotsTaken = 0;
  ScriptKeyboard keyboard(*script, [&](const std::string&) { ++shotsTaken; });
  std::size_t read = 0;
  try {
    for (;;) {
      const Key key = ReadWholeKey(keyboard, true);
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
