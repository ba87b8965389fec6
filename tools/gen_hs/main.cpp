// gen_hs: writes a large HSI or HSO test file, or a VCD capture.
//   gen_hs [--hsi | --vcd] [--seed N] LINES PATH   (for --vcd: value changes)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hs_generator.h"
#include "vcd_generator.h"

// Turns the arguments into generator options, runs the HSI/HSO or the VCD generator and prints
// what was written. Options may stand before, between or after the line count and the path. The
// exit status is 2 for bad arguments, 1 when writing fails and 0 otherwise.
int main(int argc, char** argv) {
  tamrix::gen::GeneratorOptions options;
  std::string path;
  bool haveLines = false;
  bool vcd = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--hsi") {
      options.hso = false;
    } else if (arg == "--vcd") {
      vcd = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      // Seed 0 gives the same file as seed 1: both generators replace it, as a zero xorshift state
      // would stay zero.
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (!haveLines) {
      char* end = nullptr;
      options.eventLines = std::strtoll(arg.c_str(), &end, 10);
      // "12x" leaves end at the x and is refused; 0 passes.
      if (!end || *end != '\0' || options.eventLines < 0) {
        std::fprintf(stderr, "gen_hs: bad line count %s\n", arg.c_str());
        return 2;
      }
      haveLines = true;
    } else {
      path = arg;
    }
  }
  if (!haveLines || path.empty()) {
    std::fprintf(stderr, "usage: gen_hs [--hsi | --vcd] [--seed N] LINES PATH\n");
    return 2;
  }
  tamrix::gen::GeneratorResult result;
  if (vcd) {
    tamrix::gen::VcdGeneratorOptions vcdOptions;
    vcdOptions.changes = options.eventLines;
    vcdOptions.seed = options.seed;
    result = tamrix::gen::GenerateVcdFile(path, vcdOptions);
  } else {
    result = tamrix::gen::GenerateHsFile(path, options);
  }
  if (!result.ok) {
    std::fprintf(stderr, "gen_hs: cannot write %s\n", path.c_str());
    return 1;
  }
  // For a VCD, lines holds the value changes, not the text lines.
  std::printf("%s: %lld lines, %lld bytes\n", path.c_str(), static_cast<long long>(result.lines),
              static_cast<long long>(result.bytes));
  return 0;
}
