// WriteHsFile of a store loaded from a generated HSO file: to a file (with
// its final fsync), and to an output that only takes the text, so that the
// formatting is seen apart from the file system; 1, 2 and all workers, and
// line by line.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <filesystem>

#include "../tools/gen_hs/bench_files.h"
#include "files/hs/hs_writer.h"
#include "files/load_listener.h"
#include "platform/host_file_writers.h"

namespace tamrix::bench {
namespace {

// Takes the text and counts it.
class CountingOutput final : public TextOutput {
 public:
  bool WriteLine(std::string_view line) override {
    bytes += line.size() + 2;
    return true;
  }
  bool WriteBytes(std::string_view lines) override {
    bytes += lines.size();
    return true;
  }
  bool Commit() override { return true; }
  std::size_t bytes = 0;
};

struct LoadedStore {
  explicit LoadedStore(std::int64_t lines) : file(Files().Get(lines, true)) {
    auto input = b.ctx.files.OpenText(file.path);
    ok = input && ReadHsFileOnScreen(b.ctx, *input, FileKind::Hso, false) == Msg::Ok;
  }
  const GeneratedFiles::File& file;
  BenchContext b;
  bool ok = false;
};

// Arg: the workers; 0 one per core, -1 line by line in one thread.
WriterOptions WithWorkers(std::int64_t workers) {
  WriterOptions options;
  options.parallel = workers >= 0;
  options.threads = static_cast<int>(workers > 0 ? workers : 0);
  return options;
}

void WriteToFile(benchmark::State& state, std::int64_t lines, FileKind kind,
                 const WriterOptions& options) {
  LoadedStore loaded(lines);
  if (!loaded.ok) {
    state.SkipWithError("read failed");
    return;
  }
  std::string target = (Files().Dir() / (kind == FileKind::Hso ? "OUT.HSO" : "OUT.HSI")).string();
  for (auto _ : state) {
    auto output = loaded.b.ctx.files.CreateText(target);
    if (!output || !WriteHsFile(loaded.b.ctx.store, *output, kind, options) || !output->Commit()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  double bytes = static_cast<double>(std::filesystem::file_size(target));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(loaded.file.lines),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteHso(benchmark::State& state) {
  WriteToFile(state, state.range(0), FileKind::Hso, WriterOptions{});
}
BENCHMARK(BM_WriteHso)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_WriteHsi(benchmark::State& state) {
  WriteToFile(state, 10000000, FileKind::Hsi, WriterOptions{});
}
BENCHMARK(BM_WriteHsi)->Unit(benchmark::kMillisecond);

// To a file, but without the final fsync of a save.
void WriteWithoutSync(benchmark::State& state, FileKind kind) {
  LoadedStore loaded(10000000);
  if (!loaded.ok) {
    state.SkipWithError("read failed");
    return;
  }
  const std::string target =
      (Files().Dir() / (kind == FileKind::Hso ? "NOSYNC.HSO" : "NOSYNC.HSI")).string();
  for (auto _ : state) {
    // Into a new file each time: dropping the last one's pages is no part
    // of writing this one.
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    host::DirectTextOutput output(fd, host::WriteBufferSize);
    if (fd < 0 || !WriteHsFile(loaded.b.ctx.store, output, kind) || !output.Commit()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(std::filesystem::file_size(target)) / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteHsoWithoutSync(benchmark::State& state) { WriteWithoutSync(state, FileKind::Hso); }
BENCHMARK(BM_WriteHsoWithoutSync)->Unit(benchmark::kMillisecond);

void BM_WriteHsiWithoutSync(benchmark::State& state) { WriteWithoutSync(state, FileKind::Hsi); }
BENCHMARK(BM_WriteHsiWithoutSync)->Unit(benchmark::kMillisecond);

// The text only, without the file system.
void BM_FormatHsoWorkers(benchmark::State& state) {
  LoadedStore loaded(10000000);
  if (!loaded.ok) {
    state.SkipWithError("read failed");
    return;
  }
  const WriterOptions options = WithWorkers(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingOutput output;
    if (!WriteHsFile(loaded.b.ctx.store, output, FileKind::Hso, options)) {
      state.SkipWithError("write failed");
      return;
    }
    bytes = output.bytes;
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormatHsoWorkers)->Arg(-1)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrix::bench
