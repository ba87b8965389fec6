// The comparison of two runs of the generated 10,000,000-line example (the
// second with 1000 values changed), as `tamrix --compare` makes it once
// both are read: the two stores read into per-port values (one thread each)
// and every port compared, with and without a tolerance.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/compare/compare_runs.h"
#include "loaded_program.h"

namespace tamrix {
namespace {

using bench::LoadedProgram;
using bench::Ready;

struct Pair {
  LoadedProgram a{10'000'000};
  LoadedProgram b{10'000'000};
  Pair() {
    Store& s = b.ctx.store;
    const std::int64_t n = s.EventCount();
    for (std::int64_t k = 1; k <= 1000; ++k) {
      const EventPos pos = n * k / 1001;
      s.SetEventValue(pos, static_cast<std::uint8_t>(s.EventValue(pos) ^ 0x10));
    }
  }
};

Pair& Runs() {
  static Pair pair;
  return pair;
}

void BM_CompareRuns(benchmark::State& state) {
  Pair& p = Runs();
  if (!Ready(state, p.a) || !Ready(state, p.b)) return;
  CompareOptions options;
  options.toleranceUs = static_cast<std::int32_t>(state.range(0));
  options.endTime = std::max(p.a.ctx.g.MaxTime, p.b.ctx.g.MaxTime);
  std::size_t stretches = 0;
  for (auto _ : state) {
    const CompareResult result = CompareStores(p.a.ctx.store, p.b.ctx.store, options);
    stretches = result.stretches.size();
    benchmark::DoNotOptimize(stretches);
  }
  state.counters["events_a"] = static_cast<double>(p.a.ctx.store.EventCount());
  state.counters["events_b"] = static_cast<double>(p.b.ctx.store.EventCount());
  state.counters["stretches"] = static_cast<double>(stretches);
}
BENCHMARK(BM_CompareRuns)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix
