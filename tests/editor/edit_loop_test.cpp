// The edit loop over key scripts: entry and leaving, the keys of the loop,
// the bit, value and remark commands, and what "Update data ?" writes back.
#include <gtest/gtest.h>

#include <string>

#include "editor/edit_rig.h"

namespace tamrix {
namespace {

using testing::EditRig;
using testing::MessageField;
using testing::MessageShowing;
using testing::ShowsChangeMode;
using testing::ShowsDialogTitle;
using testing::TraceColour;
using testing::TwoPorts;

constexpr const char* UpdateQuestion = "Update data ?";

// The value of port 00 in the working copy at a step.
int GridValueAt(const EditRig& rig, int step) {
  int value = 0;
  for (int bit = 0; bit < 8; ++bit) value |= rig.ctx.diagram.LevelGrid[step][bit] << bit;
  return value;
}

TEST(EditLoopTest, EntryShowsLocalThePaletteAndTheSelectedRow) {
  TwoPorts rig("", 100);
  EXPECT_FALSE(rig.RunEdit());
  const auto& s = rig.Shot(0);
  EXPECT_TRUE(ShowsChangeMode(s, "Local"));
  EXPECT_EQ(rig.screen.GetPalette(1), 24);
  EXPECT_TRUE(rig.g.EditMode);
  EXPECT_EQ(rig.g.EditRow, 0);
  EXPECT_EQ(TraceColour(s, 0, 5, false), Colour::LightRed);   // the selected row: AlertColour
  EXPECT_EQ(TraceColour(s, 1, 5, false), Colour::LightGray);  // the others: GridColour
  EXPECT_EQ(TraceColour(s, 8, 5, false), Colour::LightGray);
}

TEST(EditLoopTest, LeavingWithoutChangesAsksNothingAndRestoresTheView) {
  TwoPorts rig("{Right}{Tab}{Left}q{Right}", 100);
  const auto palette = rig.screen.Palette();
  EXPECT_EQ(rig.RunEdit(), Msg::Ok);
  EXPECT_FALSE(rig.g.EditMode);
  EXPECT_EQ(rig.g.EditRow, 16);
  EXPECT_EQ(rig.screen.Palette(), palette);
  // The four keys only: no question was read.
  EXPECT_EQ(rig.Reads(), 4u);
  EXPECT_EQ(TraceColour(rig.Screen(), 0, 50, false), Colour::White);
  EXPECT_FALSE(rig.g.Modified);
}

TEST(EditLoopTest, LowerCaseQAndHWorkAndPgDnDoesNotLeave) {
  TwoPorts rig("h{Esc}{PgDn}{PgDn}", 100);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.g.EditRow, 2);
  EXPECT_TRUE(rig.g.EditMode);
  // After the help the edit screen is back, the selected row still marked.
  EXPECT_EQ(TraceColour(rig.Screen(), 2, 5, false), Colour::LightRed);

  TwoPorts quits("q", 100);
  EXPECT_EQ(quits.RunEdit(), Msg::Ok);
}

TEST(EditLoopTest, HelpShowsTheEditedGridAgain) {
  TwoPorts rig("{Ins}{Up}h{Esc}", 100);
  EXPECT_FALSE(rig.RunEdit());
  // Bit 0 of 00 set from step 10 to the end of the page, unsaved.
  EXPECT_EQ(TraceColour(rig.Screen(), 0, 100, true), Colour::LightRed);
  EXPECT_TRUE(rig.g.GridChanged);
}

TEST(EditLoopTest, RowStepsFollowTheHighBitsAndTheSecondPort) {
  struct Case {
    const char* keys;
    int row;
  };
  const Case cases[] = {
      {"{PgUp}", 0},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}", 7},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}", 8},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgUp}", 7},
  };
  for (const Case& c : cases) {
    TwoPorts rig(c.keys, 100);
    EXPECT_FALSE(rig.RunEdit());
    EXPECT_EQ(rig.g.EditRow, c.row) << c.keys;
  }
  // Without a second port the highest bit is the last row.
  EditRig single("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}");
  single.Port("00");
  single.Show(0, 1000);
  EXPECT_FALSE(single.RunEdit());
  EXPECT_EQ(single.g.EditRow, 7);
}

TEST(EditLoopTest, LocalUpBeforeTheMaxTimeIsAOneStepPulse) {
  TwoPorts rig("{Up}q{Enter}", 100);
  ASSERT_EQ(rig.RunEdit(), Msg::Ok);
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(2), UpdateQuestion));
  EXPECT_EQ(rig.Events(),
            "0 01 255 INIT | 0 00 255 INIT | 0 00 0 | 0 01 0 | 100 00 1 | 110 00 0 | 400 01 1 | "
            "5000 00 128");
  EXPECT_TRUE(rig.g.Modified);
}

TEST(EditLoopTest, LocalUpMovesTheCursorOneStep) {
  TwoPorts rig("{Up}", 100);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.ctx.diagram.LevelGrid[10][0], 1);
  EXPECT_EQ(rig.ctx.diagram.LevelGrid[11][0], 0);
  EXPECT_EQ(rig.ctx.diagram.LevelGrid[9][0], 0);
  EXPECT_EQ(rig.g.CursorStep, 11);
}

TEST(EditLoopTest, UpOnABitAlreadySetOnlyMovesButStillAsks) {
  TwoPorts rig("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Up}q{Down}{Enter}", 400);
  // Row 8 is bit 0 of 01, high from step 40.
  ASSERT_EQ(rig.RunEdit(), Msg::Ok);
  EXPECT_EQ(rig.g.CursorTime, 410);
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(rig.Reads() - 2), UpdateQuestion));
  EXPECT_FALSE(rig.g.Modified);  // "No"
}

TEST(EditLoopTest, ContinualUpRunsToTheNextChangeOfTheBit) {
  // Row 8 (bit 0 of 01) is low up to step 39 and high from 40.
  TwoPorts rig("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Ins}{Up}", 100);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_TRUE(ShowsChangeMode(rig.Screen(), "Continual"));
  for (int k = 10; k < 40; ++k) EXPECT_EQ(rig.ctx.diagram.LevelGrid[k][8], 1) << k;
  EXPECT_EQ(rig.ctx.diagram.LevelGrid[9][8], 0);
  EXPECT_EQ(rig.g.CursorStep, 10);
}

TEST(EditLoopTest, AtOrAfterTheMaxTimeABitHoldsToThePageEnd) {
  for (const char* keys : {"{Up}", "{Ins}{Up}"}) {
    EditRig rig(keys);
    rig.Port("00");
    rig.Event("00", 0, 0);
    rig.Show(1200, 1000);  // step 120, after the max time at step 100
    EXPECT_FALSE(rig.RunEdit());
    for (int k = 120; k < StepsPerPage; ++k) EXPECT_EQ(rig.ctx.diagram.LevelGrid[k][0], 1) << k;
    EXPECT_EQ(rig.ctx.diagram.LevelGrid[119][0], 0);
  }
}

TEST(EditLoopTest, AtStep249TheModeIsContinualAndInsStopsAt248) {
  TwoPorts at249("{End}", 0);
  EXPECT_FALSE(at249.RunEdit());
  EXPECT_EQ(at249.g.CursorStep, 249);
  EXPECT_TRUE(ShowsChangeMode(at249.Shot(1), "Continual"));

  TwoPorts back("{End}{Left}", 0);
  EXPECT_FALSE(back.RunEdit());
  EXPECT_TRUE(ShowsChangeMode(back.Shot(2), "Local"));

  TwoPorts ins248("{End}{Left}{Ins}", 0);
  EXPECT_FALSE(ins248.RunEdit());
  EXPECT_TRUE(ShowsChangeMode(ins248.Shot(3), "Local"));

  TwoPorts ins247("{End}{Left}{Left}{Ins}", 0);
  EXPECT_FALSE(ins247.RunEdit());
  EXPECT_TRUE(ShowsChangeMode(ins247.Shot(4), "Continual"));
}

TEST(EditLoopTest, CursorKeysNeverLeaveThePage) {
  TwoPorts right("{End}{Right}{Tab}", 0);
  EXPECT_FALSE(right.RunEdit());
  EXPECT_EQ(right.g.CursorTime, 2490);
  EXPECT_EQ(right.g.PageNumber, 0);

  TwoPorts left("{Home}{Left}{ShiftTab}{CtrlEnd}{CtrlRight}", 1000);
  EXPECT_FALSE(left.RunEdit());
  EXPECT_EQ(left.g.CursorTime, 0);
  EXPECT_EQ(left.g.PageNumber, 0);
  EXPECT_EQ(left.g.LastMessage, "Undefined command - please use Help");
}

TEST(EditLoopTest, PlusAndMinusFindTheChangesOfTheSelectedBit) {
  struct Case {
    const char* keys;
    std::int32_t from;
    std::int32_t to;
  };
  const Case cases[] = {
      {"+", 100, 400},    // row 8 changes at step 40
      {"+", 2490, 2490},  // nothing at step 249
      {"+", 500, 500},    // no later change
      {"-", 1000, 400},   // the first step of the run before the cursor
      {"-", 10, 10},      // nothing at step 1
      {"-", 20, 20},      // steps 0 and 1 equal
  };
  for (const Case& c : cases) {
    TwoPorts rig(std::string("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}") + c.keys, c.from);
    EXPECT_FALSE(rig.RunEdit());
    EXPECT_EQ(rig.g.CursorTime, c.to) << c.keys << " from " << c.from;
  }
}

TEST(EditLoopTest, PortValueEntries) {
  struct Case {
    const char* keys;
    bool accepted;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"*{Enter}256{Enter}", false, 0},        {"*{Enter}-1{Enter}", false, 0},
      {"*{Enter}x{Enter}", false, 0},          {"*{Enter}{Enter}", false, 0},
      {"*{Enter}255{Enter}", true, 255},       {"*{Enter} 7{Enter}", true, 7},
      {"*{Down}{Enter}A5{Enter}", true, 0xA5}, {"*{Down}{Enter}{Enter}", false, 0},
      {"*{Down}{Enter}1FF{Enter}", false, 0},
  };
  for (const Case& c : cases) {
    TwoPorts rig(c.keys, 100);
    EXPECT_FALSE(rig.RunEdit());
    EXPECT_EQ(rig.g.GridChanged, c.accepted) << c.keys;
    EXPECT_EQ(GridValueAt(rig, 10), c.value) << c.keys;
    if (!c.accepted) {
      EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("Invalid Port Value")) << c.keys;
    }
    EXPECT_EQ(GridValueAt(rig, 11), 0) << c.keys;  // Local: the cursor step only
  }
  TwoPorts esc("*{Esc}", 100);
  EXPECT_FALSE(esc.RunEdit());
  EXPECT_EQ(esc.g.LastMessage, "Operation aborted ... ");
}

// 01 holds 0 from step 34 for 5 more steps (it is 1 from step 40).
TEST(EditLoopTest, ContinualPortValueRunsWhileThePortKeepsItsValue) {
  TwoPorts rig("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Ins}*{Enter}7{Enter}", 340);
  EXPECT_FALSE(rig.RunEdit());
  const auto valueOf01 = [&](int step) {
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) value |= rig.ctx.diagram.LevelGrid[step][8 + bit] << bit;
    return value;
  };
  for (int k = 34; k < 40; ++k) EXPECT_EQ(valueOf01(k), 7) << k;
  EXPECT_EQ(valueOf01(33), 0);
  EXPECT_EQ(valueOf01(40), 1);
  EXPECT_EQ(rig.g.CursorStep, 34);     // the cursor stays
  EXPECT_EQ(GridValueAt(rig, 34), 0);  // 00 is untouched
}

}  // namespace
}  // namespace tamrix
