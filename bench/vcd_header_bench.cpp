// Crafted VCD headers against plain files of the same size: scopes nested
// 100 000 deep with one wire at each level, and 40 000 variables sharing
// one identifier code followed by 100 000 changes. Reading either should
// take about the time and memory of the plain file. Run one at a time
// (--benchmark_filter) for the peak resident memory of that read alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "../tools/gen_hs/bench_files.h"
#include "../tools/gen_hs/vcd_generator.h"
#include "files/vcd/vcd_reader.h"

namespace tamrix::bench {
namespace {

std::string WriteFile(const std::string& name, const std::string& contents) {
  const std::string path = (Files().Dir() / name).string();
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::string DeepScopes() { return gen::DeepScopesVcdHeader(100000) + "#0\nb1 !\n"; }

std::string SharedCode() {
  std::string vcd = "$timescale 1 us $end\n";
  for (int i = 0; i < 40000; ++i) {
    vcd += "$scope module m" + std::to_string(i) + " $end\n$var wire 8 ! P1 $end\n$upscope $end\n";
  }
  vcd += "$enddefinitions $end\n";
  for (int t = 0; t < 100000; ++t) vcd += "#" + std::to_string(t) + "\nb" + "10"[t % 2] + " !\n";
  return vcd;
}

// One port and its changes, as long as `size` bytes.
std::string Plain(std::size_t size) {
  std::string vcd = "$timescale 1 us $end\n$var wire 8 ! P1 $end\n$enddefinitions $end\n";
  for (int t = 0; vcd.size() < size; ++t) {
    vcd += "#" + std::to_string(t) + "\nb" + std::to_string(t % 2 ? 1100 : 11) + " !\n";
  }
  return vcd;
}

struct Shapes {
  Shapes() {
    const std::string deep = DeepScopes();
    const std::string shared = SharedCode();
    deepPath = WriteFile("DEEP.VCD", deep);
    plainDeepPath = WriteFile("PLAINDEEP.VCD", Plain(deep.size()));
    sharedPath = WriteFile("SHARED.VCD", shared);
    plainSharedPath = WriteFile("PLAINSHARED.VCD", Plain(shared.size()));
  }
  std::string deepPath, plainDeepPath, sharedPath, plainSharedPath;
};

const Shapes& CraftedFiles() {
  static const Shapes shapes;
  return shapes;
}

class SilentVcd final : public VcdReadListener {
 public:
  void Problem(const VcdError&) override {}
};

void Read(benchmark::State& state, const std::string& path) {
  BenchContext b;
  for (auto _ : state) {
    auto file = b.ctx.files.OpenBytes(path);
    SilentVcd listener;
    if (!file || ReadVcdFile(b.ctx.g, b.ctx.store, *file, {}, listener) != VcdReadStatus::Ok) {
      state.SkipWithError("read failed");
      return;
    }
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["MB"] = bytes / 1e6;
  state.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

void BM_ReadDeepScopes(benchmark::State& state) { Read(state, CraftedFiles().deepPath); }
BENCHMARK(BM_ReadDeepScopes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPlainOfDeepSize(benchmark::State& state) { Read(state, CraftedFiles().plainDeepPath); }
BENCHMARK(BM_ReadPlainOfDeepSize)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadSharedCode(benchmark::State& state) { Read(state, CraftedFiles().sharedPath); }
BENCHMARK(BM_ReadSharedCode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPlainOfSharedSize(benchmark::State& state) {
  Read(state, CraftedFiles().plainSharedPath);
}
BENCHMARK(BM_ReadPlainOfSharedSize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tamrix::bench
