// The benchmarks' program: the tests' rig with the generated
// 10,000,000-line HSO file loaded as the Load command loads it, and key
// scripts handed to its view loop.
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

inline constexpr std::int64_t EventLines = 10'000'000;
inline constexpr std::uint8_t FineClock = 10;  // 1 ms: about 25,000 events a page, 396 pages

struct LoadedProgram {
  LoadedProgram()
      : rig("", {.heapSize = std::uint64_t{4} << 30, .startScreen = true}), ctx(rig.ctx) {
    // The generated example read as the Load command reads it; the reader
    // picks the clock that puts all of it on one page.
    const GeneratedFiles::File& file = Files().Get(EventLines, true);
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

  // One run of the loop over the keys; the loop ends when they run out.
  void Press(const KeyScript& keys) {
    rig.keyboard.SetScript(keys);
    try {
      ViewLoop(ctx);
    } catch (const ScriptExhausted&) {
    }
  }

  testing::TestRig rig;
  Context& ctx;
  bool loaded = false;
  std::uint8_t readerClock = 0;
};

inline LoadedProgram& Program() {
  static LoadedProgram program;
  return program;
}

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
