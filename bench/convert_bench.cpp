// The batch conversion, whole and in its parts: 10,000,000 changes of a
// generated VCD capture to HSI, and the generated 10,000,000-line HSO file
// to VCD. Run one at a time (--benchmark_filter) for the peak resident
// memory of that conversion alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include "../tools/gen_hs/bench_files.h"
#include "../tools/gen_hs/vcd_generator.h"
#include "app/convert/convert.h"
#include "files/load_listener.h"
#include "files/vcd/vcd_reader.h"
#include "files/vcd/vcd_writer.h"
#include "platform/host_file_writers.h"

namespace tamrix::bench {
namespace {

constexpr std::int64_t Changes = 10000000;

const std::string& CaptureFile() {
  static const std::string path = [] {
    const std::string file = (Files().Dir() / "CAPTURE.VCD").string();
    gen::VcdGeneratorOptions options;
    options.changes = Changes;
    gen::GenerateVcdFile(file, options);
    return file;
  }();
  return path;
}

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

std::ostream& NoMessages() {
  static std::ostringstream sink;
  sink.str("");
  return sink;
}

void Counters(benchmark::State& state, std::int64_t items, const std::string& out) {
  state.counters["items/s"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["out_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
  state.counters["peak_rss_MB"] = PeakResidentBytes() / 1e6;
  state.counters["rss_MB"] = ResidentBytes() / 1e6;
}

// The whole conversion as the program runs it, with a fresh heap each time.
void Convert(benchmark::State& state, const std::string& input, const std::string& output,
             std::int64_t items) {
  auto files = MakeHostFileSystem();
  for (auto _ : state) {
    Heap heap;
    if (RunConversion({input, output, 0, {}, true}, *files, heap, NoMessages()) != ConvertOk) {
      state.SkipWithError("conversion failed");
      return;
    }
  }
  Counters(state, items, output);
}

void BM_ConvertVcdToHsi(benchmark::State& state) {
  Convert(state, CaptureFile(), (Files().Dir() / "CAPTURE.HSI").string(), Changes);
}
BENCHMARK(BM_ConvertVcdToHsi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertHsoToVcd(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(Changes, true);
  Convert(state, file.path, (Files().Dir() / "GEN.VCD").string(), file.lines);
}
BENCHMARK(BM_ConvertHsoToVcd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts: the VCD reader alone, and the VCD writer alone (below).
class SilentVcd final : public VcdReadListener {
 public:
  void Problem(const VcdError&) override { ++problems; }
  int problems = 0;
};

void BM_ReadVcd(benchmark::State& state) {
  const std::string& input = CaptureFile();
  BenchContext b;
  std::int64_t events = 0;
  for (auto _ : state) {
    auto file = b.ctx.files.OpenBytes(input);
    SilentVcd listener;
    if (!file || ReadVcdFile(b.ctx.g, b.ctx.store, *file, {}, listener) != VcdReadStatus::Ok) {
      state.SkipWithError("read failed");
      return;
    }
    events = b.ctx.store.EventCount();
  }
  state.counters["events"] = static_cast<double>(events);
  state.counters["changes/s"] = benchmark::Counter(static_cast<double>(Changes),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["rss_MB"] = ResidentBytes() / 1e6;
}
BENCHMARK(BM_ReadVcd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The VCD writer alone: argument 0 is the way (1: chunks by workers, 0:
// time by time), argument 1 whether the file is made durable (1: the
// program's replacing output with its final sync, 0: a plain file).
void BM_WriteVcd(benchmark::State& state) {
  const GeneratedFiles::File& file = Files().Get(Changes, true);
  BenchContext b;
  auto input = b.ctx.files.OpenText(file.path);
  if (!input || ReadHsFileOnScreen(b.ctx, *input, FileKind::Hso, false) != Msg::Ok) {
    state.SkipWithError("read failed");
    return;
  }
  VcdWriteOptions options;
  options.parallel = state.range(0) == 1;
  const bool durable = state.range(1) == 1;
  const std::string output = (Files().Dir() / "WRITE.VCD").string();
  for (auto _ : state) {
    std::unique_ptr<TextOutput> out;
    if (durable) {
      out = b.ctx.files.CreateText(output);
    } else {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) out = std::make_unique<host::DirectTextOutput>(fd, host::WriteBufferSize);
    }
    if (!out || !WriteVcdFile(b.ctx.store, *out, options) || !out->Commit()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  Counters(state, b.ctx.store.EventCount(), output);
}
BENCHMARK(BM_WriteVcd)
    ->ArgNames({"parallel", "sync"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tamrix::bench
