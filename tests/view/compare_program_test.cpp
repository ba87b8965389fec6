// C, ] and [ on the program itself: a reference file read at C, the cursor
// stepped through the differences on a key script, checked on screenshots.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::AbsField;
using testing::AbsShowing;
using testing::MessageField;
using testing::MessageShowing;
using testing::Pixels;

// Port 01 differs from 1234 to 1234 (the reference follows 1 us later) and
// from 40001 to 49999 (the reference changes early).
constexpr const char* Current = "0 P1 00\r\n1234 P1 A5\r\n9012 P1 00\r\n50000 P1 01\r\n";
constexpr const char* Reference =
    "0 P1 00\r\n1235 P1 A5\r\n9012 P1 00\r\n40001 P1 01\r\n50000 P1 01\r\n";

TEST(CompareProgramTest, DifferenceKeysStepThroughTheDifferencesAtOneMicrosecond) {
  testing::TempDir dir;
  dir.Write("A.HSI", Current);
  dir.Write("B.HSI", Reference);
  std::string keys = "{Enter}";
  for (int i = 0; i < 21; ++i) keys += "{Down}";  // clock 1 us
  keys += "c{CtrlY}B.HSI{Enter}";
  struct Step {
    const char* keys;
    std::int32_t abs;
    const char* message;  // nothing: not looked at
  };
  const Step steps[] = {
      {"]", 1234, nullptr}, {"]", 40001, nullptr},         {"]", 40001, "Data not found"},
      {"[", 1234, nullptr}, {"[", 1234, "Data not found"}, {"{CtrlEnd}[", 40001, nullptr},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    keys += steps[i].keys;
    keys += "{Shot " + dir.path + "/step" + std::to_string(i) + ".png}";
  }
  // Once the comparison ends, ] is no command.
  keys += "c]{Shot " + dir.path + "/ended.png}";
  const testing::ProgramResult result =
      testing::RunTamrix({"--headless", "--keys", keys, "A.HSI"}, dir.path);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Pixels screen =
        testing::LoadScreenshot(dir.path + "/step" + std::to_string(i) + ".png").indices;
    EXPECT_EQ(AbsField(screen), AbsShowing(steps[i].abs)) << "step " << i;
    if (steps[i].message) {
      EXPECT_EQ(MessageField(screen), MessageShowing(steps[i].message)) << "step " << i;
    }
  }
  EXPECT_EQ(MessageField(testing::LoadScreenshot(dir.path + "/ended.png").indices),
            MessageShowing("Undefined command - please use Help"));
}

}  // namespace
}  // namespace tamrix
