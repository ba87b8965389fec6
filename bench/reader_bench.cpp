// ReadHsFile on generated HSO files of 100,000 to 10,000,000 event lines;
// for comparison HSI files, HSO files with every line normalised first,
// the reader with 1, 2 and all workers and line by line, and a bare loop
// that only splits the same file into lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "../tools/gen_hs/bench_files.h"
#include "files/load_listener.h"

namespace tamrix::bench {
namespace {

void ReadGenerated(benchmark::State& state, std::int64_t lines, bool hso,
                   const ReaderOptions& options) {
  const GeneratedFiles::File& file = Files().Get(lines, hso);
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

// Arg: the workers; 0 one per core, -1 line by line in one thread.
ReaderOptions WithWorkers(std::int64_t workers) {
  ReaderOptions options;
  options.parallel = workers >= 0;
  options.threads = static_cast<int>(workers > 0 ? workers : 0);
  return options;
}

void BM_ReadHso(benchmark::State& state) {
  ReadGenerated(state, state.range(0), true, ReaderOptions{});
}
BENCHMARK(BM_ReadHso)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_ReadHsoWorkers(benchmark::State& state) {
  ReadGenerated(state, 10000000, true, WithWorkers(state.range(0)));
}
BENCHMARK(BM_ReadHsoWorkers)->Arg(-1)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadHsi(benchmark::State& state) {
  ReadGenerated(state, state.range(0), false, ReaderOptions{});
}
BENCHMARK(BM_ReadHsi)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// Every line through the normaliser: what the raw-text reading saves.
void BM_ReadHsoNormalised(benchmark::State& state) {
  ReaderOptions options;
  options.fastLines = false;
  ReadGenerated(state, 1000000, true, options);
}
BENCHMARK(BM_ReadHsoNormalised)->Unit(benchmark::kMillisecond);

// The yardstick: a plain single-threaded C++ loop that only splits the
// same file into lines (std::getline), and one that reads 256 KiB blocks
// and finds the line ends with memchr.
void BM_BareSplitLoop(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(state.range(0), true);
  std::int64_t lines = 0;
  for (auto _ : state) {
    std::ifstream in(file.path, std::ios::binary);
    std::string line;
    lines = 0;
    while (std::getline(in, line)) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(file.bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareSplitLoop)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_BareBlockSplitLoop(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(state.range(0), true);
  std::int64_t lines = 0;
  std::string block(256 * 1024, '\0');
  for (auto _ : state) {
    std::ifstream in(file.path, std::ios::binary);
    lines = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      const char* at = block.data();
      const char* end = at + in.gcount();
      while (const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        at = static_cast<const char*>(lf) + 1;
        ++lines;
      }
      benchmark::DoNotOptimize(at);
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BareBlockSplitLoop)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix::bench
