// The machine's memory running out under a real address-space limit: the
// program ends the command that found it short and goes on, and nothing
// saved or unsaved is lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "program_screen.h"
#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

// Far below what a file of ten million lines takes in the store, far above
// what the program takes to start.
constexpr std::uint64_t AddressSpace = std::uint64_t{150} << 20;
constexpr int Lines = 10'000'000;

// An HSI file of `lines` event lines, ten microseconds apart, that changes
// port 01 with every line.
void WriteLargeHsi(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += std::to_string(10 * i);
    text += i % 2 == 0 ? "\tP01\tF3\r\n" : "\tP01\t0C\r\n";
    if (text.size() > (1 << 20)) {
      out << text;
      text.clear();
    }
  }
  out << text;
}

class MemoryShortageTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's shadow memory cannot live under an address-space "
                    "limit";
#endif
    WriteLargeHsi(dir_ / "LARGE.HSI", Lines);
  }
  TempDir dir_;
};

TEST_F(MemoryShortageTest, ConversionSaysNotEnoughMemoryAndLeavesTheOldOutput) {
  WriteFileBytes(dir_ / "out.vcd", "the old output\n");
  // The simulated heap would let every event in: the machine's memory ends it.
  const ProgramResult result = RunTamrix({"--convert", "LARGE.HSI", "out.vcd", "--heap", "100G"},
                                         dir_.path, {}, AddressSpace);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("not enough memory"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "out.vcd"), "the old output\n");
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"LARGE.HSI", "out.vcd"}));
}

TEST_F(MemoryShortageTest, ALoadKeepsTheLinesReadAndTheProgramGoesOn) {
  // The load at the start runs out; then a port gets a user name, and Quit
  // asks whether to save it: the question waits for a key, so the shot
  // after q is taken only when it was asked.
  const std::string keys =
      "{Enter}{Shot loaded.png}u{Enter}{Enter}AB{Enter}{Esc}{Esc}q{Shot quit.png}";
  const ProgramResult result = RunTamrix(
      {"--headless", "--keys", keys, "--heap", "100G", "LARGE.HSI"}, dir_.path, {}, AddressSpace);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const PngPicture loaded = LoadScreenshot(dir_ / "loaded.png");
  EXPECT_EQ(MessageField(loaded.indices), MessageShowing("Not enough memory for additional data"));
  // The lines read so far are on the screen: traces over the diagram's fill.
  EXPECT_GT(CountIndices(loaded, 90, 20, 590, 240).size(), 1u);
  const PngPicture quit = LoadScreenshot(dir_ / "quit.png");
  EXPECT_NE(CountIndices(quit, 0, 0, 639, 349), CountIndices(loaded, 0, 0, 639, 349));
}

}  // namespace
}  // namespace tamrix::testing
