// Throughput of the text reader that every Load goes through: lines and
// bytes per second over a generated file of 1,000,000 typical lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"

namespace {

// Writes a temporary file of timed port lines once, then measures reading it line by line to the
// end, opening it afresh for each pass. The file belongs to a function-local static, so it is
// built on first use and its directory is deleted at program exit.
constexpr int LineCount = 1000000;

struct GeneratedFile {
  GeneratedFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrix-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure directory stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory = pattern;
    path = directory + "/BENCH.HSO";
    std::ofstream out(path, std::ios::binary);
    char line[64];
    for (int i = 0; i < LineCount; ++i) {
      const int time = i * 10;
      // For i = 123457, time is 1234570, which gives 01,234 570.0, P01.1, 1 and ;r457. The longest
      // line has 28 characters, so n stays within the buffer.
      const int n = std::snprintf(line, sizeof line, "%02d,%03d %03d.0\tP0%d.%d\t%d\t;r%d\r\n",
                                  time / 1000000 % 100, time / 1000 % 1000, time % 1000, i % 4,
                                  i % 8, i % 2, i % 1000);
      out.write(line, n);
      bytes += n;
    }
  }
  ~GeneratedFile() {
    std::error_code ignored;
    if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
  }

  std::string directory;
  std::string path;
  long long bytes = 0;
};

const GeneratedFile& File() {
  static const GeneratedFile file;
  return file;
}

void BM_ReadLine(benchmark::State& state) {
  // Fetched before the loop, so generating the file is not timed.
  const GeneratedFile& file = File();
  auto files = tamrix::MakeHostFileSystem();
  std::string line;
  long long lines = 0;
  for (auto _ : state) {
    auto input = files->OpenText(file.path);
    if (!input) {
      state.SkipWithError("cannot open the generated file");
      return;
    }
    while (input->ReadLine(line) == tamrix::ReadStatus::Line) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
  // lines already adds up over the passes; bytes covers just one.
  state.SetBytesProcessed(file.bytes * static_cast<long long>(state.iterations()));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

}  // namespace
