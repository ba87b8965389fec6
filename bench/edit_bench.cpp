// The edit mode through the view loop on the generated examples, at a
// 10 us clock on a page in the middle of the data:
// - the round trip E, Up, Q, Enter ("Yes" to "Update data ?"): the working
//   copy written back and compacted, on 10,000,000 and on 10,000 events;
// - D deleting the first port (a quarter of the events) and M cutting the
//   data in half, each followed by Q; the example is read anew before each
//   run, outside the time measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "loaded_program.h"

namespace tamrix {
namespace {

using bench::LoadedProgram;
using bench::Ready;
using bench::Repeat;

constexpr std::uint8_t Clock10us = 4;

LoadedProgram& Program(std::int64_t lines) {
  static LoadedProgram large(10'000'000);
  static LoadedProgram small(10'000);
  return lines == 10'000 ? small : large;
}

// The middle step of the page that holds half the data.
std::int32_t MiddleOfTheData(const LoadedProgram& p) {
  const std::int64_t c = ClockTable[Clock10us];
  const std::int64_t page = StepsPerPage * c;
  return static_cast<std::int32_t>(p.ctx.g.MaxTime / 2 / page * page + 125 * c);
}

void Report(benchmark::State& state, const LoadedProgram& p, double eventsBefore) {
  state.counters["events_before"] = eventsBefore;
  state.counters["events"] = static_cast<double>(p.ctx.store.EventCount());
  state.counters["clock_us"] = p.ctx.g.Clock();
}

void BM_EditRoundTrip(benchmark::State& state) {
  LoadedProgram& p = Program(state.range(0));
  if (!Ready(state, p)) return;
  const auto before = static_cast<double>(p.ctx.store.EventCount());
  const std::int32_t time = MiddleOfTheData(p);
  const KeyScript keys = Repeat("e{Up}q{Enter}", 1);
  for (auto _ : state) {
    state.PauseTiming();
    p.Start(Clock10us, time);
    state.ResumeTiming();
    p.Press(keys);
  }
  Report(state, p, before);
}
BENCHMARK(BM_EditRoundTrip)->Arg(10'000'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Runs the keys on the large example read anew.
void OnFreshData(benchmark::State& state, const std::string& keys) {
  LoadedProgram& p = Program(10'000'000);
  if (!Ready(state, p)) return;
  double before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.Load();
    p.Start(Clock10us, MiddleOfTheData(p));
    before = static_cast<double>(p.ctx.store.EventCount());
    const KeyScript script = Repeat(keys, 1);
    state.ResumeTiming();
    p.Press(script);
  }
  Report(state, p, before);
}

void BM_DeleteFirstPort(benchmark::State& state) { OnFreshData(state, "ed{Enter}{Esc}q"); }
BENCHMARK(BM_DeleteFirstPort)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_MaxTimeHalf(benchmark::State& state) {
  // The generated data ends at 99,000,000 us.
  OnFreshData(state, "em49500000{Enter}{Enter}q");
}
BENCHMARK(BM_MaxTimeHalf)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix
