// Dialog texts longer than their box, on the program run headless: a file
// name longer than the file list's box and one longer than the Load
// prompt's, checked on the screenshots taken while the dialog waits and
// after it closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"
#include "widgets/text_over.h"

namespace tamrix {
namespace {

using testing::Pixels;
using testing::Region;
using testing::SameOutside;
using testing::TempDir;
using testing::TextOn;
using testing::TextOver;

constexpr int Mark = 14;  // the items and the edit text of the colour scheme

// Runs the program headless in `dir` with the keys; `shots` names the
// screenshots the keys take ({Shot dir/NAME.png}), read back in that order.
std::vector<Pixels> RunAndShoot(const TempDir& dir, const std::string& keys,
                                const std::vector<std::string>& shots,
                                const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"--headless", "--keys", keys};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const testing::ProgramResult run = testing::RunTamrix(args, dir.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<Pixels> screens;
  for (const std::string& name : shots) {
    PngPicture picture;
    std::string error;
    EXPECT_TRUE(ReadPng(dir / (name + ".png"), picture, error)) << name << ": " << error;
    picture.indices.resize(static_cast<std::size_t>(ScreenWidth * ScreenHeight));
    screens.push_back(picture.indices);
  }
  return screens;
}

std::string Shot(const TempDir& dir, const std::string& name) {
  return "{Shot " + (dir / (name + ".png")) + "}";
}

TEST(LongTextsProgramTest, FileListShowsALongNameWholeOverTheBoxEdge) {
  const TempDir dir;
  dir.Write("ABCDEFGHIJKLMNOPQRSTU.HSI", "00,000 000.0 P01 00\n");
  dir.Write("B.HSI", "00,000 000.0 P01 00\n");
  // The start screen, the list with B.HSI highlighted over it (the Load
  // prompt before it put back what it covered), and the screen once the
  // list and then the prompt are left.
  const std::string keys = Shot(dir, "start") + "l{Enter}{Down}" + Shot(dir, "list") +
                           "{Esc}{Esc}" + Shot(dir, "aborted");
  const auto s = RunAndShoot(dir, keys, {"start", "list", "aborted"}, {});
  ASSERT_EQ(s.size(), 3u);
  const Pixels& start = s[0];
  const Pixels& list = s[1];

  // "Select file:    " makes the box 18 cells wide at (100, 80); the
  // name, cut to 20 characters, runs 23 pixels past it on line 1.
  const std::string item = "ABCDEFGHIJKLMNOPQRST";
  const int boxRight = 100 + 8 * 18;
  const int textEnd = 108 + 8 * 20 - 1;
  const int savedBottom = 80 + 12 * 10 + 34;
  EXPECT_EQ(Region(list, 108, 102, boxRight - 6, 109),
            TextOn(108, 102, boxRight - 6, 109, 108, 102, item, Mark, 0));
  EXPECT_EQ(Region(list, boxRight + 1, 80, textEnd, savedBottom),
            Region(TextOver(start, 108, 102, item, Mark), boxRight + 1, 80, textEnd, savedBottom));
  EXPECT_TRUE(SameOutside(start, list, 100, 80, textEnd, savedBottom));
  // Leaving the list puts back every pixel it drew: the screen ends as
  // that of a Load prompt left at once.
  const auto direct = RunAndShoot(dir, "l{Esc}" + Shot(dir, "direct"), {"direct"}, {});
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(s[2], direct[0]);
}

TEST(LongTextsProgramTest, LoadPromptShowsALongNameWholeWithItsCursor) {
  const TempDir dir;
  const std::string longName = std::string(53, 'F') + ".HSI";  // 57 characters
  const std::vector<std::string> shots = {"prompt", "aborted"};
  const std::string keys = Shot(dir, "prompt") + "{Esc}" + Shot(dir, "aborted");
  const auto longRun = RunAndShoot(dir, keys, shots, {longName});
  const auto shortRun = RunAndShoot(dir, keys, shots, {"X.HSI"});
  ASSERT_EQ(longRun.size(), 2u);
  ASSERT_EQ(shortRun.size(), 2u);
  const Pixels& prompt = longRun[0];

  // The prompt's 51 characters make the box 53 cells wide at (50, 80):
  // inside it the first 51 characters on black, past it the other six and
  // the cursor over the screen.
  const int boxRight = 50 + 8 * 53;
  const int cursorEnd = 50 + 8 * 59 - 1;
  const std::string shown = longName + "_";
  EXPECT_EQ(Region(prompt, 58, 102, 50 + 8 * 52 - 1, 109),
            TextOn(58, 102, 50 + 8 * 52 - 1, 109, 58, 102, shown, Mark, 0));
  EXPECT_EQ(Region(prompt, boxRight + 1, 80, cursorEnd, 114),
            Region(TextOver(shortRun[0], 58, 102, shown, Mark), boxRight + 1, 80, cursorEnd, 114));
  EXPECT_TRUE(SameOutside(shortRun[0], prompt, 50, 80, cursorEnd, 114));
  // Once the prompt is left, nothing of the long name stays on the screen.
  EXPECT_EQ(longRun[1], shortRun[1]);
}

}  // namespace
}  // namespace tamrix
