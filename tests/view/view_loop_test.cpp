/*
 * Feeds scripted keys to the viewer's command loop and compares the globals, the store, the saved
 * files and the screen with what those keys should give. A rig takes its script at construction,
 * the test then adjusts the globals, and Run plays the keys. Run gives true when the loop ended by
 * itself and false when the script ran out first, so its result tells quitting from carrying on.
 * Expected pixels are built from the expected values, so a field that was not redrawn fails even
 * when the globals are right.
 */
#include "view/view_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
using testing::PageField;
using testing::PageShowing;
using testing::Pixels;
using testing::PositionField;
using testing::PositionShowing;
using testing::Region;
using testing::RelField;
using testing::RelShowing;
using testing::SameOutside;
using testing::TestRig;
using testing::TextOn;

constexpr const char* Undefined = "Undefined command - please use Help";
constexpr const char* Aborted = "Operation aborted ... ";

// Ports 00 and 01, changes at 1000 and 2000, data up to 30000 us; clock
// 50 us, so the data spans pages 0 to 2.
struct LoadedRig : TestRig {
  // The keys are only stored here and are played by Run, so a test can still set Modified,
  // FileName or FileDirectory on the finished rig. The quit tests rely on the rig itself leaving
  // Modified false.
  explicit LoadedRig(std::string_view keys) : TestRig(keys, {.startScreen = true}) {
    Port("00");
    Port("01");
    Event("00", 1000, 0x0F, "UP");
    Event("01", 2000, 3);
    // This last change sets where {CtrlEnd} lands: 30000 / 50 is step 600, which is page 2, step
    // 100 with 250 steps to a page.
    Event("01", 30000, 0);
    Show();
  }
};

// The temporary directory in DOS form, for FileDirectory and typed names.
std::string DosDirectory(const std::string& hostDir) {
  std::string dos = hostDir;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  // The closing backslash lets callers append a file name directly.
  return dos + "\\";
}

void CopyFixture(const std::string& name, const std::string& dir) {
  testing::WriteFileBytes(dir + "/" + name, testing::ReadFileBytes(std::string(TAMRIX_TEST_DIR) +
                                                                   "/view/fixtures/" + name));
}

// Exactly one cursor line is on the diagram.
int CursorLines(const Pixels& s) {
  int n = 0;
  // Every step of the page is looked at, so an old line that was not erased when the cursor moved
  // makes the count 2.
  for (int step = 0; step < StepsPerPage; ++step) n += CursorLineAt(s, step);
  return n;
}

// The expected place of the cursor after the keys. With the 50 us clock, time is (page * 250 +
// step) * 50, so page 2, step 100 is 30000.
struct CursorCase {
  const char* keys;
  std::int32_t time;
  int step;
  std::int32_t page;
};

class ViewLoopCursorKeys : public ::testing::TestWithParam<CursorCase> {};

// The last two checks belong together: one finds the line at the new step, the other proves that
// none stayed at an old step.
TEST_P(ViewLoopCursorKeys, MoveTheCursorAndRewriteItsFields) {
  const CursorCase c = GetParam();
  LoadedRig rig(c.keys);
  EXPECT_FALSE(rig.Run());

  EXPECT_EQ(rig.g.CursorTime, c.time);
  EXPECT_EQ(rig.g.CursorStep, c.step);
  EXPECT_EQ(rig.g.PageNumber, c.page);
  const Pixels screen = rig.Screen();
  EXPECT_EQ(AbsField(screen), AbsShowing(c.time));
  EXPECT_EQ(PositionField(screen), PositionShowing(c.step));
  EXPECT_EQ(PageField(screen), PageShowing(c.page));
  EXPECT_TRUE(CursorLineAt(screen, c.step));
  EXPECT_EQ(CursorLines(screen), 1);
}

// Moves stop at the ends of the data: three {CtrlRight} go to pages 1, 2 and 2 again, so
// {CtrlLeft} then gives page 1 at 12500. {End} is the last step of the page, 249 * 50 = 12450, and
// one {Right} more turns the page. In "+++-" the cursor visits 1000, 2000 and 30000 and returns to
// 2000. A new clock rounds the time down to its own grid: 150 becomes 100 (step 1) at 100 us and
// 140 (step 7) at 20 us.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewLoopCursorKeys,
    ::testing::Values(
        CursorCase{"{Right}{Right}", 100, 2, 0}, CursorCase{"{Left}{ShiftTab}{Home}", 0, 0, 0},
        CursorCase{"{CtrlLeft}", 0, 0, 0}, CursorCase{"{Tab}{ShiftTab}{Right}", 50, 1, 0},
        CursorCase{"{Tab}{Tab}", 1000, 20, 0}, CursorCase{"{End}", 12450, 249, 0},
        CursorCase{"{End}{Right}", 12500, 0, 1}, CursorCase{"{CtrlRight}", 12500, 0, 1},
        CursorCase{"{CtrlRight}{CtrlRight}{CtrlRight}{CtrlLeft}", 12500, 0, 1},
        CursorCase{"{CtrlEnd}", 30000, 100, 2}, CursorCase{"{CtrlEnd}{Home}", 25000, 0, 2},
        CursorCase{"{CtrlEnd}{CtrlHome}", 0, 0, 0}, CursorCase{"+", 1000, 20, 0},
        CursorCase{"++", 2000, 40, 0}, CursorCase{"+++-", 2000, 40, 0}, CursorCase{"+-", 0, 0, 0},
        // The clock: 50 -> 100 us realigns 150 to 100; 50 -> 20 us keeps it.
        CursorCase{"{Right}{Right}{Right}{Up}", 100, 1, 0},
        CursorCase{"{Right}{Right}{Right}{Down}", 140, 7, 0},
        // Lower-case letters are the commands too.
        CursorCase{"{Right}h{Esc}{Right}", 100, 2, 0}));

// The change at 25 lies between the steps for 20 and 30. The time is rounded down to 20 but the
// cursor stands on step 3, so here CursorTime is not CursorStep times the clock.
TEST(ViewLoopTest, DataChangeBetweenStepsShowsOnTheLaterStep) {
  TestRig rig("+", {.startScreen = true});
  rig.Port("00");
  rig.Event("00", 25, 1);
  rig.Event("00", 40, 2);
  rig.g.ClockIndex = 4;  // 10 us
  rig.g.CursorTime = 10;
  rig.Show();
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.CursorStep, 3);
  EXPECT_EQ(rig.g.CursorTime, 20);

  // From time 20 the second + must pass over the change at 25, already shown on step 3, and reach
  // 40. A search for the first change after CursorTime alone would find 25 again and never get
  // further.
  TestRig twice("++", {.startScreen = true});
  twice.Port("00");
  twice.Event("00", 25, 1);
  twice.Event("00", 40, 2);
  twice.g.ClockIndex = 4;
  twice.g.CursorTime = 10;
  twice.Show();
  EXPECT_FALSE(twice.Run());
  EXPECT_EQ(twice.g.CursorTime, 40);
  EXPECT_EQ(twice.g.CursorStep, 4);
}

TEST(ViewLoopTest, ZeroSetsTheRelativeOrigin) {
  LoadedRig rig("{Right}{Right}{Right}0");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.RelativeOrigin, 150);
  EXPECT_EQ(RelField(rig.Screen()), RelShowing(0));
  EXPECT_EQ(AbsField(rig.Screen()), AbsShowing(150));

  // The origin stays at 150 while the cursor goes back to 50, so the relative field must show a
  // negative value, 50 - 150 = -100.
  LoadedRig back("{Right}{Right}{Right}0{Left}{Left}");
  EXPECT_FALSE(back.Run());
  EXPECT_EQ(RelField(back.Screen()), RelShowing(-100));
}

TEST(ViewLoopTest, UnknownKeysShowUndefinedCommandAndChangeNothingElse) {
  for (const char* key :
       {"x", "j", "{Enter}", "{Esc}", "{CtrlY}", "{F1}", "{F2}", "{Ins}", "{Del}", "{{"}) {
    LoadedRig rig(std::string("{Right}") + key);
    // Plays the same script without the unknown key, so any difference between the two screens
    // comes from that key.
    LoadedRig reference("{Right}");
    EXPECT_FALSE(rig.Run());
    EXPECT_FALSE(reference.Run());
    const Pixels screen = rig.Screen();
    EXPECT_EQ(MessageField(screen), MessageShowing(Undefined)) << key;
    EXPECT_EQ(rig.g.LastMessage, Undefined);
    // The rectangle is the message line, the one place where the two screens may differ.
    EXPECT_TRUE(SameOutside(screen, reference.Screen(), 72, 263, 632, 271)) << key;
    EXPECT_EQ(rig.g.CursorTime, 50) << key;
  }
}

// The first + stops at 1000, whose event carries the remark "UP", and the remark wins over the
// "O.K." of the command. One step further, at 1050, there is no event and "O.K." shows.
TEST(ViewLoopTest, OkDoesNotReplaceARemarkOfTheCursorStep) {
  LoadedRig onRemark("+");
  EXPECT_FALSE(onRemark.Run());
  EXPECT_EQ(MessageField(onRemark.Screen()), MessageShowing("UP", 13));

  LoadedRig offRemark("+{Right}");
  EXPECT_FALSE(offRemark.Run());
  EXPECT_EQ(MessageField(offRemark.Screen()), MessageShowing("O.K."));
  EXPECT_EQ(offRemark.g.LastMessage, "O.K.");
}

// With two ports the shift ends at 01 downwards and at 00 upwards, so repeating a key at either
// end changes nothing. The store's current port and the name drawn in the panel must agree.
TEST(ViewLoopTest, PgDnAndPgUpShiftTheDisplayedPorts) {
  struct Case {
    const char* keys;
    const char* first;
  };
  for (const Case c : {Case{"{PgDn}", "01"}, Case{"{PgDn}{PgDn}", "01"}, Case{"{PgDn}{PgUp}", "00"},
                       Case{"{PgUp}", "00"}}) {
    LoadedRig rig(c.keys);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, c.first) << c.keys;
    EXPECT_EQ(Region(rig.Screen(), 248, 287, 280, 295),
              TextOn(248, 287, 280, 295, 248, 288, c.first, 10, 0))
        << c.keys;
  }
}

// The {Right} after q must stay unread, which shows that no question was asked and no further key
// was taken. The last case shows that moving the cursor does not count as a change to the data.
TEST(ViewLoopQuitTest, UnchangedDataEndsAtOnce) {
  for (const char* keys : {"q{Right}", "Q{Right}", "{Right}Q{Right}"}) {
    LoadedRig rig(keys);
    EXPECT_TRUE(rig.Run()) << keys;
    EXPECT_FALSE(rig.keyboard.Exhausted()) << keys;
  }
}

// Esc gives up the whole command. The {Right} after it reaches the loop and moves the cursor to
// 50, and the data still counts as modified.
TEST(ViewLoopQuitTest, EscAtTheQuestionKeepsRunning) {
  LoadedRig rig("Q{Esc}{Right}");
  rig.g.Modified = true;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.CursorTime, 50);
  EXPECT_TRUE(rig.g.Modified);
}

// {Down}{Enter} picks the second answer, No. The directory and name are set so that a save made by
// mistake would leave its bytes in OUT.HSI, where the test looks.
TEST(ViewLoopQuitTest, NoEndsWithoutSaving) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  LoadedRig rig("Q{Down}{Enter}{Right}");
  rig.g.Modified = true;
  rig.g.FileDirectory = DosDirectory(dir);
  rig.g.FileName = "OUT.HSI";
  EXPECT_TRUE(rig.Run());
  EXPECT_TRUE(rig.g.Modified);
  EXPECT_EQ(testing::ReadFileBytes(dir + "/OUT.HSI"), "");
  // The question's menu must be taken down on the way out too.
  EXPECT_EQ(rig.ctx.menu.Count(), 0);
}

// The first {Enter} answers Yes, the second accepts the file name on offer, made from
// FileDirectory and FileName. The {Right} is left over.
TEST(ViewLoopQuitTest, YesSavesThenEnds) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  LoadedRig rig("Q{Enter}{Enter}{Right}");
  rig.g.Modified = true;
  rig.g.FileDirectory = DosDirectory(dir);
  rig.g.FileName = "OUT.HSI";
  EXPECT_TRUE(rig.Run());
  EXPECT_FALSE(rig.g.Modified);
  EXPECT_NE(testing::ReadFileBytes(dir + "/OUT.HSI"), "");
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("File saved successful"));
  EXPECT_EQ(rig.ctx.menu.Count(), 0);
}

// {Enter} answers Yes and {Esc} leaves the file-name dialog, so nothing was saved. Ending here
// would lose the changes, so the loop must go on.
TEST(ViewLoopQuitTest, AFailedSaveKeepsRunningWithItsMessage) {
  LoadedRig rig("Q{Enter}{Esc}");
  rig.g.Modified = true;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(Aborted));
}

TEST(ViewLoopQuitTest, CloseRequestActsAsQ) {
  LoadedRig unchanged("{Right}");
  unchanged.keyboard.RequestClose();
  EXPECT_TRUE(unchanged.Run());

  // With modified data the close request leads to the same question as Q, and the script answers
  // No.
  LoadedRig answeredNo("{Down}{Enter}");
  answeredNo.g.Modified = true;
  answeredNo.keyboard.RequestClose();
  EXPECT_TRUE(answeredNo.Run());
}

TEST(ViewLoopQuitTest, CloseRequestAtTheQuestionCountsAsEsc) {
  testing::TestRig tc("{Right}");
  // A close is asked for before each of the first two reads.
  tc.keyboard.onRead = [&] {
    // The read count is still 0 and 1 at the first two reads, so the first request stands for Q
    // and the second arrives while the question is open.
    if (tc.keyboard.reads < 2) tc.keyboard.RequestClose();
  };
  Context& ctx = tc.ctx;
  InitGlobals(ctx, CommandLine{});
  ctx.store.AddPort("00");
  ctx.g.Modified = true;
  // ViewLoop is called directly so that the end of the script is seen as the exception itself.
  EXPECT_THROW(ViewLoop(ctx), ScriptExhausted);
  // Q, Esc at the question, {Right}, and the read that found no more keys.
  EXPECT_EQ(tc.keyboard.reads, 4);
}

// {CtrlY} empties the name field before the path is typed. The name is typed in lower case and
// must come out in capitals, without its directory.
TEST(ViewLoopLoadTest, LoadsATypedFileAndShowsItsName) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  CopyFixture("RUN1.HSI", dir);
  const std::string dos = DosDirectory(dir);
  LoadedRig rig("l{CtrlY}" + dos + "run1.hsi{Enter}");
  EXPECT_FALSE(rig.Run());

  EXPECT_EQ(rig.g.FileName, "RUN1.HSI");
  EXPECT_EQ(rig.display.Title(), "RUN1.HSI");
  EXPECT_EQ(rig.ctx.store.PortCount(), 2);
  // The rig already had two ports, so this is the check that proves the data was replaced: its own
  // changes reach 30000.
  EXPECT_EQ(rig.g.MaxTime, 4000);
  EXPECT_EQ(Region(rig.Screen(), 152, 6, 247, 13),
            TextOn(152, 6, 247, 13, 152, 6, "RUN1.HSI", 4, 3));
  EXPECT_EQ(rig.g.CursorTime, 0);
}

TEST(ViewLoopLoadTest, FileNameColoursAreTheSameInTheMonochromeScheme) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  CopyFixture("RUN1.HSI", dir);
  LoadedRig rig("L{CtrlY}" + DosDirectory(dir) + "RUN1.HSI{Enter}");
  rig.g.Monochrome = true;
  rig.g.Colours = ColourSchemeMonochrome;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(Region(rig.Screen(), 152, 6, 247, 13),
            TextOn(152, 6, 247, 13, 152, 6, "RUN1.HSI", 4, 3));
}

// Unlike with Q, Esc at this question does not give up the command: the load goes on without
// saving.
TEST(ViewLoopLoadTest, EscAtTheSaveQuestionStillOpensTheLoadDialog) {
  LoadedRig rig("L{Esc}{Esc}");
  rig.g.Modified = true;
  EXPECT_FALSE(rig.Run());
  // The second Esc left the file-name dialog, not the loop.
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(Aborted));
  EXPECT_EQ(rig.ctx.store.PortCount(), 2);
  // The rig's two ports and three inserted changes make five events in the store, and all are
  // still there.
  EXPECT_EQ(rig.ctx.store.EventCount(), 5);
}

TEST(ViewLoopLoadTest, NoAtTheSaveQuestionLoadsWithoutSaving) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  CopyFixture("RUN1.HSI", dir);
  LoadedRig rig("L{Down}{Enter}{CtrlY}" + DosDirectory(dir) + "RUN1.HSI{Enter}");
  rig.g.Modified = true;
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.FileName, "RUN1.HSI");
  EXPECT_FALSE(rig.g.Modified);
  EXPECT_EQ(rig.g.MaxTime, 4000);
}

// {Enter} answers Yes and {Esc} aborts the save. Had the load gone on, its dialog would have taken
// the {Right} and the cursor would still be at 0.
TEST(ViewLoopLoadTest, AFailedSaveDropsTheLoad) {
  LoadedRig rig("L{Enter}{Esc}{Right}");
  rig.g.Modified = true;
  EXPECT_FALSE(rig.Run());
  // {Right} was a command of the loop again.
  EXPECT_EQ(rig.g.CursorTime, 50);
  EXPECT_EQ(rig.ctx.store.PortCount(), 2);
}

// The two {Enter} answer Yes and accept KEPT.HSI; the rest is typed into the load dialog. The save
// has to come first because the load replaces the store.
TEST(ViewLoopLoadTest, SavedDataIsSavedBeforeTheLoad) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  CopyFixture("RUN1.HSI", dir);
  const std::string dos = DosDirectory(dir);
  LoadedRig rig("L{Enter}{Enter}{CtrlY}" + dos + "RUN1.HSI{Enter}");
  rig.g.Modified = true;
  rig.g.FileDirectory = dos;
  rig.g.FileName = "KEPT.HSI";
  EXPECT_FALSE(rig.Run());
  EXPECT_NE(testing::ReadFileBytes(dir + "/KEPT.HSI"), "");
  EXPECT_EQ(rig.g.FileName, "RUN1.HSI");
}

// A file that cannot be opened leaves the old data alone. NOTES.TXT does open and is refused
// later, when the old ports and events are already gone.
TEST(ViewLoopLoadTest, FailedLoadsKeepOrEmptyTheStore) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  CopyFixture("NOTES.TXT", dir);
  const std::string dos = DosDirectory(dir);
  struct Case {
    std::string name;
    const char* message;
    int portsLeft;
  };
  for (const Case& c : {Case{"MISSING.HSI", "HSO/HSI file cannot open", 2},
                        Case{"NOTES.TXT", "Invalid file name", 0}}) {
    LoadedRig rig("L{CtrlY}" + dos + c.name + "{Enter}");
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(c.message)) << c.name;
    EXPECT_EQ(rig.ctx.store.PortCount(), c.portsLeft) << c.name;
    if (c.portsLeft == 0) {
      EXPECT_EQ(rig.ctx.store.EventCount(), 0);
    }
  }
}

TEST(ViewLoopSaveTest, SavedFileLoadsBackTheSameData) {
  const testing::TempDir temp;
  const std::string& dir = temp.path;
  const std::string dos = DosDirectory(dir);
  LoadedRig saver("S{Enter}");
  saver.g.Modified = true;
  saver.g.FileDirectory = dos;
  saver.g.FileName = "COPY.HSI";
  EXPECT_FALSE(saver.Run());
  EXPECT_FALSE(saver.g.Modified);
  EXPECT_EQ(MessageField(saver.Screen()), MessageShowing("File saved successful"));

  // This rig starts without ports or events, so whatever its store holds afterwards came from the
  // file.
  TestRig loader("L{CtrlY}" + dos + "COPY.HSI{Enter}", {.startScreen = true});
  EXPECT_FALSE(loader.Run());
  const Store& a = saver.ctx.store;
  const Store& b = loader.ctx.store;
  // Stops the test on a mismatch, because the loop below uses positions of the first store to read
  // the second.
  ASSERT_EQ(b.EventCount(), a.EventCount());
  for (EventPos i = 0; i < a.EventCount(); ++i) {
    EXPECT_EQ(b.EventTime(i), a.EventTime(i)) << i;
    EXPECT_EQ(b.EventPort(i), a.EventPort(i)) << i;
    EXPECT_EQ(b.EventValue(i), a.EventValue(i)) << i;
  }
}

}  // namespace
}  // namespace tamrix
