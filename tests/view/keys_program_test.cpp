// G, N and B on the program itself, run headless over a file and checked
// on its screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::AbsField;
using testing::AbsShowing;
using testing::MessageField;
using testing::MessageShowing;
using testing::Pixels;

// Port 01 takes A5 at 1234, 9012 and 40001 us; data up to 50000 us.
constexpr const char* File =
    "0 P0 00\r\n0 P1 00\r\n1234 P1 A5\r\n2000 P1 01\r\n9012 P1 A5\r\n9500 P1 00\r\n"
    "40001 P1 A5\r\n50000 P0 00\r\n";

// Down to the clock of 1 us from any clock the reader picks.
const std::string Downs = [] {
  std::string keys;
  for (int i = 0; i < 21; ++i) keys += "{Down}";
  return keys;
}();

Pixels Shot(const std::string& keys, const testing::TempDir& dir) {
  const std::string png = dir.path + "/screen.png";
  std::filesystem::remove(png);
  const testing::ProgramResult result = testing::RunTamrix(
      {"--headless", "--keys", "{Enter}" + Downs + keys, "--screenshot", png, "KEYS.HSI"},
      dir.path);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(png, picture, error)) << error;
  return picture.indices;
}

TEST(KeysProgramTest, GoToTimeAndFindAgainOnTheScreen) {
  testing::TempDir dir;
  dir.Write("KEYS.HSI", File);
  struct Case {
    const char* keys;  // after the clock was set to 1 us
    std::int32_t abs;
    const char* message;  // nothing: not looked at
  };
  // F on port 01 (the second of the menu), hexadecimal A5.
  const std::string find = "f{Down}{Enter}{Down}{Enter}A5{Enter}";
  const Case cases[] = {
      {"g9012{Enter}", 9012, nullptr},
      {"g9.012ms{Enter}g+30989{Enter}", 40001, nullptr},
      {"g00,040 001.0{Enter}g-1ms{Enter}", 39001, "O.K."},
      {"g99000001{Enter}", 0, "Invalid time - 0 .. 99 000 000 us, e.g. 9012, 9.012ms, 1.5s, -2ms"},
      {"n", 0, "Nothing to find again - please use Find first"},
  };
  for (const Case& c : cases) {
    const Pixels screen = Shot(c.keys, dir);
    EXPECT_EQ(AbsField(screen), AbsShowing(c.abs)) << c.keys;
    if (c.message) {
      EXPECT_EQ(MessageField(screen), MessageShowing(c.message)) << c.keys;
    }
  }
  const Case again[] = {
      {"", 1234, nullptr},    {"n", 9012, nullptr},
      {"nn", 40001, nullptr}, {"nnn", 40001, "Data not found"},
      {"nnb", 9012, nullptr}, {"{CtrlEnd}b", 40001, nullptr},
  };
  for (const Case& c : again) {
    const Pixels screen = Shot(find + c.keys, dir);
    EXPECT_EQ(AbsField(screen), AbsShowing(c.abs)) << c.keys;
    if (c.message) {
      EXPECT_EQ(MessageField(screen), MessageShowing(c.message)) << c.keys;
    }
  }
}

}  // namespace
}  // namespace tamrix
