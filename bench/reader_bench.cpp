// ReadHsFile on generated HSO files of 100,000 to 10,000,000 event lines.
#include <benchmark/benchmark.h>

#include "../tools/gen_hs/bench_files.h"
#include "files/hs_file.h"

namespace tamrix::bench {
namespace {

void BM_ReadHso(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(state.range(0), true);
  BenchContext b;
  std::int64_t events = 0;
  for (auto _ : state) {
    auto input = b.ctx.files.OpenText(file.path);
    if (!input || ReadHsFile(b.ctx, *input, FileKind::Hso, false) != Msg::Ok) {
      state.SkipWithError("read failed");
      return;
    }
    b.ctx.g.LineCounter = 0;
    events = b.ctx.store.EventCount();
  }
  double resident = ResidentBytes();
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(file.lines),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(file.bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines"] = static_cast<double>(file.lines);
  state.counters["events"] = static_cast<double>(events);
  state.counters["rss_MB"] = resident / 1e6;
  state.counters["rss_B/event"] = resident / static_cast<double>(events);
}
BENCHMARK(BM_ReadHso)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix::bench
