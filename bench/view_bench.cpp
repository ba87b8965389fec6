// View-loop keys on a store of 10,000,000 events: each key is one pass of
// the loop, a full page redraw (Ctrl-End / Ctrl-Home, Ctrl-Left) or a
// cursor move within the page (Right / Left).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/key_script.h"
#include "platform/surface.h"
#include "view/view_loop.h"

namespace tamrix {
namespace {

constexpr std::int64_t EventTotal = 10'000'000;
constexpr std::int32_t EventSpacing = 9;  // us: the data ends near 90 s
constexpr int KeysPerRun = 200;

// Hands the keys of the script set last to the loop; the Context keeps one
// keyboard while the scripts change from run to run.
class SwappableKeyboard : public Keyboard {
 public:
  void Set(const KeyScript& script) { inner_ = std::make_unique<ScriptKeyboard>(script); }
  int ReadKey() override { return inner_->ReadKey(); }
  int ReadNext() override { return inner_->ReadNext(); }
  int PollKey() override { return inner_->PollKey(); }

 private:
  std::unique_ptr<ScriptKeyboard> inner_ = std::make_unique<ScriptKeyboard>(KeyScript{});
};

struct LoadedProgram {
  LoadedProgram()
      : files(MakeHostFileSystem()), ctx(Platform{screen, keyboard, display, *files, heap}) {
    InitGlobals(ctx, CommandLine{});
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
    Store& store = ctx.store;
    store.AddPort("00");
    store.AddPort("01");
    // Two ports counting up in turn, every event one step of the counter.
    for (std::int64_t i = 2; i < EventTotal; ++i) {
      const std::string_view port = i % 2 == 0 ? "00" : "01";
      store.FindPort(port);
      store.InsertEvent(port, static_cast<std::int32_t>(i) * EventSpacing,
                        static_cast<std::uint8_t>(i / 2), NoRemarkMark);
    }
    ctx.g.MaxTime = static_cast<std::int32_t>(EventTotal - 1) * EventSpacing;
    store.FirstPort();
    store.FirstEvent();
  }

  // Puts the cursor at `time` with the clock, drawn in full.
  void Start(std::uint8_t clockIndex, std::int32_t time) {
    ctx.g.ClockIndex = clockIndex;
    ctx.g.CursorTime = time;
    RefreshDiagram(ctx, true);
  }

  // One run of the loop over the keys; the loop ends when they run out.
  void Press(const KeyScript& keys) {
    keyboard.Set(keys);
    try {
      ViewLoop(ctx);
    } catch (const ScriptExhausted&) {
    }
  }

  Surface screen;
  SwappableKeyboard keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
};

LoadedProgram& Program() {
  static LoadedProgram program;
  return program;
}

KeyScript Repeat(std::string_view keys, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += keys;
  std::string error;
  return ParseKeyScript(text, error).value_or(KeyScript{});
}

void ReportPerKey(benchmark::State& state, int keysPerRun) {
  // Seconds per key, shown with an SI prefix (u: microseconds).
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * keysPerRun,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * keysPerRun);
}

// Clock index 6 (50 us): about 1,400 events a page; index 12 (5 ms): about
// 139,000. Both keys of the pair change the page.
void BM_CtrlEndCtrlHome(benchmark::State& state) {
  LoadedProgram& p = Program();
  const auto clock = static_cast<std::uint8_t>(state.range(0));
  p.Start(clock, 0);
  const KeyScript keys = Repeat("{CtrlEnd}{CtrlHome}", KeysPerRun / 2);
  for (auto _ : state) p.Press(keys);
  ReportPerKey(state, KeysPerRun);
}
BENCHMARK(BM_CtrlEndCtrlHome)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_CtrlLeft(benchmark::State& state) {
  LoadedProgram& p = Program();
  const KeyScript keys = Repeat("{CtrlLeft}", KeysPerRun);
  for (auto _ : state) {
    state.PauseTiming();
    p.Start(6, p.ctx.g.MaxTime);
    state.ResumeTiming();
    p.Press(keys);
  }
  ReportPerKey(state, KeysPerRun);
}
BENCHMARK(BM_CtrlLeft)->Unit(benchmark::kMicrosecond);

// Index 18 (500 ms) is the clock a load chooses: all the data on one page.
void BM_CursorWithinPage(benchmark::State& state) {
  LoadedProgram& p = Program();
  const auto clock = static_cast<std::uint8_t>(state.range(0));
  // The middle of the page that holds half the data.
  const std::int64_t c = ClockTable[clock];
  const std::int64_t page = StepsPerPage * c;
  p.Start(clock, static_cast<std::int32_t>(p.ctx.g.MaxTime / 2 / page * page + 125 * c));
  const KeyScript keys = Repeat("{Right}{Left}", KeysPerRun / 2);
  for (auto _ : state) p.Press(keys);
  ReportPerKey(state, KeysPerRun);
}
BENCHMARK(BM_CursorWithinPage)->Arg(6)->Arg(18)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
