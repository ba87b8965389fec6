// ReadHsFile on generated HSO files of 100,000 to 10,000,000 event lines;
// for comparison HSI files, and HSO files with every line normalised first.
#include <benchmark/benchmark.h>

#include "../tools/gen_hs/bench_files.h"
#include "files/load_listener.h"

namespace tamrix::bench {
namespace {

void ReadGenerated(benchmark::State& state, bool hso, const ReaderOptions& options) {
  const GeneratedFiles::File& file = Files().Get(state.range(0), hso);
  BenchContext b;
  std::int64_t events = 0;
  for (auto _ : state) {
    auto input = b.ctx.files.OpenText(file.path);
    if (!input || ReadHsFileOnScreen(b.ctx, *input, hso ? FileKind::Hso : FileKind::Hsi, false,
                                     options) != Msg::Ok) {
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

void BM_ReadHso(benchmark::State& state) { ReadGenerated(state, true, ReaderOptions{}); }
BENCHMARK(BM_ReadHso)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_ReadHsi(benchmark::State& state) { ReadGenerated(state, false, ReaderOptions{}); }
BENCHMARK(BM_ReadHsi)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every line through the normaliser: what the raw-text reading saves.
void BM_ReadHsoNormalised(benchmark::State& state) {
  ReaderOptions options;
  options.fastLines = false;
  ReadGenerated(state, true, options);
}
BENCHMARK(BM_ReadHsoNormalised)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix::bench
