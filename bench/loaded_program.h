// The program over a generated example for the loop benchmarks: the test
// rig with the file read as the Load command reads it, and the view loop run
// over key scripts.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "../tools/gen_hs/bench_files.h"
#include "core/context.h"
#include "display/diagram.h"
#include "files/load_listener.h"
#include "platform/key_script.h"
#include "support/test_rig.h"
#include "view/view_loop.h"

namespace tamrix::bench {

struct LoadedProgram {
  explicit LoadedProgram(std::int64_t eventLines)
      : lines(eventLines),
        rig("", {.heapSize = std::uint64_t{4} << 30, .startScreen = true}),
        ctx(rig.ctx) {
    Load();
  }

  // Reads the example anew; the reader picks the clock that puts all of it
  // on one page.
  void Load() {
    const GeneratedFiles::File& file = Files().Get(lines, true);
    std::unique_ptr<TextInput> input = ctx.files.OpenText(file.path);
    loaded = input && ReadHsFileOnScreen(ctx, *input, FileKind::Hso, false) == Msg::Ok;
    readerClock = ctx.g.ClockIndex;
    RefreshDiagram(ctx, true);
  }

  // Puts the cursor at `time` with the clock, the first two ports on
  // display, drawn in full.
  void Start(std::uint8_t clockIndex, std::int32_t time) {
    ctx.store.FirstPort();
    ctx.g.ClockIndex = clockIndex;
    ctx.g.CursorTime = time;
    RefreshDiagram(ctx, true);
  }

  // One run of the view loop over the keys; it ends when they run out.
  void Press(const KeyScript& keys) {
    rig.keyboard.SetScript(keys);
    try {
      ViewLoop(ctx);
    } catch (const ScriptExhausted&) {
    }
  }

  std::int64_t lines;
  testing::TestRig rig;
  Context& ctx;
  bool loaded = false;
  std::uint8_t readerClock = 0;
};

inline KeyScript Repeat(std::string_view keys, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += keys;
  std::string error;
  return ParseKeyScript(text, error).value_or(KeyScript{});
}

inline bool Ready(benchmark::State& state, const LoadedProgram& p) {
  if (!p.loaded) state.SkipWithError("the example could not be read");
  return p.loaded;
}

}  // namespace tamrix::bench
