// The data commands of the edit mode through the edit loop: remarks, the
// answers to "Update data ?", the port and max-time commands, and memory
// shortages.
#include <gtest/gtest.h>

#include <string>

#include "editor/edit_rig.h"

namespace tamrix {
namespace {

using testing::EditRig;
using testing::MessageField;
using testing::MessageShowing;
using testing::ShowsDialogTitle;
using testing::TwoPorts;

constexpr const char* Initial = "0 01 255 INIT | 0 00 255 INIT | 0 00 0 | 0 01 0";

TEST(EditRemarkTest, ARemarkSurvivesOnlyWhereItsPortChanges) {
  TwoPorts lost("{Enter}{CtrlY}LOST{Enter}q{Enter}", 50);
  EXPECT_EQ(lost.RunEdit(), Msg::Ok);
  EXPECT_EQ(lost.Events(), std::string(Initial) + " | 400 01 1 | 5000 00 128");

  TwoPorts kept("{Enter}{CtrlY}KEEP{Enter}{Up}q{Enter}", 50);
  EXPECT_EQ(kept.RunEdit(), Msg::Ok);
  EXPECT_EQ(kept.Events(),
            std::string(Initial) + " | 50 00 1 KEEP | 60 00 0 | 400 01 1 | 5000 00 128");

  // On the first step of the page the remark goes when the edit mode ends.
  TwoPorts first("{Enter}{CtrlY}FIRST{Enter}q{Enter}", 0);
  EXPECT_EQ(first.RunEdit(), Msg::Ok);
  EXPECT_EQ(first.Events(), std::string(Initial) + " | 400 01 1 | 5000 00 128");
}

TEST(EditRemarkTest, TheRemarkOfTheSelectedPortIsShownAndEdited) {
  TwoPorts rig("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Enter}{CtrlY}SEC{Enter}", 400);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(9), "Edit REM for port 01"));
  EXPECT_EQ(rig.ctx.diagram.RemarkGrid[40][1], "SEC");
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("SEC", 13));
}

// The 1 of port 01 at 400 has no remark: its slot holds the no-remark
// mark, which is no text to edit.
TEST(EditRemarkTest, WhereTheSlotHoldsTheNoRemarkMarkTheFieldStartsEmpty) {
  const std::string toPort01 = "{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}";
  TwoPorts typed(toPort01 + "{Enter}hi{Enter}", 400);
  ASSERT_EQ(typed.ctx.diagram.RemarkGrid[40][1], NoRemarkMark);
  EXPECT_FALSE(typed.RunEdit());
  EXPECT_EQ(typed.ctx.diagram.RemarkGrid[40][1], "hi");

  // Nothing typed: the step stays without remark.
  TwoPorts empty(toPort01 + "{Enter}{Enter}", 400);
  EXPECT_FALSE(empty.RunEdit());
  EXPECT_EQ(empty.ctx.diagram.RemarkGrid[40][1], NoRemarkMark);
  EXPECT_TRUE(empty.g.GridChanged);
}

TEST(EditRemarkTest, TheInitRemarkAtTimeZeroIsNotEdited) {
  EditRig rig("{Enter}");
  rig.Port("00");
  rig.Show(0, 1000);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.Reads(), 2u);  // no dialog read a key
  EXPECT_TRUE(rig.g.GridChanged);
}

TEST(UpdateDataTest, NoLeavesTheStoreAsItWas) {
  TwoPorts rig("{Up}{Up}*{Enter}9{Enter}q{Down}{Enter}", 50);
  const std::string before = rig.Events();
  EXPECT_EQ(rig.RunEdit(), Msg::Ok);
  EXPECT_EQ(rig.Events(), before);
  EXPECT_FALSE(rig.g.Modified);
}

TEST(UpdateDataTest, AfterYesOnlyTheChangedStepsOfAPortAreWritten) {
  // Page 1 of 00 and 01; a third port 02 is after the pair.
  TwoPorts rig("{Up}{CtrlPgDn}{Enter}", 2600);
  rig.Port("02");
  rig.ctx.store.FirstPort();
  EXPECT_FALSE(rig.RunEdit());
  // The commit of the port change, before the edit mode compacts: the pulse
  // of 00 and nothing at the page start or of the unchanged 01.
  EXPECT_EQ(rig.Events(), "0 02 255 INIT | " + std::string(Initial) +
                              " | 400 01 1 | 2600 00 1 | 2610 00 0 | 5000 00 128");
  EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, "01");
  EXPECT_FALSE(rig.g.GridChanged);
}

TEST(UpdateDataTest, ACommitThatDoesNotFitChangesNothing) {
  // The two new events of the pulse do not fit in 10060 bytes.
  TwoPorts rig("{Up}{CtrlPgDn}{Enter}q{Enter}", 50);
  ASSERT_TRUE(rig.LeaveFree(10060));
  const std::string before = rig.Events();
  EXPECT_EQ(rig.RunEdit(), Msg::NoMemoryData);
  EXPECT_EQ(rig.Events(), before);
  EXPECT_FALSE(rig.g.Modified);
  EXPECT_FALSE(rig.g.OutOfMemory);
  // The port change waited for the commit: the question came twice.
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(2), "Update data ?"));
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(4), "Update data ?"));
  EXPECT_EQ(MessageField(rig.Shot(3)), MessageShowing("Not enough memory for additional data"));
  EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, "00");
}

TEST(AddPortsTest, EachChoiceAddsAPortAndTheMenuComesBack) {
  EditRig rig("a{Down}{Enter}{Enter}{Esc}");
  rig.Port("00");
  rig.Show(0, 1000);
  EXPECT_FALSE(rig.RunEdit());
  ASSERT_EQ(rig.ctx.store.PortCount(), 3);
  EXPECT_EQ(rig.ctx.store.PortAt(1).Name, "02");
  EXPECT_EQ(rig.ctx.store.PortAt(2).Name, "01");
  EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, "00");
  EXPECT_EQ(rig.ctx.store.PortAfterCurrent()->Name, "02");
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(1), "Select port to add:"));
  EXPECT_FALSE(rig.g.Modified);
}

TEST(AddPortsTest, NothingToAddAndPortsBehindThePair) {
  EditRig all("a");
  for (const char* name : {"00", "01", "02", "03"}) all.Port(name);
  all.Show(0, 1000);
  EXPECT_FALSE(all.RunEdit());
  EXPECT_EQ(all.ctx.store.PortCount(), 4);
  EXPECT_EQ(all.Reads(), 2u);  // no menu

  EditRig behind("a{Enter}{Esc}");
  behind.Port("00");
  behind.Port("03");
  behind.Show(0, 1000);
  EXPECT_FALSE(behind.RunEdit());
  EXPECT_EQ(behind.ctx.store.PortCount(), 3);
  EXPECT_EQ(behind.ctx.store.CurrentPort()->Name, "00");
  ASSERT_NE(behind.ctx.store.PortAfterCurrent(), nullptr);
  EXPECT_EQ(behind.ctx.store.PortAfterCurrent()->Name, "03");
}

TEST(AddPortsTest, NoMemoryForAPortGives135) {
  EditRig rig("a{Enter}");
  rig.Port("00");
  rig.Show(0, 1000);
  ASSERT_TRUE(rig.heap.Allocate(rig.heap.LargestFreeBlock() - 10050));
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.ctx.store.PortCount(), 1);
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("Not enough memory for additional port"));
  EXPECT_FALSE(rig.g.OutOfMemory);
}

TEST(DeletePortsTest, DeletingTheCurrentPortMakesTheFirstCurrent) {
  TwoPorts rig("d{Enter}{Esc}q", 50);
  EXPECT_EQ(rig.RunEdit(), Msg::Ok);
  EXPECT_EQ(rig.ctx.store.PortCount(), 1);
  EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, "01");
  EXPECT_EQ(rig.Events(), "0 01 255 INIT | 0 01 0 | 400 01 1");
  EXPECT_TRUE(ShowsDialogTitle(rig.Shot(1), "Select port to delete:"));
  EXPECT_TRUE(rig.g.Modified);
}

TEST(DeletePortsTest, DeletingTheLastPortEmptiesTheData) {
  EditRig rig("d{Enter}");
  rig.Port("00");
  rig.Event("00", 300, 1);
  rig.Show(200, 1000);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.ctx.store.PortCount(), 0);
  EXPECT_EQ(rig.ctx.store.EventCount(), 0);
  EXPECT_EQ(rig.g.MaxTime, 0);
  EXPECT_EQ(rig.g.CursorTime, 0);
  EXPECT_EQ(rig.g.EditRow, 16);
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("Nothing to view - no data"));
}

TEST(SetMaxTimeTest, EntriesOutOfRangeAreRefused) {
  for (const char* entry : {"99000001", "12a", "-5"}) {
    TwoPorts rig(std::string("m") + entry + "{Enter}", 50);
    EXPECT_FALSE(rig.RunEdit());
    EXPECT_EQ(rig.g.MaxTime, 5000) << entry;
    EXPECT_EQ(MessageField(rig.Screen()), MessageShowing("Invalid Max time - max. 99 000 000 us"))
        << entry;
  }
  TwoPorts top("m99000000{Enter}", 50);
  EXPECT_FALSE(top.RunEdit());
  EXPECT_EQ(top.g.MaxTime, 99000000);
  EXPECT_EQ(top.Events(),
            std::string(Initial) + " | 400 01 1 | 5000 00 128 | 99000000 00 128 END OF DATA");
}

TEST(SetMaxTimeTest, ShorteningAsksAndCutsEveryPort) {
  TwoPorts no("m300{Enter}{Down}{Enter}", 50);
  const std::string before = no.Events();
  EXPECT_FALSE(no.RunEdit());
  EXPECT_TRUE(ShowsDialogTitle(no.Shot(5), "Are You sure to delete data?"));
  EXPECT_EQ(no.Events(), before);
  EXPECT_EQ(no.g.MaxTime, 5000);

  // From page 1 the cursor goes to the new max time on page 0.
  TwoPorts yes("m300{Enter}{Enter}", 3000);
  EXPECT_FALSE(yes.RunEdit());
  EXPECT_EQ(yes.Events(), std::string(Initial) + " | 300 00 0 END OF DATA");
  EXPECT_EQ(yes.g.MaxTime, 300);
  EXPECT_EQ(yes.g.CursorTime, 300);
  EXPECT_EQ(yes.g.PageNumber, 0);
}

TEST(SetMaxTimeTest, TheSameValueReplacesTheEndOfDataAndCountsAsAChange) {
  TwoPorts rig("m5000{Enter}m5000{Enter}", 50);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.Events(),
            std::string(Initial) + " | 400 01 1 | 5000 00 128 | 5000 00 128 END OF DATA");
  // Leaving compacts the repeated value away; the change of the max time
  // makes the data modified.
  TwoPorts leaves("m5000{Enter}q", 50);
  EXPECT_EQ(leaves.RunEdit(), Msg::Ok);
  EXPECT_EQ(leaves.g.MaxTime, 5000);
  EXPECT_TRUE(leaves.g.Modified);
}

TEST(EditLoopEmptyStoreTest, KeysThatNeedAPortDoNothingAndAAddsOne) {
  EditRig rig("{Right}{Up}+{PgDn}m*a{Enter}{Esc}");
  rig.Show(0);
  EXPECT_FALSE(rig.RunEdit());
  EXPECT_EQ(rig.ctx.store.PortCount(), 1);
  EXPECT_EQ(rig.ctx.store.CurrentPort()->Name, "00");
  EXPECT_EQ(rig.g.CursorTime, 0);
  EXPECT_EQ(rig.g.EditRow, 0);

  EditRig quits("q");
  quits.Show(0);
  EXPECT_EQ(quits.RunEdit(), Msg::Ok);
}

}  // namespace
}  // namespace tamrix
