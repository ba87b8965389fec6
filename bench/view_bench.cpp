// View-loop keys with the 10,000,000-line example of the benchmarks loaded:
// each key is one pass of the loop, a full page redraw (Ctrl-End /
// Ctrl-Home and Ctrl-Left at a fine clock, PgDn / PgUp) or a cursor move
// within the page (Right / Left), at the clock the reader chose and at 1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "loaded_program.h"

namespace tamrix {
namespace {

using bench::LoadedProgram;
using bench::Ready;
using bench::Repeat;

constexpr std::int64_t EventLines = 10'000'000;
constexpr std::uint8_t FineClock = 10;  // 1 ms: about 25,000 events a page, 396 pages
constexpr int KeysPerRun = 200;

LoadedProgram& Program() {
  static LoadedProgram program(EventLines);
  return program;
}

// Clock argument 0 stands for the clock the reader chose.
std::uint8_t ClockOf(const LoadedProgram& p, std::int64_t argument) {
  return argument == 0 ? p.readerClock : static_cast<std::uint8_t>(argument);
}

void ReportPerKey(benchmark::State& state, const LoadedProgram& p, int keysPerRun) {
  // Seconds per key, shown with an SI prefix (u: microseconds).
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * keysPerRun,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * keysPerRun);
  state.counters["clock_us"] = p.ctx.g.Clock();
  const auto events = static_cast<double>(p.ctx.store.EventCount());
  state.counters["events"] = events;
  // The whole process over the events: the store, its index, the screen.
  state.counters["rss_B/event"] = bench::ResidentBytes() / events;
}

// At the reader's clock the whole file is one page, so Ctrl-End and
// Ctrl-Home only move the cursor; at 1 ms each of them changes the page.
void BM_CtrlEndCtrlHome(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  p.Start(ClockOf(p, state.range(0)), 0);
  const KeyScript keys = Repeat("{CtrlEnd}{CtrlHome}", KeysPerRun / 2);
  for (auto _ : state) p.Press(keys);
  ReportPerKey(state, p, KeysPerRun);
}
BENCHMARK(BM_CtrlEndCtrlHome)->Arg(0)->Arg(FineClock)->Unit(benchmark::kMicrosecond);

// Ctrl-Left from the end of the data: at 1 ms every key goes back one page.
void BM_CtrlLeft(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  const std::uint8_t clock = ClockOf(p, state.range(0));
  const KeyScript keys = Repeat("{CtrlLeft}", KeysPerRun);
  for (auto _ : state) {
    state.PauseTiming();
    p.Start(clock, p.ctx.g.MaxTime);
    state.ResumeTiming();
    p.Press(keys);
  }
  ReportPerKey(state, p, KeysPerRun);
}
BENCHMARK(BM_CtrlLeft)->Arg(0)->Arg(FineClock)->Unit(benchmark::kMicrosecond);

// The next and the previous pair of ports: a full redraw of the page the
// cursor is on, at the reader's clock all 10,000,000 events.
void BM_PgDnPgUp(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  const std::uint8_t clock = ClockOf(p, state.range(0));
  p.Start(clock, p.ctx.g.MaxTime / 2);
  const KeyScript keys = Repeat("{PgDn}{PgUp}", KeysPerRun / 2);
  for (auto _ : state) p.Press(keys);
  ReportPerKey(state, p, KeysPerRun);
}
BENCHMARK(BM_PgDnPgUp)->Arg(0)->Arg(FineClock)->Unit(benchmark::kMicrosecond);

// Right and Left in the middle of the page that holds half the data.
void BM_CursorWithinPage(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  const std::uint8_t clock = ClockOf(p, state.range(0));
  const std::int64_t c = ClockTable[clock];
  const std::int64_t page = StepsPerPage * c;
  p.Start(clock, static_cast<std::int32_t>(p.ctx.g.MaxTime / 2 / page * page + 125 * c));
  const KeyScript keys = Repeat("{Right}{Left}", KeysPerRun / 2);
  for (auto _ : state) p.Press(keys);
  ReportPerKey(state, p, KeysPerRun);
}
BENCHMARK(BM_CursorWithinPage)->Arg(0)->Arg(FineClock)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
