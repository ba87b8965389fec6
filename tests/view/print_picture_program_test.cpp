// P with a name ending in .PNG, through the headless program: the picture
// is the screen a --screenshot shows at the moment of the key, and a target
// that cannot take it gives the print's codes and keeps what was there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

namespace fs = std::filesystem;

testing::TempDir WorkDir() {
  testing::TempDir dir;
  const std::string fixture = std::string(TAMRIX_TEST_DIR) + "/view/fixtures/RUN1.HSI";
  dir.Write("RUN1.HSI", testing::ReadFileBytes(fixture));
  return dir;
}

testing::ProgramResult RunOn(const std::string& dir, const std::string& keys,
                             const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--headless", "--keys", "{Enter}" + keys, "--screenshot",
                                   dir + "/end.png"};
  args.push_back("RUN1.HSI");
  args.insert(args.end(), options.begin(), options.end());
  return testing::RunTamrix(args, dir);
}

TEST(PrintPictureProgramTest, ThePictureIsTheScreenshotOfTheScreenAtTheKey) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  // "O.K." on the message line; a remark (of the change at 1000 us); the
  // monochrome scheme with its own palette; the edit mode's is not here.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"{Right}", {}}, {"+", {}}, {"{Tab}{Up}", {"/m"}}};
  for (const auto& [keys, options] : cases) {
    fs::remove(dir + "/SHOT.PNG");
    const testing::ProgramResult run =
        RunOn(dir, keys + "{Shot " + dir + "/before.png}pshot.png{Enter}", options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const PngPicture before = testing::LoadScreenshot(dir + "/before.png");
    const PngPicture printed = testing::LoadScreenshot(dir + "/SHOT.PNG");
    EXPECT_EQ(printed.width, 640);
    EXPECT_EQ(printed.height, 350);
    EXPECT_EQ(printed.indices, before.indices) << keys;
    EXPECT_EQ(printed.palette, before.palette) << keys;
    // After P the screen is the one it was.
    EXPECT_EQ(testing::LoadScreenshot(dir + "/end.png").indices, before.indices) << keys;
  }
}

TEST(PrintPictureProgramTest, ASecondPictureReplacesTheFirst) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  ASSERT_EQ(RunOn(dir, "pa.png{Enter}{Tab}{Shot " + dir + "/tab.png}p{CtrlY}a.png{Enter}").exitCode,
            0);
  EXPECT_EQ(testing::LoadScreenshot(dir + "/A.PNG").indices,
            testing::LoadScreenshot(dir + "/tab.png").indices);
  // Only the picture is there: nothing beside it is left over.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.PNG", "RUN1.HSI", "end.png", "tab.png"}));
}

TEST(PrintPictureProgramTest, ATargetThatCannotTakeThePictureGivesThePrintCodes) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  // A directory under the name: it cannot be opened, and stays.
  fs::create_directory(dir + "/DIR.PNG");
  ASSERT_EQ(RunOn(dir, "pdir.png{Enter}").exitCode, 0);
  EXPECT_TRUE(fs::is_directory(dir + "/DIR.PNG"));
  EXPECT_EQ(testing::MessageField(testing::LoadScreenshot(dir + "/end.png").indices),
            testing::MessageShowing("Printer device or file cannot  open"));
  // A device that takes nothing: the write fails.
  ASSERT_EQ(RunOn(dir, "plpt2.png{Enter}", {"--device=LPT2=/dev/full"}).exitCode, 0);
  EXPECT_EQ(testing::MessageField(testing::LoadScreenshot(dir + "/end.png").indices),
            testing::MessageShowing("I/O error during print image"));
  // A folder that is not there.
  ASSERT_EQ(RunOn(dir, "pnone\\x.png{Enter}").exitCode, 0);
  EXPECT_EQ(testing::MessageField(testing::LoadScreenshot(dir + "/end.png").indices),
            testing::MessageShowing("Printer device or file cannot  open"));
}

}  // namespace
}  // namespace tamrix
