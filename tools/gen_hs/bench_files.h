// For the reader and writer benchmarks: generated files in a
// temporary directory, a program context for them, and the resident memory.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "core/context.h"
#include "core/tables.h"
#include "hs_generator.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/surface.h"

namespace tamrix::bench {

// The generated files live as long as the benchmark program.
class GeneratedFiles {
 public:
  GeneratedFiles() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("tamrix-bench-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  ~GeneratedFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  struct File {
    std::string path;
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
  };
  const File& Get(std::int64_t eventLines, bool hso) {
    std::string key = std::to_string(eventLines) + (hso ? ".HSO" : ".HSI");
    auto found = files_.find(key);
    if (found != files_.end()) return found->second;
    gen::GeneratorOptions options;
    options.eventLines = eventLines;
    options.hso = hso;
    File file;
    file.path = (dir_ / ("GEN" + key)).string();
    gen::GeneratorResult result = gen::GenerateHsFile(file.path, options);
    file.lines = result.lines;
    file.bytes = result.bytes;
    return files_.emplace(key, file).first->second;
  }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::map<std::string, File> files_;
};

inline GeneratedFiles& Files() {
  static GeneratedFiles files;
  return files;
}

// A program context without a window and without keys.
struct BenchContext {
  BenchContext()
      : keyboard(KeyScript{}),
        files(MakeHostFileSystem()),
        ctx(Platform{screen, keyboard, display, *files, heap}) {
    FillMessageTable(ctx.g.Messages);
  }
  Surface screen;
  ScriptKeyboard keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap{std::uint64_t{4} << 30};
  Context ctx;
};

// Resident memory of this process in bytes.
inline double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096.0;
}

}  // namespace tamrix::bench
