// Cost of drawing a diagram page: a full redraw (sampling included) and the
// sampling alone at the start, the middle and the end of a large and of a
// small store, at a fine clock, at 5 ms and at the clock that puts the whole
// store on one page; and a cursor move within the page. A store of 10,000
// events over the same time as the large one draws the same traces at the
// coarse clocks, so that the two compare like for like.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "core/context.h"
#include "display/diagram.h"
#include "display/diagram_sampling.h"
#include "display/screen_frame.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

constexpr std::int32_t EventSpacing = 9;  // us between two events of port 00

struct Program {
  explicit Program(std::int64_t events, std::int32_t spacing = EventSpacing)
      : rig("", {.heapSize = std::uint64_t{1} << 36}), ctx(rig.ctx) {
    Store& store = ctx.store;
    store.AddPort("01");  // only its INIT event
    store.AddPort("00");
    for (std::int64_t i = 1; i < events - 1; ++i) {
      store.NewEvent("00", static_cast<std::int32_t>(i * spacing),
                     static_cast<std::uint8_t>(i * 37), (i % 16) == 0 ? "STEP" : "\x18", false, 0,
                     store.EventCount() - 1, NoEvent);
    }
    store.FindPort("00");
    lastTime = store.EventTime(store.EventCount() - 1);
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
  }

  testing::TestRig rig;
  Context& ctx;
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

// As few events over the time of the large store: at coarse clocks its
// pages draw the same traces as the large store's.
Program& Spread() {
  static Program program(10'000, EventSpacing * 1000);
  return program;
}

// Clock argument 0 stands for the clock a load would choose: the smallest at
// which the whole store lies on one page.
std::uint8_t ClockOf(const Program& program, std::int64_t argument) {
  if (argument != 0) return static_cast<std::uint8_t>(argument);
  std::uint8_t index = 1;
  while (index < ClockCount && std::int64_t{StepsPerPage} * ClockTable[index] <= program.lastTime) {
    ++index;
  }
  return index;
}

// Where in the data the page lies: 0 start, 1 middle, 2 the last page; the
// cursor a little way into the page.
std::int32_t PageTime(const Program& program, std::int64_t where, std::uint8_t clockIndex) {
  const std::int64_t clock = ClockTable[clockIndex];
  const std::int64_t span = StepsPerPage * clock;
  const std::int64_t lastPage = program.lastTime / span;
  const std::int64_t page = where == 0 ? 0 : where == 1 ? lastPage / 2 : lastPage;
  return static_cast<std::int32_t>(page * span + 123 * clock);
}

// Puts the cursor on the page at the clock, the store's indexes warm.
std::int32_t Prepare(benchmark::State& state, Program& program) {
  Context& ctx = program.ctx;
  ctx.g.ClockIndex = ClockOf(program, state.range(1));
  const std::int32_t time = PageTime(program, state.range(0), ctx.g.ClockIndex);
  ctx.g.CursorTime = time;
  RefreshDiagram(ctx, true);
  const std::int64_t span = std::int64_t{StepsPerPage} * ctx.g.Clock();
  const std::int64_t pageStart = time / span * span;
  const Store& store = ctx.store;
  state.counters["clock_us"] = ctx.g.Clock();
  state.counters["page_events"] =
      static_cast<double>(store.SeekTime(static_cast<std::int32_t>(
                              std::min<std::int64_t>(pageStart + span, INT32_MAX))) -
                          store.SeekTime(static_cast<std::int32_t>(pageStart)));
  return time;
}

void FullRedraw(benchmark::State& state, Program& program) {
  Context& ctx = program.ctx;
  const std::int32_t time = Prepare(state, program);
  for (auto _ : state) {
    ctx.g.CursorTime = time;
    benchmark::DoNotOptimize(RefreshDiagram(ctx, true));
  }
}

// The sampling alone, without the drawing of a full redraw.
void Sampling(benchmark::State& state, Program& program) {
  Context& ctx = program.ctx;
  Prepare(state, program);
  const std::int64_t pageStart = std::int64_t{ctx.g.PageNumber} * StepsPerPage * ctx.g.Clock();
  for (auto _ : state) {
    SamplePage(ctx, pageStart, true);
    benchmark::DoNotOptimize(ctx.diagram.LevelGrid);
  }
}

void BM_FullRedrawLarge(benchmark::State& state) { FullRedraw(state, Large()); }
void BM_FullRedrawSmall(benchmark::State& state) { FullRedraw(state, Small()); }
void BM_FullRedrawSpread(benchmark::State& state) { FullRedraw(state, Spread()); }
void BM_SamplingLarge(benchmark::State& state) { Sampling(state, Large()); }
void BM_SamplingSmall(benchmark::State& state) { Sampling(state, Small()); }
void BM_SamplingSpread(benchmark::State& state) { Sampling(state, Spread()); }

void BM_CursorMoveWithinPage(benchmark::State& state) {
  Program& program = Large();
  Context& ctx = program.ctx;
  const std::int32_t time = Prepare(state, program);
  const std::int32_t clock = ctx.g.Clock();
  const std::int32_t pageStart = time - 123 * clock;
  std::int32_t step = 0;
  for (auto _ : state) {
    step = (step + 7) % 250;
    ctx.g.CursorTime = pageStart + step * clock;
    benchmark::DoNotOptimize(RefreshDiagram(ctx, false));
  }
}

// A full redraw while the large store is compared with a reference run of
// as many events, one value in a thousand changed: both pages sampled, the
// differing steps marked. Goal: under 1 ms on every page and clock.
void BM_FullRedrawWithReference(benchmark::State& state) {
  Program& program = Large();
  Context& ctx = program.ctx;
  static std::unique_ptr<ReferenceRun> reference = [&] {
    auto run = std::make_unique<ReferenceRun>(ctx.heap, ctx.g);
    Store& store = run->store;
    const Store& current = ctx.store;
    store.AddPort("01");
    store.AddPort("00");
    for (EventPos pos = 1; pos < current.EventCount(); ++pos) {
      const std::uint8_t value = current.EventValue(pos);
      store.NewEvent(current.EventPort(pos), current.EventTime(pos),
                     pos % 1000 == 0 ? static_cast<std::uint8_t>(~value) : value, "\x18", false, 0,
                     store.EventCount() - 1, NoEvent);
    }
    return run;
  }();
  ctx.reference = std::move(reference);
  const std::int32_t time = Prepare(state, program);
  for (auto _ : state) {
    ctx.g.CursorTime = time;
    benchmark::DoNotOptimize(RefreshDiagram(ctx, true));
  }
  reference = std::move(ctx.reference);
}

// The first full redraw after an edit at the front of the list (as after a
// load, whose compaction touches the whole list): the store rebuilds its
// index of every event.
void BM_FirstRedrawAfterEdit(benchmark::State& state) {
  Program& program = Large();
  Context& ctx = program.ctx;
  const std::int32_t time = Prepare(state, program);
  for (auto _ : state) {
    state.PauseTiming();
    ctx.store.SetEventValue(0, ctx.store.EventValue(0));
    ctx.g.CursorTime = time;
    state.ResumeTiming();
    benchmark::DoNotOptimize(RefreshDiagram(ctx, true));
  }
}

// Arguments: where (0 start, 1 middle, 2 end) and the clock index (4: 10 us,
// 12: 5 ms, 18: 500 ms, 0: the whole store on one page).
void PagesAndClocks(benchmark::internal::Benchmark* b) {
  for (std::int64_t clock : {4, 12, 18, 0}) {
    for (std::int64_t where : {0, 1, 2}) b->Args({where, clock});
  }
}

// The coarse clocks only, for the store spread over the large one's time.
void CoarseClocks(benchmark::internal::Benchmark* b) {
  for (std::int64_t clock : {12, 18}) {
    for (std::int64_t where : {0, 1, 2}) b->Args({where, clock});
  }
}

BENCHMARK(BM_FullRedrawLarge)->Apply(PagesAndClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawSmall)->Apply(PagesAndClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingLarge)->Apply(PagesAndClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingSmall)->Apply(PagesAndClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawSpread)->Apply(CoarseClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingSpread)->Apply(CoarseClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawWithReference)->Apply(PagesAndClocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorMoveWithinPage)->Args({1, 4})->Args({1, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstRedrawAfterEdit)->Args({1, 0})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix
