// Cost of drawing a diagram page: a full redraw (sampling included) at the
// start, the middle and the end of a large and of a small store, and a
// cursor move within the page.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/context.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/surface.h"

namespace tamrix {
namespace {

constexpr std::int32_t EventSpacing = 9;  // us between two events of port 00
constexpr int Clock10us = 4;
constexpr std::int32_t PageSpan = 250 * 10;

struct Program {
  explicit Program(std::int64_t events)
      : keyboard(KeyScript{}),
        files(MakeHostFileSystem()),
        heap(std::uint64_t{1} << 36),
        ctx(Platform{screen, keyboard, display, *files, heap}) {
    Store& store = ctx.store;
    store.AddPort("01");  // only its INIT event
    store.AddPort("00");
    for (std::int64_t i = 1; i < events - 1; ++i) {
      store.NewEvent("00", static_cast<std::int32_t>(i * EventSpacing),
                     static_cast<std::uint8_t>(i * 37), (i % 16) == 0 ? "STEP" : "\x18", false, 0,
                     store.EventCount() - 1, NoEvent);
    }
    store.FindPort("00");
    ctx.g.ClockIndex = Clock10us;
    lastTime = store.EventTime(store.EventCount() - 1);
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
  }

  Surface screen;
  ScriptKeyboard keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
  std::int32_t lastTime = 0;
};

Program& Large() {
  static Program program(10'000'000);
  return program;
}

Program& Small() {
  static Program program(10'000);
  return program;
}

// Where in the data the page lies: 0 start, 1 middle, 2 the last page.
std::int32_t PageTime(const Program& program, std::int64_t where) {
  const std::int32_t lastPage = program.lastTime / PageSpan;
  const std::int32_t page = where == 0 ? 0 : where == 1 ? lastPage / 2 : lastPage;
  return page * PageSpan + 1230;
}

void FullRedraw(benchmark::State& state, Program& program) {
  Context& ctx = program.ctx;
  const std::int32_t time = PageTime(program, state.range(0));
  ctx.g.CursorTime = time;
  RefreshDiagram(ctx, true);  // indexes of the store warm
  for (auto _ : state) {
    ctx.g.CursorTime = time;
    benchmark::DoNotOptimize(RefreshDiagram(ctx, true));
  }
}

void BM_FullRedrawLarge(benchmark::State& state) { FullRedraw(state, Large()); }
void BM_FullRedrawSmall(benchmark::State& state) { FullRedraw(state, Small()); }

void BM_CursorMoveWithinPage(benchmark::State& state) {
  Program& program = Large();
  Context& ctx = program.ctx;
  const std::int32_t time = PageTime(program, 1);
  ctx.g.CursorTime = time;
  RefreshDiagram(ctx, true);
  std::int32_t step = 0;
  for (auto _ : state) {
    step = (step + 7) % 250;
    ctx.g.CursorTime = time - 1230 + step * 10;
    benchmark::DoNotOptimize(RefreshDiagram(ctx, false));
  }
}

BENCHMARK(BM_FullRedrawLarge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawSmall)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorMoveWithinPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
