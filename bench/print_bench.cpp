// P: the screen of a loaded file printed into a disk file (buffered, 28,969
// bytes a print) and into a device that takes everything at once
// (/dev/null, one write per printed line), so the command's own cost
// shows apart from the file system.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../tools/gen_hs/bench_files.h"
#include "support/test_rig.h"
#include "view/print_image.h"

namespace tamrix {
namespace {

constexpr std::uintmax_t PrintBytes = 28969;

// The tests' rig with LPT2 at /dev/null and a small store drawn on the
// screen; each print confirms the proposed output name.
struct PrintProgram {
  PrintProgram() : rig("", {.devices = {{"LPT2", "/dev/null"}}, .startScreen = true}) {
    rig.Port("00");
    rig.Port("03");
    for (std::int32_t t = 1; t < 12000; t += 37) {
      rig.Event(t % 2 ? "00" : "03", t, static_cast<std::uint8_t>(t * 7));
    }
    rig.Show();
  }

  MessageCode Print(const std::string& device) {
    rig.g.PrintDevice = device;
    rig.keyboard.SetKeys("{Enter}");
    return PrintImage(rig.ctx);
  }

  testing::TestRig rig;
};

void BM_PrintIntoFile(benchmark::State& state) {
  PrintProgram p;
  const std::string path = (bench::Files().Dir() / "IMAGE.PRN").string();
  MessageCode code = Msg::Ok;
  for (auto _ : state) code = p.Print(path);
  std::error_code error;
  if (code != Msg::Ok || std::filesystem::file_size(path, error) != PrintBytes) {
    state.SkipWithError("the print did not write the whole image");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PrintBytes));
}
BENCHMARK(BM_PrintIntoFile)->Unit(benchmark::kMicrosecond);

void BM_PrintToDevice(benchmark::State& state) {
  PrintProgram p;
  MessageCode code = Msg::Ok;
  for (auto _ : state) code = p.Print("LPT2");
  if (code != Msg::Ok) state.SkipWithError("the print failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PrintBytes));
}
BENCHMARK(BM_PrintToDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
