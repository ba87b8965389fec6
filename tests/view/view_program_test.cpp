// The program run headless over files, checked on its screenshots and on
// the files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::AbsField;
using testing::AbsShowing;
using testing::CursorLineAt;
using testing::MessageField;
using testing::MessageShowing;
using testing::Pixels;
using testing::Region;
using testing::TextOn;

std::string Fixture(const std::string& name) {
  return std::string(TAMRIX_TEST_DIR) + "/view/fixtures/" + name;
}

// A work directory holding copies of the fixtures.
testing::TempDir WorkDir() {
  testing::TempDir dir;
  // Runs write their screenshots and saved files next to these, so the program works on copies and
  // the fixtures in the source tree stay as they are.
  for (const char* name : {"RUN1.HSI", "RESULT.HSO"})
    dir.Write(name, testing::ReadFileBytes(Fixture(name)));
  return dir;
}

// What one run leaves to check: the exit code and error text in `result`, and in `screen` the
// palette index of each pixel of the closing screenshot.
struct ProgramRun {
  testing::ProgramResult result;
  Pixels screen;
};

// Failures in here are EXPECTs because gtest's ASSERT macros return without a value and so don't
// compile in a function that returns one. The caller gets a ProgramRun even when the run failed.
ProgramRun RunHeadless(const std::string& dir, const std::string& keys,
                       const std::vector<std::string>& arguments) {
  const std::string png = dir + "/screen.png";
  // A test may run the program several times in one directory. With the old picture gone, a run
  // that writes none can't be judged by the screen of the run before it.
  std::filesystem::remove(png);
  std::vector<std::string> args = {"--headless", "--keys", keys, "--screenshot", png};
  args.insert(args.end(), arguments.begin(), arguments.end());
  ProgramRun run;
  run.result = testing::RunTamrix(args, dir);
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(png, picture, error)) << error << run.result.err;
  run.screen = picture.indices;
  // A missing or odd-sized picture becomes a full screen of index 0, so that checks such as
  // CursorLineAt, which index the vector directly, stay in range.
  if (run.screen.size() != static_cast<std::size_t>(ScreenWidth * ScreenHeight)) {
    run.screen.assign(static_cast<std::size_t>(ScreenWidth * ScreenHeight), 0);
  }
  return run;
}

// Columns 152 to 247 are 96 pixels, twelve characters of 8 pixels, just enough for a name of the
// form FILENAME.EXT.
Pixels FileNameField(const Pixels& s) { return Region(s, 152, 6, 247, 13); }
Pixels FileNameShowing(const std::string& name) {
  return TextOn(152, 6, 247, 13, 152, 6, name, 4, 3);
}

TEST(ViewProgramTest, CursorKeysOnAFileNamedOnTheCommandLine) {
  const testing::TempDir temp = WorkDir();
  const std::string& dir = temp.path;
  // Data up to 4000 us: the reader picks 20 us, so 1000 us is step 50.
  const ProgramRun run = RunHeadless(dir, "{Enter}+", {"RUN1.HSI"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(FileNameField(run.screen), FileNameShowing("RUN1.HSI"));
  EXPECT_EQ(AbsField(run.screen), AbsShowing(1000));
  // 50 steps of two pixels put the line at x = 90 + 100 = 190. The check at step 0 then shows that
  // no line is left at the margin.
  EXPECT_TRUE(CursorLineAt(run.screen, 50));
  EXPECT_FALSE(CursorLineAt(run.screen, 0));
}

TEST(ViewProgramTest, QuitEndsTheRunBeforeTheRestOfTheKeys) {
  const testing::TempDir temp = WorkDir();
  const std::string& dir = temp.path;
  // The {Shot} after q is the witness: late.png can exist only if keys were still played after
  // quitting. This run has to come first, since RunHeadless removes screen.png but not late.png.
  const ProgramRun run =
      RunHeadless(dir, "{Enter}{Right}q{Shot " + dir + "/late.png}", {"RUN1.HSI"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/late.png"));

  // The same script with x in place of q does write the picture, which proves that its absence
  // above was due to q and not to a faulty {Shot}.
  const ProgramRun kept =
      RunHeadless(dir, "{Enter}{Right}x{Shot " + dir + "/late.png}", {"RUN1.HSI"});
  EXPECT_TRUE(std::filesystem::exists(dir + "/late.png"));
  EXPECT_EQ(MessageField(kept.screen), MessageShowing("Undefined command - please use Help"));
}

TEST(ViewProgramTest, LoadPicksAFileFromTheList) {
  const testing::TempDir temp = WorkDir();
  const std::string& dir = temp.path;
  // "*.hs?" lists RESULT.HSO and RUN1.HSI; the second is chosen.
  const ProgramRun run = RunHeadless(dir, "L{Enter}{Down}{Enter}{CtrlEnd}", {});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(FileNameField(run.screen), FileNameShowing("RUN1.HSI"));
  // 4000 us is the end of the data in RUN1.HSI, while RESULT.HSO ends at 3000, so the time also
  // tells which file was loaded.
  EXPECT_EQ(AbsField(run.screen), AbsShowing(4000));
}

TEST(ViewProgramTest, HsoFileShowsItsInterruptMark) {
  const testing::TempDir temp = WorkDir();
  const std::string& dir = temp.path;
  // Data up to 3000 us: 20 us a step, the interrupt at 2000 us is step 100.
  const ProgramRun run = RunHeadless(dir, "{Enter}{CtrlEnd}", {"RESULT.HSO"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(AbsField(run.screen), AbsShowing(3000));
  // Step 100 is at x = 90 + 200 = 290. Two columns by the eleven rows 244 to 254 make 22 pixels,
  // so the mark fills the rectangle, and the next check finds none of its colour to the right.
  EXPECT_EQ(testing::CountColour(run.screen, 290, 244, 291, 254, 14), 22);
  EXPECT_EQ(testing::CountColour(run.screen, 292, 244, 300, 254, 14), 0);
}

TEST(ViewProgramTest, SavedCopyShowsTheSameDiagram) {
  const testing::TempDir temp = WorkDir();
  const std::string& dir = temp.path;
  // {CtrlY} empties the save prompt before the new name is typed. Both runs end with + so that
  // their cursors stand at the same event when the screens are compared.
  const ProgramRun original = RunHeadless(dir, "{Enter}S{CtrlY}COPY.HSI{Enter}+", {"RUN1.HSI"});
  EXPECT_EQ(original.result.exitCode, 0) << original.result.err;
  const std::string copy = testing::ReadFileBytes(dir + "/COPY.HSI");
  EXPECT_NE(copy.find("1000\tP00\t0F\r\n"), std::string::npos) << copy;
  EXPECT_NE(copy.find(";@P00\tINPUT\r\n"), std::string::npos) << copy;

  const ProgramRun reloaded = RunHeadless(dir, "{Enter}+", {"COPY.HSI"});
  // The comparison starts at row 16 because the file name in rows 6 to 13 differs between the two
  // runs.
  EXPECT_EQ(Region(reloaded.screen, 0, 16, 639, 349), Region(original.screen, 0, 16, 639, 349));
}

TEST(ViewProgramTest, DemoFilesLoadAndPage) {
  const std::string examples = std::string(TAMRIX_SOURCE_DIR) + "/examples";
  for (const char* name : {"DEMO.HSO", "DEMO.HSI"}) {
    ASSERT_TRUE(std::filesystem::exists(examples + "/" + name)) << name;
    const testing::TempDir temp;
    const std::string& dir = temp.path;
    testing::WriteFileBytes(dir + "/" + name, testing::ReadFileBytes(examples + "/" + name));
    // The load fits the data on one page; one clock step finer it takes more.
    const ProgramRun start = RunHeadless(dir, "{Enter}{Down}", {name});
    const ProgramRun next = RunHeadless(dir, "{Enter}{Down}{CtrlRight}", {name});
    const ProgramRun back =
        RunHeadless(dir, "{Enter}{Down}{CtrlRight}{CtrlEnd}{CtrlLeft}{CtrlHome}", {name});
    EXPECT_EQ(back.result.exitCode, 0) << name << back.result.err;
    EXPECT_EQ(FileNameField(start.screen), FileNameShowing(name));
    EXPECT_EQ(testing::PageField(start.screen), testing::PageShowing(0)) << name;
    EXPECT_EQ(testing::PageField(next.screen), testing::PageShowing(1)) << name;
    // Rows 16 to 260 hold the diagram without the page and time fields below it, so a changed page
    // number alone can't satisfy this check.
    EXPECT_NE(Region(next.screen, 0, 16, 639, 260), Region(start.screen, 0, 16, 639, 260)) << name;
    // Back at time 0 the diagram is the first page again.
    EXPECT_EQ(Region(back.screen, 0, 16, 639, 260), Region(start.screen, 0, 16, 639, 260)) << name;
    EXPECT_EQ(AbsField(back.screen), AbsShowing(0)) << name;
  }
}

}  // namespace
}  // namespace tamrix
