// Whole screens of the program compared pixel by pixel, palette included,
// with the golden screenshots beside this file. A mismatch writes the
// program's screenshot and an image of the differing pixels into the
// build's test output; tools/update_goldens.sh writes new goldens on
// purpose (TAMRIX_UPDATE_GOLDENS=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "platform/surface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;

struct GoldenScreen {
  const char* name;  // tests/golden/NAME.png
  const char* keys;  // the screen is taken at the end of these keys
  std::vector<std::string> arguments;
};

const GoldenScreen Screens[] = {
    // The start without a file: the initial values as they show (clock 50 us,
    // no data, the bar's palette), and the first proposal of the Load prompt.
    {"start_without_file", "", {}},
    {"load_pattern_prompt", "l", {}},
    {"load_prompt", "", {"DEMO.HSO"}},
    {"demo_loaded", "{Enter}", {"DEMO.HSO"}},
    {"help_colour", "{Enter}h", {"DEMO.HSO"}},
    {"help_monochrome", "{Enter}h", {"DEMO.HSO", "/m"}},
    // Every colour role of the monochrome scheme: traces, grid, values,
    // message, marks and the bar.
    {"demo_monochrome", "{Enter}", {"DEMO.HSO", "/m"}},
    {"file_list", "l{Enter}", {}},
    {"save_prompt", "{Enter}s", {"DEMO.HSO"}},
    {"save_overwrite", "{Enter}s{Enter}", {"DEMO.HSO"}},
    {"save_device_format", "{Enter}s{CtrlY}prn{Enter}", {"DEMO.HSO"}},
    {"edit_mode", "{Enter}e", {"DEMO.HSO"}},
    {"edit_help", "{Enter}eh", {"DEMO.HSO"}},
    // Row 5 and step 100 picked with the mouse in edit mode.
    {"edit_mouse_row", "{Enter}e{Click 290,100}", {"DEMO.HSO"}},
    {"find_kind", "{Enter}f{Enter}", {"DEMO.HSO"}},
    {"user_names_items", "{Enter}u{Enter}", {"DEMO.HSO"}},
    {"print_device_prompt", "{Enter}p", {"DEMO.HSO"}},
    // The time prompt of G with a time typed, and the first port over the
    // third after Ctrl-PgDn.
    {"go_to_time_prompt", "{Enter}g9.012ms", {"DEMO.HSO"}},
    {"ports_apart", "{Enter}{CtrlPgDn}", {"DEMO.HSO"}},
    // The first run compared with the second ("Continue" at C) in both
    // colour schemes: the marks of the differing steps and the menu bar.
    {"compare_colour", "{Enter}c{Enter}", {"DEMO.HSO"}},
    {"compare_monochrome", "{Enter}c{Enter}", {"DEMO.HSO", "/m"}},
    // R: the prompt for the firmware image, with the pattern it proposes.
    {"simulate_prompt", "{Enter}r", {"DEMO.HSO"}},
};

void PrintTo(const GoldenScreen& screen, std::ostream* out) { *out << screen.name; }

// Pixels equal in both pictures show dimmed, differing ones bright.
constexpr int SameBackground = 0, SameDrawn = 8, Differing = 12;

std::string GoldenPath(const std::string& name) {
  return std::string(TAMRIX_TEST_DIR) + "/golden/" + name + ".png";
}

// The program's screen after the keys, taken by a {Shot} at their end
// (the screen at the end of the script would no longer show the dialog).
PngPicture TakeScreen(const GoldenScreen& screen, const TempDir& dir) {
  for (const char* example : {"DEMO.HSO", "DEMO.HSI"}) {
    dir.Write(example, ReadFileBytes(std::string(TAMRIX_SOURCE_DIR) + "/examples/" + example));
  }
  const std::string shot = dir / "screen.png";
  // A heap of a fixed size: by default it is a share of the machine's
  // memory, and the Memory field would differ from machine to machine.
  std::vector<std::string> args = {"--headless",
                                   "--keys",
                                   std::string(screen.keys) + "{Shot " + shot + "}",
                                   "--device",
                                   "PRN=" + (dir / "printer.out"),
                                   "--heap",
                                   "512M"};
  args.insert(args.end(), screen.arguments.begin(), screen.arguments.end());
  const ProgramResult run = RunTamrix(args, dir.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(shot, picture, error)) << error;
  return picture;
}

// Writes the picture of the differing pixels; the number of them.
std::size_t WriteDiff(const PngPicture& actual, const PngPicture& golden, const std::string& path) {
  Surface diff;
  std::size_t differing = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * ScreenWidth + x);
      const bool same = i < actual.indices.size() && i < golden.indices.size() &&
                        actual.indices[i] == golden.indices[i];
      if (!same) ++differing;
      const bool drawn = i < golden.indices.size() && golden.indices[i] != 0;
      diff.PutPixel(x, y, !same ? Differing : drawn ? SameDrawn : SameBackground);
    }
  }
  std::string error;
  EXPECT_TRUE(WritePng(diff, path, error)) << error;
  return differing;
}

class GoldenScreenTest : public ::testing::TestWithParam<GoldenScreen> {};

TEST_P(GoldenScreenTest, MatchesTheGoldenScreenshot) {
  const GoldenScreen& screen = GetParam();
  const TempDir dir;
  const PngPicture actual = TakeScreen(screen, dir);
  ASSERT_EQ(actual.width, ScreenWidth);
  ASSERT_EQ(actual.height, ScreenHeight);
  const std::string golden = GoldenPath(screen.name);
  if (const char* update = std::getenv("TAMRIX_UPDATE_GOLDENS"); update && *update == '1') {
    fs::copy_file(dir / "screen.png", golden, fs::copy_options::overwrite_existing);
    return;
  }
  PngPicture expected;
  std::string error;
  ASSERT_TRUE(ReadPng(golden, expected, error))
      << golden << ": " << error << " (tools/update_goldens.sh writes it)";
  const bool same = actual.palette == expected.palette && actual.indices == expected.indices;
  if (same) return;

  const fs::path out = fs::path(TAMRIX_TEST_OUTPUT_DIR) / "golden";
  fs::create_directories(out);
  const std::string actualPath = (out / (std::string(screen.name) + ".actual.png")).string();
  const std::string diffPath = (out / (std::string(screen.name) + ".diff.png")).string();
  fs::copy_file(dir / "screen.png", actualPath, fs::copy_options::overwrite_existing);
  const std::size_t differing = WriteDiff(actual, expected, diffPath);
  EXPECT_EQ(actual.palette, expected.palette) << "the palette differs from " << golden;
  EXPECT_EQ(differing, 0u) << differing << " pixels differ from " << golden << "; see " << diffPath
                           << " and " << actualPath;
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenScreenTest, ::testing::ValuesIn(Screens),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tamrix::testing
