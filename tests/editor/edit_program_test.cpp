// The edit mode driven through the headless program: screenshots taken in
// and after the edit mode, and the files S writes after leaving it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_rig.h"
#include "platform/png_image.h"
#include "platform/surface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::MessageField;
using testing::MessageShowing;
using testing::ShowsChangeMode;
using testing::TraceColour;

// A work directory with the two-port stimulus: P00 from 0 (0F at 1000, bit
// 7 at 4000), P01 A5 at 2500; the reader picks 20 us, so 4000 is step 200.
testing::TempDir WorkDir() {
  testing::TempDir dir;
  const std::string fixture = std::string(TAMRIX_TEST_DIR) + "/view/fixtures/RUN1.HSI";
  dir.Write("RUN1.HSI", testing::ReadFileBytes(fixture));
  return dir;
}

// Runs the program on RUN1.HSI; the first key answers the Load prompt.
testing::ProgramResult RunOnFixture(const std::string& dir, const std::string& keys,
                                    const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--headless", "--keys", "{Enter}" + keys};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("RUN1.HSI");
  return testing::RunTamrix(args, dir);
}

PngPicture Picture(const std::string& path) {
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(path, picture, error)) << error;
  if (picture.indices.size() != static_cast<std::size_t>(ScreenWidth * ScreenHeight)) {
    picture.indices.assign(static_cast<std::size_t>(ScreenWidth * ScreenHeight), 0);
    picture.palette.assign(16, 0);
  }
  return picture;
}

std::string Saved(const std::string& dir, const std::string& keysBeforeSave,
                  const std::vector<std::string>& options = {}) {
  const testing::ProgramResult run =
      RunOnFixture(dir, keysBeforeSave + "s{CtrlY}out.hsi{Enter}q", options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return testing::ReadFileBytes(dir + "/OUT.HSI");
}

TEST(EditProgramTest, LocalAndContinualBitsBeforeAndAfterTheMaxTime) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  // Local Up on bit 0 at step 10; Continual Up on bit 1 at step 11 (runs to
  // the 0F at step 50); Down on bit 1 at the max time (to the page end).
  const std::string shot = dir + "/edit.png";
  const std::string file =
      Saved(dir, "e{Tab}{Up}{Ins}{PgDn}{Up}{End}{Down}{Shot " + shot + "}q{Enter}");
  EXPECT_EQ(file,
            "0\tP00\t00\t;START\r\n200\tP00.0\t1\r\n220\tP00\t02\r\n1000\tP00\t0F\r\n"
            "2500\tP01\tA5\t;SECOND\r\n4000\tP00\t8D\r\n;@P00\tINPUT\r\n");

  const PngPicture edit = Picture(shot);
  EXPECT_TRUE(ShowsChangeMode(edit.indices, "Continual"));
  EXPECT_EQ(edit.palette[1], EgaColour(24));
  EXPECT_EQ(TraceColour(edit.indices, 1, 100, true), Colour::LightRed);  // bit 1 selected
  EXPECT_EQ(TraceColour(edit.indices, 0, 100, true), Colour::LightGray);
}

TEST(EditProgramTest, NoAndLeavingWithoutChangesWriteTheFileAsItWas) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  const std::string unchanged = Saved(dir, "");
  ASSERT_FALSE(unchanged.empty());
  EXPECT_EQ(Saved(dir, "e{Up}q{Down}{Enter}"), unchanged);
  EXPECT_EQ(Saved(dir, "e{Right}{Tab}q"), unchanged);
  const std::string after = dir + "/after.png";
  const testing::ProgramResult run = RunOnFixture(dir, "e{Right}q{Shot " + after + "}q");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const PngPicture view = Picture(after);
  EXPECT_EQ(view.palette[1], EgaColour(DefaultPalette[1]));
  EXPECT_EQ(TraceColour(view.indices, 0, 100, true), Colour::White);
}

TEST(EditProgramTest, PortValueAndRemarkAreWrittenWhereTheValueChanges) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  // Step 5: * 33 (hex) Local, with a remark; step 6 keeps the old value, so
  // the commit writes 33 at 100 and 00 at 120.
  const std::string file =
      Saved(dir,
            "e{Right}{Right}{Right}{Right}{Right}*{Down}{Enter}33{Enter}{Enter}{CtrlY}PULSE{Enter}"
            "q{Enter}");
  EXPECT_EQ(file,
            "0\tP00\t00\t;START\r\n100\tP00\t33\t;PULSE\r\n120\tP00\t00\r\n1000\tP00\t0F\r\n"
            "2500\tP01\tA5\t;SECOND\r\n4000\tP00.7\t1\r\n;@P00\tINPUT\r\n");
}

TEST(EditProgramTest, AnEditAtACoarseClockLeavesWhatItDidNotTouch) {
  testing::TempDir work;
  // At 200 us a step, P01 changes at 9012 (between two steps) and has a
  // pulse of 3 us; P00 has one of 50 us and a change at 20030.
  work.Write("OFFGRID.HSI",
             "0\tP00\t00\r\n0\tP01\t00\r\n9012\tP01\t01\r\n9100\tP01\t03\t;PULSE\r\n"
             "9103\tP01\t01\r\n20030\tP00\t01\r\n30000\tP00\t05\r\n30050\tP00\t01\r\n"
             "40000\tP01\t00\r\n");
  const auto save = [&](const std::string& keys, const std::string& out) {
    const testing::ProgramResult run = testing::RunTamrix(
        {"--headless", "--keys", "{Enter}" + keys + "s{CtrlY}" + out + "{Enter}q", "OFFGRID.HSI"},
        work.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return testing::ReadFileBytes(work.path + "/" + out);
  };
  std::string expected = save("", "PLAIN.HSI");
  const std::string pulse = "2000\tP00.1\t1\r\n2200\tP00.1\t0\r\n";
  const std::size_t third = expected.find("9012");
  ASSERT_NE(third, std::string::npos);
  expected.insert(third, pulse);
  // A pulse of P00 bit 1 at step 10 (2000 us), written back with Yes: the two
  // lines of the pulse are new, every other line is as it was.
  EXPECT_EQ(save("e{PgDn}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Up}"
                 "q{Enter}",
                 "EDITED.HSI"),
            expected);
}

TEST(EditProgramTest, AnEditWithoutRealChangeLeavesTheDemoAsSaved) {
  testing::TempDir work;
  work.Write("DEMO.HSO",
             testing::ReadFileBytes(std::string(TAMRIX_SOURCE_DIR) + "/examples/DEMO.HSO"));
  // Saved once as HSI; loaded again and saved as it is, and loaded again with
  // a Down on a bit that is already 0 and Yes to "Update data ?".
  const auto save = [&](const std::string& in, const std::string& keys, const std::string& out) {
    const testing::ProgramResult run = testing::RunTamrix(
        {"--headless", "--keys", "{Enter}" + keys + "s{CtrlY}" + out + "{Enter}q", in}, work.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return testing::ReadFileBytes(work.path + "/" + out);
  };
  save("DEMO.HSO", "", "Q0.HSI");
  const std::string plain = save("Q0.HSI", "", "Q2.HSI");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(save("Q0.HSI", "e{Right}{Down}q{Enter}", "Q1.HSI"), plain);
}

// At step 50 the 0F without remark takes effect: the prompt starts empty,
// not with the no-remark mark, and the file gets the typed text alone.
TEST(EditProgramTest, ARemarkTypedWhereThereWasNoneIsSavedAsTyped) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  const std::string file = Saved(dir, "e{Tab}{Tab}{Tab}{Tab}{Tab}{Enter}hi{Enter}q{Enter}");
  EXPECT_EQ(file,
            "0\tP00\t00\t;START\r\n1000\tP00\t0F\t;hi\r\n2500\tP01\tA5\t;SECOND\r\n"
            "4000\tP00.7\t1\r\n;@P00\tINPUT\r\n");
  // Leaving the prompt empty keeps the step without remark.
  EXPECT_EQ(Saved(dir, "e{Tab}{Tab}{Tab}{Tab}{Tab}{Enter}{Enter}q{Enter}"), Saved(dir, ""));
}

TEST(EditProgramTest, AddDeleteAndMaxTime) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  // A adds 02; D deletes 01; M cuts the data at 3000.
  const std::string file = Saved(dir, "ea{Enter}{Esc}d{Down}{Enter}{Esc}m3000{Enter}{Enter}q");
  EXPECT_EQ(file, "0\tP00\t00\t;START\r\n1000\tP00\t0F\r\n;@P00\tINPUT\r\n");
}

TEST(EditProgramTest, AfterTheMaxTimeAloneQuittingAsksToSave) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  const std::string asked = dir + "/asked.png";
  const testing::ProgramResult run =
      RunOnFixture(dir, "em5000{Enter}qq{Shot " + asked + "}{Down}{Enter}");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(
      testing::ShowsDialogTitle(Picture(asked).indices, "File has been modified, save it ?"));
}

TEST(EditProgramTest, ACommitThatDoesNotFitLeavesTheFileAndShows136) {
  const testing::TempDir work = WorkDir();
  const std::string& dir = work.path;
  const std::string unchanged = Saved(dir, "");
  // 344 bytes of records after the load: 10050 bytes stay free, too few for
  // the two events of the pulse.
  const std::string shot = dir + "/short.png";
  EXPECT_EQ(Saved(dir, "e{Up}q{Enter}{Shot " + shot + "}", {"--heap", "10394"}), unchanged);
  EXPECT_EQ(MessageField(Picture(shot).indices),
            MessageShowing("Not enough memory for additional data"));
}

}  // namespace
}  // namespace tamrix
