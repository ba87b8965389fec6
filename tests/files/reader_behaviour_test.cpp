// The reader around the lines: the error report on the message line, the
// user's answer, the finish of every read, memory and read failures, and
// files of any shape from the disk.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

// Runs whole reads through ReadHsFileOnScreen and checks what they leave behind: the result code,
// the store written out as text, the fields of ctx.g and the pixels of the message line. A TestRig
// supplies the context, keyboard and screen; its key script or fallback key must be set before the
// read, since the reader asks for an answer at a broken line. The look of a report is checked
// inside the keyboard's onRead hook, while the reader waits for that answer.
constexpr int MessageLeft = 72;
// Text starts at x 80, and 68 characters of 8 pixels end before x 624, so the bounds take in 8
// more pixels on either side. A 69th character would fill x 624 to 631 and fail the comparison.
constexpr int MessageRight = 632;
constexpr int MessageTop = 263;
constexpr int MessageBottom = 271;

// The message line of `screen` equals the one of `expected`, pixel by pixel.
bool SameMessageLine(const Surface& screen, const Surface& expected) {
  for (int y = MessageTop; y <= MessageBottom; ++y) {
    for (int x = MessageLeft; x <= MessageRight; ++x) {
      if (screen.GetPixel(x, y) != expected.GetPixel(x, y)) return false;
    }
  }
  return true;
}

TEST(ReaderReport, ShowsRuleLineNumberAndAsMuchOfTheLineAsFits68Characters) {
  TestRig k(" ");
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i)
    lines.push_back(std::to_string(i * 10) + " P1 " + std::to_string(i));
  lines.push_back("120 p9 ff ;this remark is far too long to be shown on the message line");
  const std::string normalised =
      "120 P9 FF  ;THIS REMARK IS FAR TOO LONG TO BE SHOWN ON THE MESSAGE LINE";
  const std::string message = "Invalid port No. in line 12: ";

  // Without this flag the test would pass if the reader never asked for a key, because the checks
  // in the hook would not run.
  bool looked = false;
  k.keyboard.onRead = [&] {
    looked = true;
    EXPECT_EQ(k.ctx.g.LastMessage, message);
    Surface expected;
    expected.SetColor(k.ctx.g.Colours.MessageColour);
    expected.OutTextXY(80, 264, message);
    expected.SetColor(k.ctx.g.Colours.MarkColour);
    // The message has 29 characters, so the line's text starts at x 80 + 8 * 29 = 312 and 68 - 29
    // = 39 characters of it are left.
    expected.OutTextXY(80 + 8 * static_cast<int>(message.size()), 264,
                       normalised.substr(0, 68 - message.size()));
    EXPECT_TRUE(SameMessageLine(k.screen, expected));
  };
  MemoryInput input(lines);
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::Ok);
  EXPECT_TRUE(looked);
  EXPECT_EQ(k.ctx.g.LineCounter, 12);
}

// Load reads a good line, a broken one and a good one at the latest time allowed, so the store
// shows whether reading went on after the answer.
class ReaderAnswer : public ::testing::Test {
 protected:
  // The answer to the report of the broken line: a key script, or a close
  // request.
  void Load(KeyScript answer, bool close = false) {
    k = std::make_unique<TestRig>();
    k->keyboard.SetScript(std::move(answer));
    if (close) k->keyboard.RequestClose();
    // Values unlike those a finish sets, so that the tests can tell a field that was kept from one
    // that was set anew.
    k->ctx.g.ClockIndex = 9;
    k->ctx.g.CursorTime = 777;
    k->ctx.g.RelativeOrigin = 55;
    MemoryInput input({"100 P1 00", "bad", "99000000 P1 01"});
    code = ReadHsFileOnScreen(k->ctx, input, FileKind::Hsi, false);
  }
  std::unique_ptr<TestRig> k;
  MessageCode code = -1;
};

TEST_F(ReaderAnswer, EscStopsKeepsTheDataAndTheClock) {
  Load(ScriptOrThrow("{Esc}"));
  EXPECT_EQ(code, Msg::Ok);
  // Events are written as time, port, value and remark, with "-" for no remark. A port's first use
  // also enters an INIT event with FF at time 0.
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|100 01 00 -");
  EXPECT_EQ(k->ctx.g.ClockIndex, 9);
  EXPECT_EQ(k->ctx.g.CursorTime, 0);
  EXPECT_EQ(k->ctx.g.RelativeOrigin, 0);
  EXPECT_EQ(k->ctx.g.MaxTime, 100);
  // The broken line is counted although nothing of it is stored; the third line is not reached.
  EXPECT_EQ(k->ctx.g.LineCounter, 2);
  EXPECT_FALSE(k->ctx.g.ContinueAvailable);
}

TEST_F(ReaderAnswer, CloseRequestStopsLikeEsc) {
  Load(KeyScript{}, true);
  EXPECT_EQ(code, Msg::Ok);
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|100 01 00 -");
  EXPECT_EQ(k->ctx.g.ClockIndex, 9);
}

// The code alone must not decide: 27 from an extended key is not Esc. The third line is therefore
// read, and its time of 99000000 moves the clock from 9 to 18.
TEST_F(ReaderAnswer, AnExtendedKeyWithCode27SkipsTheLine) {
  Load(ExtendedKeyScript(27));
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|100 01 00 -|99000000 01 01 -");
  EXPECT_EQ(k->ctx.g.ClockIndex, 18);
}

// The pairs 250/251 and 12500/12501 stand on either side of a clock's limit, which still belongs
// to the smaller clock.
TEST(ReaderFinish, ChoosesTheSmallestClockThatShowsAllOnOnePage) {
  struct Case {
    std::int32_t lastTime;
    int clockIndex;
  };
  for (Case c : {Case{0, 1}, Case{250, 1}, Case{251, 2}, Case{12500, 6}, Case{12501, 7},
                 Case{99000000, 18}}) {
    TestRig k;
    MemoryInput input({std::to_string(c.lastTime) + " P1 00"});
    ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::Ok);
    EXPECT_EQ(k.ctx.g.ClockIndex, c.clockIndex) << c.lastTime;
    EXPECT_EQ(k.ctx.g.MaxTime, c.lastTime);
  }
}

TEST(ReaderFinish, CommentOnlyFileLeavesMaxTimeAndEmptiesTheStore) {
  TestRig k;
  k.ctx.store.AddPort("02");
  k.ctx.store.AddMark(5);
  // With no event in the file this old time stays. A finish that took the time as 0 would choose
  // clock 1, not 3.
  k.ctx.g.MaxTime = 1234;
  k.ctx.g.Modified = true;
  MemoryInput input({"; stimulus for the keypad", ";", "; end"});
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::Ok);
  EXPECT_EQ(k.ctx.store.PortCount(), 0);
  EXPECT_EQ(k.ctx.store.EventCount(), 0);
  EXPECT_EQ(k.ctx.store.MarkCount(), 0);
  EXPECT_EQ(k.ctx.g.MaxTime, 1234);
  EXPECT_EQ(k.ctx.g.ClockIndex, 3);
  EXPECT_FALSE(k.ctx.g.Modified);
}

// The first port is the one the file names first, not the one with the lowest number, and the
// later lines for P1 and P3 must not leave the cursor on their ports.
TEST(ReaderFinish, LeavesThePortCursorOnTheFirstPort) {
  TestRig k;
  MemoryInput input({"10 P2 00", "20 P1 00", "30 P3 00"});
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::Ok);
  ASSERT_NE(k.ctx.store.CurrentPort(), nullptr);
  EXPECT_EQ(k.ctx.store.CurrentPort()->Name, "02");
}

TEST(ReaderFailure, ReadErrorGives129) {
  TestRig k;
  MemoryInput input({"10 P1 00", "20 P1 01", "30 P1 02"}, 2);
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::ReadWriteError);
}

TEST(ReaderFailure, NoMemoryForAPortGives135AndClearsTheFlag) {
  // One byte short of a port record above the reserve.
  TestRig k("", {.heapSize = MemoryReserve + PortRecordSize - 1});
  MemoryInput input({"10 P1 00"});
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::NoMemoryPort);
  EXPECT_FALSE(k.ctx.g.OutOfMemory);
}

// The heap holds the port and its INIT event, but is one byte short for the event of the line
// itself, so the failure falls after the port is made.
TEST(ReaderFailure, NoMemoryForAnEventGives136AndClearsTheFlag) {
  TestRig k("",
            {.heapSize = PortRecordSize + EventRecordSize + MemoryReserve + EventRecordSize - 1});
  MemoryInput input({"10 P1 00"});
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hsi, false), Msg::NoMemoryData);
  EXPECT_FALSE(k.ctx.g.OutOfMemory);
}

TEST(ReaderFailure, ARefusedInterruptMarkIsReportedByTheNextPortLookup) {
  // One byte short of a mark above the reserve, so the interrupt line stores nothing; the code
  // that comes back is the one for a port.
  TestRig k("", {.heapSize = MemoryReserve + InterruptMarkSize - 1});
  MemoryInput input({"00,000 100.0 INTERRUPT", "00,000 200.0 P1 00"});
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hso, false), Msg::NoMemoryPort);
  EXPECT_EQ(k.ctx.store.MarkCount(), 0);
  EXPECT_FALSE(k.ctx.g.OutOfMemory);
}

// A display that always has a frame due, and counts what it is asked.
class EagerDisplay : public Display {
 public:
  void Present(const Surface&) override { ++presents; }
  // As a frame is due at every question, the number of frames depends on how often the reader
  // asks, not on the speed of the machine.
  bool FrameDue() override {
    ++asked;
    return true;
  }
  void SetTitle(std::string_view) override {}
  void Delay(int) override {}
  int presents = 0;
  int asked = 0;
};

TEST(ReaderProgress, AsksForFramesRarelyAndLeavesTheLastLineNumber) {
  EagerDisplay display;
  TestRig rig("", {.display = &display});
  Context& ctx = rig.ctx;
  std::vector<std::string> lines;
  const int count = 40000;  // beyond a 16-bit line counter
  for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i) + " P1 " + (i % 2 ? "1" : "0"));
  MemoryInput input(lines);
  ASSERT_EQ(ReadHsFileOnScreen(ctx, input, FileKind::Hsi, false), Msg::Ok);
  EXPECT_EQ(ctx.g.LineCounter, count);
  // One more than the lines: the INIT event of P1 stays beside the line at time 0.
  EXPECT_EQ(ctx.store.EventCount(), count + 1);
  EXPECT_GT(display.asked, 0);
  // Fewer than 40 questions for 40000 lines.
  EXPECT_LT(display.asked, count / 1000);
  EXPECT_EQ(display.presents, display.asked);

  Surface expected;
  expected.SetColor(ctx.g.Colours.MessageColour);
  expected.OutTextXY(80, 264, std::to_string(count));
  EXPECT_TRUE(SameMessageLine(rig.screen, expected));
  EXPECT_EQ(ctx.g.LastMessage, "");  // progress is not a message
}

// Files from the disk, through the file layer.
class ReaderFromDisk : public ::testing::Test {
 protected:
  MessageCode ReadBytes(const std::string& bytes, FileKind kind) {
    WriteFileBytes(dir.Path() / "IN.HSX", bytes);
    auto input = k.ctx.files.OpenText((dir.Path() / "IN.HSX").string());
    if (!input) return -1;
    return ReadHsFileOnScreen(k.ctx, *input, kind, false);
  }
  // Declared before the rig and so destroyed after it.
  WorkDirectory dir;
  TestRig k{"", {.fallbackKey = ' '}};  // every broken line is skipped
};

TEST_F(ReaderFromDisk, CrLfLinesWithoutFinalLineEnd) {
  EXPECT_EQ(ReadBytes("10\tP1\t00\r\n20\tP1.0\t1\r\n30\tP2\t5", FileKind::Hsi), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "0 02 FF INIT|0 01 FF INIT|10 01 00 -|20 01 01 -|30 02 05 -");
  EXPECT_EQ(k.ctx.g.LineCounter, 3);
}

TEST_F(ReaderFromDisk, CtrlZEndsTheText) {
  // The literal is split after \x1a because a hex escape takes in all hex digits that follow, here
  // the 20 of the next line.
  EXPECT_EQ(ReadBytes("10 P1 00\r\n\x1a"
                      "20 P1 01\r\n",
                      FileKind::Hsi),
            Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "0 01 FF INIT|10 01 00 -");
}

TEST_F(ReaderFromDisk, OnlyCtrlZIsAnEmptyFile) {
  EXPECT_EQ(ReadBytes("\x1a", FileKind::Hso), Msg::Ok);
  EXPECT_EQ(k.ctx.store.EventCount(), 0);
  EXPECT_EQ(k.keyboard.reads, 0);
}

// The rest of a cut line must be dropped, not read as further lines: three lines are counted and
// one is reported, although the second has 70000 digits.
TEST_F(ReaderFromDisk, VeryLongLinesAreCutAndStillRead) {
  std::string longRemark(10000, 'R');
  std::string bytes =
      "10 P1 00 ;" + longRemark + "\r\n" + std::string(70000, '7') + "\r\n20 P1 01\r\n";
  EXPECT_EQ(ReadBytes(bytes, FileKind::Hsi), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "0 01 FF INIT|10 01 00 RRRRRRRRRRRRRRRR|20 01 01 -");
  EXPECT_EQ(k.keyboard.reads, 1);  // the line of digits is no number
  EXPECT_EQ(k.ctx.g.LineCounter, 3);
}

TEST_F(ReaderFromDisk, RandomAndBinaryBytesEndInAnOrdinaryFinish) {
  // The fixed seed gives the same bytes in every run, so a failing round can be repeated.
  std::mt19937 random(8051);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    int size = 2000 + round * 100;
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
    // Odd rounds also get a run of 200 zero bytes near the start, which random bytes would hardly
    // produce.
    if (round % 2) bytes.insert(bytes.begin() + 10, 200, '\0');
    TestRig fresh("", {.fallbackKey = ' '});
    WriteFileBytes(dir.Path() / "RANDOM.HSO", bytes);
    auto input = fresh.ctx.files.OpenText((dir.Path() / "RANDOM.HSO").string());
    ASSERT_NE(input, nullptr);
    FileKind kind = round % 3 ? FileKind::Hso : FileKind::Hsi;
    EXPECT_EQ(ReadHsFileOnScreen(fresh.ctx, *input, kind, false), Msg::Ok);
    EXPECT_FALSE(fresh.ctx.g.OutOfMemory);
  }
}

}  // namespace
}  // namespace tamrix::testing
