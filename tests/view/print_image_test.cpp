#include "view/print_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/conversions.h"
#include "platform/display.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"
#include "view/print_stream.h"

namespace tamrix {
namespace {

using testing::DecodedPrint;
using testing::DecodePrint;
using testing::MessageField;
using testing::MessageShowing;
using testing::Pixels;
using testing::PrintedDots;
using testing::PrintingText;
using testing::Region;
using testing::TextOn;
using testing::WholePrint;

// A display that counts the frames shown; `due` says whether one is due.
class CountingDisplay : public Display {
 public:
  void Present(const Surface&) override { ++presents; }
  bool FrameDue() override { return due; }
  void SetTitle(std::string_view) override {}
  void Delay(int) override {}
  bool due = false;
  int presents = 0;
};

struct WithDisplay {
  CountingDisplay counting;
};

// The files that stand in for the printer devices: a device is never
// created, so its target must be there before the print.
struct DeviceTargets {
  explicit DeviceTargets(const testing::TempDir& dir) {
    for (const char* name : {"PRN.OUT", "LPT1.OUT", "LPT2.OUT"}) dir.Write(name, "");
  }
};

// Ports 00 and 01 with a few changes, drawn as after a load, the cursor on
// a step without events (so the message line shows codes, not a remark).
// The proposed output is a file in a fresh directory, so that P and Enter
// print into it; PRN, LPT1 and LPT2 go to files there too.
struct FileRig : WithDisplay, DeviceTargets, testing::TestRig {
  explicit FileRig(std::string_view keys, testing::TempDir directory = {})
      : DeviceTargets(directory),
        TestRig(keys, {.devices = {{"PRN", directory / "PRN.OUT"},
                                   {"LPT1", directory / "LPT1.OUT"},
                                   {"LPT2", directory / "LPT2.OUT"}},
                       .failingFiles = true,
                       .keepShots = true,
                       .startScreen = true,
                       .display = &counting}),
        dir(std::move(directory)) {
    for (const char* port : {"00", "01"}) Port(port);
    const std::uint8_t values[] = {0x0F, 0xA5, 0x3C, 0xFF, 0x00, 0x81};
    for (int i = 0; i < 6; ++i) {
      Event(i % 2 ? "01" : "00", 1000 * (i + 1), values[i], i == 2 ? "MID" : NoRemarkMark);
    }
    g.CursorTime = 500;
    Show();
    g.PrintDevice = dir / "IMAGE.PRN";
  }
  std::string Printed(const char* name = "IMAGE.PRN") const { return dir.Read(name); }
  bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }
  testing::TempDir dir;
};

std::string Upper(std::string text) {
  UpperCase(text);
  return text;
}

TEST(PrintImageTest, FileHoldsTheScreenAsItWasRead) {
  FileRig rig("p{Enter}");
  const std::string typed = rig.ctx.g.PrintDevice;
  EXPECT_FALSE(rig.Run());
  const std::string bytes = rig.Printed();
  EXPECT_EQ(bytes.size(), WholePrint);
  const DecodedPrint print = DecodePrint(bytes);
  EXPECT_EQ(print.error, "");
  EXPECT_EQ(print.lines, 80);
  EXPECT_TRUE(print.formFeed);
  ASSERT_EQ(rig.keyboard.pollShots.size(), 1u);
  const Pixels& read = rig.keyboard.pollShots.front();
  // The progress message is part of the picture.
  EXPECT_EQ(MessageField(read), MessageShowing(PrintingText));
  EXPECT_EQ(print.dots, PrintedDots(read));
  // Afterwards the line is blanked and the code shown; the name is kept in
  // capitals as the next default.
  EXPECT_EQ(rig.ctx.g.LastMessage, "O.K.");
  EXPECT_EQ(rig.ctx.g.PrintDevice, Upper(typed));
  EXPECT_EQ(rig.failing.statusQueries, 0);
}

// Every line has its 350 column bytes, also where the strip is blank.
TEST(PrintImageTest, BlankStripsKeepTheirColumns) {
  FileRig rig("p{Enter}");
  rig.screen.ClearDevice();
  EXPECT_FALSE(rig.Run());
  const std::string bytes = rig.Printed();
  ASSERT_EQ(bytes.size(), WholePrint);
  const DecodedPrint print = DecodePrint(bytes);
  EXPECT_EQ(print.error, "");
  // Only the message line was drawn: the strips left of x = 80 print nothing.
  EXPECT_EQ(testing::CountColour(print.dots, 0, 0, 79, 349, 1), 0);
  EXPECT_GT(testing::CountColour(print.dots, 80, 264, 639, 271, 1), 0);
  EXPECT_EQ(print.dots, PrintedDots(rig.keyboard.pollShots.front()));
}

TEST(PrintImageTest, SecondPrintOverwritesTheFile) {
  FileRig rig("p{Enter}p{Enter}");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Printed().size(), WholePrint);
  EXPECT_EQ(rig.keyboard.pollShots.size(), 2u);
}

// The status is asked for PRN and LPT1 only, however they are typed.
struct DeviceCase {
  const char* typed;
  const char* device;  // PrintDevice afterwards
  const char* file;    // where the bytes went
  int statusQueries;
};

class PrintDevices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(PrintDevices, ReachTheirTargets) {
  const DeviceCase& c = GetParam();
  FileRig rig(std::string("p{CtrlY}") + c.typed + "{Enter}");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.ctx.g.PrintDevice, c.device);
  EXPECT_EQ(rig.failing.statusQueries, c.statusQueries);
  EXPECT_EQ(rig.Printed(c.file).size(), WholePrint) << c.typed;
  EXPECT_EQ(rig.ctx.g.LastMessage, "O.K.");
}

INSTANTIATE_TEST_SUITE_P(Print, PrintDevices,
                         ::testing::Values(DeviceCase{"lpt1", "LPT1", "LPT1.OUT", 1},
                                           DeviceCase{"Prn", "PRN", "PRN.OUT", 1},
                                           DeviceCase{"lpt2", "LPT2", "LPT2.OUT", 0}));

// lpt1 in lower case is used as LPT1, and offered as the next default.
TEST(PrintImageTest, DeviceIsTheNextDefault) {
  FileRig rig("p{CtrlY}lpt1{Enter}p{Enter}");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.failing.statusQueries, 2);
  EXPECT_EQ(rig.failing.bytesOpened, (std::vector<std::string>{"LPT1", "LPT1"}));
  EXPECT_EQ(rig.Printed("LPT1.OUT").size(), WholePrint);
}

// Nothing is opened for the console, an empty answer or Esc; a name that
// cannot be opened gives Msg::PrinterCannotOpen.
struct RefusedCase {
  const char* keys;
  const char* message;
  const char* device;  // PrintDevice afterwards
};

class RefusedOutputs : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutputs, PrintNothing) {
  const RefusedCase& c = GetParam();
  FileRig rig(c.keys);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.ctx.g.LastMessage, c.message) << c.keys;
  EXPECT_EQ(rig.ctx.g.PrintDevice, c.device) << c.keys;
  EXPECT_TRUE(rig.keyboard.pollShots.empty());
  EXPECT_FALSE(rig.Exists("IMAGE.PRN"));
}

constexpr const char* Aborted = "Operation aborted ... ";

INSTANTIATE_TEST_SUITE_P(Print, RefusedOutputs,
                         ::testing::Values(RefusedCase{"p{CtrlY}con{Enter}", Aborted, "CON"},
                                           RefusedCase{"p{CtrlY}cOn{Enter}", Aborted, "CON"},
                                           RefusedCase{"p{CtrlY}{Enter}", Aborted, ""},
                                           RefusedCase{"p{Esc}", Aborted, ""},
                                           RefusedCase{"p{CtrlY}NO\\SUCH\\DIR\\X.PRN{Enter}",
                                                       "Printer device or file cannot  open",
                                                       "NO\\SUCH\\DIR\\X.PRN"}));

// A device whose target is not there cannot be printed to, and no file is
// made in its place.
TEST(PrintImageTest, AMissingDeviceTargetGetsNoFile) {
  FileRig rig("p{CtrlY}lpt2{Enter}");
  std::filesystem::remove(rig.dir / "LPT2.OUT");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.ctx.g.LastMessage, "Printer device or file cannot  open");
  EXPECT_FALSE(rig.Exists("LPT2.OUT"));
}

TEST(PrintImageTest, ConsoleIsNeverOpened) {
  FileRig rig("p{CtrlY}con{Enter}p{CtrlY}CON{Enter}");
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(rig.failing.bytesOpened.empty());
}

// A printer that is not ready: "No" prints, "Yes" and Esc cancel.
struct OffLineCase {
  const char* answer;
  std::size_t bytes;
  const char* message;
};

class OffLinePrinter : public ::testing::TestWithParam<OffLineCase> {};

TEST_P(OffLinePrinter, AsksWhetherToCancel) {
  const OffLineCase& c = GetParam();
  FileRig rig(std::string("p{CtrlY}lpt1{Enter}") + c.answer);
  rig.failing.printerReady = false;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Printed("LPT1.OUT").size(), c.bytes);
  EXPECT_EQ(rig.ctx.g.LastMessage, c.message);
  // The question as the menu shows it while it waits for the answer.
  // Reads 0 to 6 took "p{CtrlY}lpt1{Enter}"; the eighth waits in the menu.
  ASSERT_GE(rig.keyboard.shots.size(), 8u);
  const Pixels& asked = rig.keyboard.shots[7];
  const int width = 8 * 26;
  EXPECT_EQ(Region(asked, 108, 110, 108 + width - 1, 117),
            TextOn(108, 110, 108 + width - 1, 117, 108, 110, "Printer off line. Cancel ?",
                   rig.ctx.g.Colours.ValueColour, 0));
}

INSTANTIATE_TEST_SUITE_P(Print, OffLinePrinter,
                         ::testing::Values(OffLineCase{"{Down}{Enter}", WholePrint, "O.K."},
                                           OffLineCase{"{Enter}", 0, Aborted},
                                           OffLineCase{"{Esc}", 0, Aborted}));

// Keys typed while printing: Esc stops after the line it ends, without its
// CR LF and without a form feed; any other key is dropped.
struct TypedCase {
  const char* typed;
  std::size_t bytes;
  const char* message;
};

class KeysWhilePrinting : public ::testing::TestWithParam<TypedCase> {};

TEST_P(KeysWhilePrinting, StopOrAreIgnored) {
  const TypedCase& c = GetParam();
  FileRig rig(std::string("p{Enter}") + c.typed);
  EXPECT_FALSE(rig.Run());
  const std::string bytes = rig.Printed();
  EXPECT_EQ(bytes.size(), c.bytes);
  const DecodedPrint print = DecodePrint(bytes);
  EXPECT_EQ(print.error, "");
  EXPECT_EQ(print.formFeed, c.bytes == WholePrint);
  EXPECT_EQ(rig.ctx.g.LastMessage, c.message);
}

constexpr std::size_t SetUpBytes = 8;
constexpr std::size_t LineBytes = 6 + 4 + 350 + 2;

INSTANTIATE_TEST_SUITE_P(
    Print, KeysWhilePrinting,
    ::testing::Values(
        TypedCase{"{Ahead}{Esc}", SetUpBytes + LineBytes - 2, "Print terminated"},
        TypedCase{"{Ahead}x{Ahead}{Esc}", SetUpBytes + 2 * LineBytes - 2, "Print terminated"},
        TypedCase{"{Ahead}{Ins}{Ahead}{Esc}", SetUpBytes + 2 * LineBytes - 2, "Print terminated"},
        // The letter is taken by the print, not by the loop.
        TypedCase{"{Ahead}x", WholePrint, "O.K."}));

// A close request while printing stops the print like Esc; the loop then
// ends as Q would.
TEST(PrintImageTest, CloseRequestStopsThePrintAndThenTheProgram) {
  FileRig rig("p{Enter}");
  rig.failing.beforeWrite = [&](int number) {
    if (number == 5) rig.keyboard.RequestClose();
  };
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.Printed().size(), SetUpBytes + 4 * LineBytes - 2);
  EXPECT_EQ(rig.ctx.g.LastMessage, "Print terminated");
}

// Writes: 1 the set-up, 2 to 81 the lines, 82 the end; then the close.
class FailingWrites : public ::testing::TestWithParam<int> {};

TEST_P(FailingWrites, Give151) {
  FileRig rig("p{Enter}");
  rig.failing.failAtWrite = GetParam();
  rig.failing.failClose = GetParam() == 0;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.ctx.g.LastMessage, "I/O error during print image");
  const DecodedPrint print = DecodePrint(rig.Printed());
  EXPECT_FALSE(print.formFeed);
  if (GetParam() > 1) {
    EXPECT_EQ(print.error, "");
    // The lines written before the failing one; the CR LF of the last of
    // them goes out with the next line.
    const auto whole = static_cast<std::size_t>(GetParam() - 2);
    EXPECT_EQ(rig.Printed().size(), SetUpBytes + (whole == 0 ? 0 : whole * LineBytes - 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Print, FailingWrites, ::testing::Values(1, 2, 40, 81, 82));

TEST(PrintImageTest, FailingCloseGives151) {
  FileRig rig("p{Enter}");
  rig.failing.failClose = true;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.ctx.g.LastMessage, "I/O error during print image");
}

// While printing runs, frames are shown at the display's pace.
TEST(PrintImageTest, PresentsWhileFramesAreDue) {
  FileRig paced("p{Enter}");
  paced.counting.due = true;
  EXPECT_FALSE(paced.Run());
  FileRig idle("p{Enter}");
  EXPECT_FALSE(idle.Run());
  EXPECT_GE(paced.counting.presents, 80);
  EXPECT_LE(idle.counting.presents, 1);
}

TEST(PrintImageTest, NothingToPrintAsksNothing) {
  FileRig noData("");
  noData.ctx.store.FreeEvents();
  EXPECT_EQ(PrintImage(noData.ctx), Msg::NoData);
  FileRig noPorts("");
  noPorts.ctx.store.FreePorts();
  EXPECT_EQ(PrintImage(noPorts.ctx), Msg::NoPorts);
  EXPECT_TRUE(noPorts.failing.bytesOpened.empty());
  EXPECT_EQ(noPorts.keyboard.reads, 0);
}

}  // namespace
}  // namespace tamrix
