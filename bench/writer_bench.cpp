// WriteHsFile of a store loaded from a generated HSO file, to a file.
#include <benchmark/benchmark.h>

#include "../tools/gen_hs/bench_files.h"
#include "files/hs_writer.h"
#include "files/load_listener.h"

namespace tamrix::bench {
namespace {

void BM_WriteHso(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(state.range(0), true);
  BenchContext b;
  auto input = b.ctx.files.OpenText(file.path);
  if (!input || ReadHsFileOnScreen(b.ctx, *input, FileKind::Hso, false) != Msg::Ok) {
    state.SkipWithError("read failed");
    return;
  }
  std::string target = (Files().Dir() / "OUT.HSO").string();
  std::int64_t lines = file.lines;  // the writer puts out what the file held
  for (auto _ : state) {
    auto output = b.ctx.files.CreateText(target);
    if (!output || !WriteHsFile(b.ctx.store, *output, FileKind::Hso) || !output->Commit()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  double bytes = static_cast<double>(std::filesystem::file_size(target));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteHso)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix::bench
