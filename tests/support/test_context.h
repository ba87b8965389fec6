// A fresh program context over the headless platform, for tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/context.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/key_script.h"
#include "platform/surface.h"

namespace tamrix::testing {

// A script that does not parse throws with the parser's error text, so a mistyped key stops the
// test before the context is built.
inline KeyScript ScriptOrThrow(std::string_view keys) {
  std::string error;
  auto script = ParseKeyScript(keys, error);
  if (!script) throw std::invalid_argument("bad key script: " + error);
  return *script;
}

// Members are built in the order of their declaration: `ctx` stays last because its Platform is
// made from the five before it, and so it is also destroyed first.
struct TestContext {
  explicit TestContext(std::string_view keys = "", std::uint64_t heapSize = DefaultHeapSize)
      : keyboard(ScriptOrThrow(keys)),
        files(MakeHostFileSystem()),
        heap(heapSize),
        ctx(Platform{screen, keyboard, display, *files, heap}) {}

  Surface screen;
  ScriptKeyboard keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
};

}  // namespace tamrix::testing
