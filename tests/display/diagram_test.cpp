/*
 * Checks what RefreshDiagram leaves in the global state, the sampled tables and the pixels of the
 * screen. The fixture draws the frame and the background once; a test then fills the store, picks
 * a clock and calls Refresh, which sets the cursor time and passes on whether to force a new
 * sampling. Helpers read single pixels or compare text at fixed places, so most expectations
 * follow from the layout: step s stands at x = 90 + 2s and the trace rows are 14 pixels apart. The
 * tests cover page and cursor arithmetic, levels, remarks, interrupt marks and the cases in which
 * little or nothing may be redrawn.
 */
#include "display/diagram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/screen_frame.h"
#include "display/status_fields.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::Append;
using testing::ColoursIn;
using testing::CountColour;
using testing::ShowsText;
using testing::TestRig;

constexpr int White = 15;
// Combined with the pixel below by XOR, so the expected colour of the line depends on what it
// crosses.
constexpr int CursorColour = 10;
// These three are values for ClockIndex, not times: index 4 selects the 10 us clock.
constexpr int Clock1us = 1;
constexpr int Clock10us = 4;
constexpr int Clock50us = 6;

class DiagramTest : public ::testing::Test {
 protected:
  DiagramTest() {
    DrawScreenFrame(tc.ctx);
    DrawDiagramBackground(tc.ctx);
  }

  // Without force a move within the page keeps the sampled data, while a change of page, clock or
  // port still redraws it.
  MessageCode Refresh(std::int32_t cursorTime, bool force = true) {
    tc.ctx.g.CursorTime = cursorTime;
    return RefreshDiagram(tc.ctx, force);
  }

  // The level a trace row shows at a step on the screen: 1 high, 0 low,
  // -1 no trace. Odd columns hold neither edges nor the cursor line.
  int Level(int row, int step, int colour = White) const {
    const int x = 91 + 2 * step;
    if (tc.screen.GetPixel(x, 14 * row + 20) == colour) return 1;
    if (tc.screen.GetPixel(x, 14 * row + 27) == colour) return 0;
    return -1;
  }

  // The colour of the cursor line at a step, where it crosses empty diagram.
  int CursorPixel(int step) const { return tc.screen.GetPixel(90 + 2 * step, 28); }
  int diagram() const { return tc.ctx.g.Colours.DiagramColour; }

  bool FieldShows(int x, int y, int right, const std::string& text, int colour) const {
    return ShowsText(tc.screen, x, y, right, text, colour, 0);
  }
  bool PageShows(const std::string& text) const {
    return FieldShows(496, 276, 576, text, tc.ctx.g.Colours.ValueColour);
  }
  bool AbsShows(const std::string& text) const {
    return FieldShows(40, 288, 152, text, tc.ctx.g.Colours.MarkColour);
  }
  bool PositionShows(const std::string& text) const {
    return FieldShows(88, 312, 112, text, White);
  }
  bool FirstDecShows(const std::string& text) const {
    return FieldShows(208, 312, 232, text, tc.ctx.g.Colours.ValueColour);
  }

  TestRig tc;
};

// The time is rounded down to the grid and the step up: 123 with a 50 us clock gives CursorTime
// 100 but step 3, the grid point at 150.
TEST_F(DiagramTest, CursorBetweenGridPointsStandsOnTheLaterOne) {
  tc.ctx.store.AddPort("00");
  tc.ctx.g.ClockIndex = Clock50us;
  EXPECT_EQ(Refresh(123), Msg::Ok);
  EXPECT_EQ(tc.ctx.g.PageNumber, 0);
  EXPECT_EQ(tc.ctx.g.CursorStep, 3);
  EXPECT_EQ(tc.ctx.g.CursorTime, 100);
  EXPECT_TRUE(AbsShows("100 us"));
  EXPECT_TRUE(PositionShows("3"));
  EXPECT_EQ(CursorPixel(3), diagram() ^ CursorColour);
  EXPECT_EQ(CursorPixel(2), diagram());
  EXPECT_EQ(CursorPixel(4), diagram());
}

TEST_F(DiagramTest, OneMicrosecondClockPageBoundary) {
  tc.ctx.store.AddPort("00");
  tc.ctx.g.ClockIndex = Clock1us;
  Refresh(249);
  EXPECT_EQ(tc.ctx.g.PageNumber, 0);
  EXPECT_EQ(tc.ctx.g.CursorStep, 249);
  EXPECT_TRUE(PageShows("0"));
  EXPECT_TRUE(PositionShows("249"));
  EXPECT_EQ(CursorPixel(249), diagram() ^ CursorColour);

  // Not forced: the change from page 0 to page 1 must be enough to redraw.
  Refresh(250, false);
  EXPECT_EQ(tc.ctx.g.PageNumber, 1);
  EXPECT_EQ(tc.ctx.g.CursorStep, 0);
  EXPECT_EQ(tc.ctx.g.CursorTime, 250);
  EXPECT_TRUE(PageShows("1"));
  EXPECT_TRUE(PositionShows("0"));
  // The cursor line lies over the left margin line, the old one is gone.
  EXPECT_EQ(CursorPixel(0), tc.ctx.g.Colours.MarkColour ^ CursorColour);
  EXPECT_EQ(CursorPixel(249), diagram());
}

TEST_F(DiagramTest, TimeBeforeZeroStandsAtTheFirstStep) {
  tc.ctx.store.AddPort("00");
  EXPECT_EQ(Refresh(-7), Msg::Ok);
  EXPECT_EQ(tc.ctx.g.PageNumber, 0);
  EXPECT_EQ(tc.ctx.g.CursorStep, 0);
  EXPECT_EQ(tc.ctx.g.CursorTime, 0);
  EXPECT_TRUE(AbsShows("0 us"));
}

class WrapTest : public DiagramTest {
 protected:
  WrapTest() {
    // 255 up to the last step of page 0 (12450 us), 0 from step 0 of page 1.
    Append(tc.ctx.store, "00", 12460, 0);
    tc.ctx.store.FirstPort();
    tc.ctx.g.ClockIndex = Clock50us;
  }
};

// 12490 rounds down to 12450 but up to 12500, which would be step 250. A page ends at step 249, so
// the cursor goes to step 0 of page 1 while the time field still reads 12 450.
TEST_F(WrapTest, CursorAfterTheLastStepWrapsToTheNextPage) {
  Refresh(12490);
  EXPECT_EQ(tc.ctx.g.PageNumber, 1);
  EXPECT_EQ(tc.ctx.g.CursorStep, 0);
  EXPECT_EQ(tc.ctx.g.CursorTime, 12450);
  EXPECT_TRUE(PageShows("1"));
  EXPECT_TRUE(AbsShows("12 450 us"));
  EXPECT_TRUE(PositionShows("0"));
  EXPECT_EQ(Level(0, 0), 0);
  EXPECT_TRUE(FirstDecShows("0"));
}

TEST_F(WrapTest, WrapWithoutForceDrawsThePageTheCursorWentTo) {
  Refresh(0);
  // Page 0 is still high at its last step, so the low level found there after the wrap can only
  // come from page 1.
  EXPECT_EQ(Level(0, 249), 1);
  Refresh(12490, false);
  EXPECT_TRUE(PageShows("1"));
  EXPECT_EQ(Level(0, 0), 0);
  EXPECT_EQ(Level(0, 249), 0);
  EXPECT_TRUE(FirstDecShows("0"));
}

// The stored 12450 lies exactly on the grid, so nothing is rounded up this time and the same
// context goes back to step 249 of page 0. The event at 12460 is later than that, hence the value
// 255.
TEST_F(WrapTest, RefreshAfterTheWrapShowsPageZeroAgain) {
  Refresh(12490);
  // CursorTime now is the last grid point of page 0.
  EXPECT_EQ(RefreshDiagram(tc.ctx, false), Msg::Ok);
  EXPECT_EQ(tc.ctx.g.PageNumber, 0);
  EXPECT_EQ(tc.ctx.g.CursorStep, 249);
  EXPECT_TRUE(PageShows("0"));
  EXPECT_EQ(Level(0, 249), 1);
  EXPECT_TRUE(FirstDecShows("255"));
}

TEST_F(DiagramTest, ChangeAtAGridPointShowsThereOneMicrosecondLaterAtTheNextStep) {
  Append(tc.ctx.store, "00", 50, 0);  // T(5)
  Append(tc.ctx.store, "01", 51, 0);  // T(5) + 1
  tc.ctx.store.FirstPort();
  tc.ctx.g.ClockIndex = Clock10us;
  Refresh(0);
  // Rows 0 to 7 are the bits of the first port, rows 8 to 15 those of the second. A step shows the
  // events up to its own time, so 50 counts at step 5 and 51 not before step 6.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(Level(row, 4), 1) << row;
    EXPECT_EQ(Level(row, 5), 0) << row;
    EXPECT_EQ(Level(row + 8, 5), 1) << row;
    EXPECT_EQ(Level(row + 8, 6), 0) << row;
  }
  // The falling edge of row 0 is the vertical at x = 100.
  for (int y = 20; y <= 27; ++y) EXPECT_EQ(tc.screen.GetPixel(100, y), White) << y;
  // The last step, 249, covers x = 589 and 590; the trace must not run on beyond it.
  EXPECT_EQ(tc.screen.GetPixel(589, 27), White);
  EXPECT_EQ(tc.screen.GetPixel(590, 27), White);
  EXPECT_EQ(tc.screen.GetPixel(591, 27), diagram());
}

TEST_F(DiagramTest, TwoEventsInOneStepOnlyTheLaterCounts) {
  Append(tc.ctx.store, "00", 71, 3, "FIRST");
  Append(tc.ctx.store, "00", 75, 1, "SECOND");
  tc.ctx.store.FirstPort();
  tc.ctx.g.ClockIndex = Clock10us;
  Refresh(80);
  // Both events fall into (70, 80], so they belong to step 8. Bit 1 is set in 255 and in 3 but not
  // in 1: high at step 7 and low at step 8 means that the second value won.
  EXPECT_EQ(Level(1, 7), 1);
  EXPECT_EQ(Level(1, 8), 0);
  EXPECT_EQ(Level(0, 8), 1);
  EXPECT_TRUE(tc.ctx.g.RemarkShown);
  EXPECT_TRUE(FieldShows(80, 264, 632, "SECOND", tc.ctx.g.Colours.RemarkColour));
  EXPECT_TRUE(FirstDecShows("1"));
  // Neither remark may go to the step before the two events.
  EXPECT_EQ(tc.ctx.diagram.RemarkGrid[7][0], "");
}

TEST_F(DiagramTest, PageAfterTheLastEventIsFlatWithoutRemarks) {
  Append(tc.ctx.store, "00", 30, 0x0F, "LAST");
  Append(tc.ctx.store, "01", 40, 0xA5, "ALSO");
  tc.ctx.store.FirstPort();
  tc.ctx.g.ClockIndex = Clock10us;
  // Remarks use the same line as messages, so the text can survive the cursor moves below only if
  // no step of the page brings up a remark.
  ShowMessage(tc.ctx, "O.K.");
  Refresh(5000);  // page 2
  for (int row = 0; row < 16; ++row) {
    // The values come from before the page, lowest bit in the top row of each group: 0x0F sets
    // rows 0 to 3, and 0xA5 sets rows 8, 10, 13 and 15.
    const int expected = row < 8 ? (0x0F >> row) & 1 : (0xA5 >> (row - 8)) & 1;
    for (int step = 0; step < StepsPerPage; ++step)
      ASSERT_EQ(Level(row, step), expected) << row << "," << step;
  }
  for (int step = 0; step < StepsPerPage; ++step) {
    Refresh(5000 + 10 * step, false);
    ASSERT_FALSE(tc.ctx.g.RemarkShown) << step;
  }
  EXPECT_TRUE(FieldShows(80, 264, 632, "O.K.", tc.ctx.g.Colours.MessageColour));
}

TEST_F(DiagramTest, InterruptMarksOnTheirStepsAndNotAfterTheLast) {
  tc.ctx.store.AddPort("00");
  for (std::int32_t t : {10, 25, 38, 41, 45}) tc.ctx.store.AddMark(t);
  tc.ctx.g.ClockIndex = Clock10us;
  const int mark = tc.ctx.g.Colours.MarkColour;
  Refresh(0);
  struct Step {
    int step;
    bool marked;
  };
  // 10 at step 1; 25 in (20, 30] at step 3, which takes 38 (before 40) with
  // it; 41 at step 5 with 45.
  Refresh(100, false);  // the cursor line away from the marks
  for (const Step& s : {Step{1, true}, Step{2, false}, Step{3, true}, Step{4, false}, Step{5, true},
                        Step{6, false}}) {
    const int x = 90 + 2 * s.step;
    // A mark fills both columns of its step over the 11 rows from 244 to 254, which makes 22
    // pixels.
    EXPECT_EQ(CountColour(tc.screen, x, 244, x + 1, 254, mark), s.marked ? 22 : 0) << s.step;
  }
  EXPECT_EQ(CountColour(tc.screen, 92, 240, 589, 243, mark), 0);
  // All five marks lie before this page, so none may be carried over to it.
  Refresh(2500);  // page 1
  EXPECT_EQ(CountColour(tc.screen, 92, 240, 589, 256, mark), 0);
}

TEST_F(DiagramTest, InterruptsWithoutPortsAreStillDrawn) {
  tc.ctx.store.AddMark(20);
  tc.ctx.g.ClockIndex = Clock10us;
  UpdatePortFields(tc.ctx, 1, 2);  // no port: leaves the columns blank
  EXPECT_EQ(Refresh(0), Msg::Ok);
  // With the 10 us clock the mark at 20 belongs to step 2, which is x = 94 and 95.
  EXPECT_EQ(CountColour(tc.screen, 94, 244, 95, 254, tc.ctx.g.Colours.MarkColour), 22);
  EXPECT_TRUE(PageShows("0"));
  EXPECT_EQ(ColoursIn(tc.screen, 208, 287, 408, 343).count(tc.ctx.g.Colours.ValueColour), 0u);
}

TEST_F(DiagramTest, SinglePortLeavesTheSecondGroupWithoutNamesAndTraces) {
  tc.ctx.store.AddPort("03");
  Refresh(0);
  const int diag = diagram();
  EXPECT_TRUE(ShowsText(tc.screen, 18, 21, 49, "RxD", White, diag));
  EXPECT_TRUE(ShowsText(tc.screen, 18, 21 + 14 * 6, 49, "WR\\", White, diag));
  // The second group keeps its bit labels, but the name column is plain background and no row has
  // a trace.
  for (int row = 8; row < 16; ++row) {
    const int y = 21 + 14 * row;
    EXPECT_EQ(ColoursIn(tc.screen, 18, y, 49, y + 7), std::set<int>{diag}) << row;
    const std::string label{static_cast<char>('0' + row - 8), ':'};
    EXPECT_TRUE(ShowsText(tc.screen, 74, y, 89, label, White, diag)) << row;
    for (int step = 0; step < StepsPerPage; step += 7) ASSERT_EQ(Level(row, step), -1);
  }
  // The port has only its INIT event, whose value 255 sets all eight rows high.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(Level(row, 100), 1);
}

TEST_F(DiagramTest, PortsWithoutEventsAndInterruptsHaveNothingToView) {
  tc.ctx.store.AddPort("00");
  tc.ctx.store.FirstEvent();
  // The INIT event was the only one; without it the port is still listed but there is no current
  // event.
  tc.ctx.store.DeleteEvent();
  ASSERT_EQ(tc.ctx.store.CurrentEvent(), NoEvent);
  tc.ctx.g.CursorTime = 300;
  UpdateCursorFields(tc.ctx);
  // A stray pixel inside the diagram: if it is still there after the refresh, the diagram was not
  // redrawn.
  tc.screen.PutPixel(300, 100, 9);
  EXPECT_EQ(Refresh(300), Msg::NoData);
  EXPECT_EQ(tc.screen.GetPixel(300, 100), 9);
  EXPECT_EQ(ColoursIn(tc.screen, 40, 287, 152, 295), std::set<int>{0});
  EXPECT_EQ(ColoursIn(tc.screen, 496, 275, 576, 283), std::set<int>{0});
}

TEST_F(DiagramTest, EditModeColoursTheSelectedRow) {
  tc.ctx.store.AddPort("00");
  tc.ctx.store.AddPort("01");
  tc.ctx.store.FirstPort();
  tc.ctx.g.EditMode = true;
  const ColourScheme& c = tc.ctx.g.Colours;
  // Rows 3 and 12 lie in the first and the second group. 16 is below the last trace, so no row may
  // take the alert colour.
  for (int editRow : {3, 12, 16}) {
    tc.ctx.g.EditRow = static_cast<std::uint8_t>(editRow);
    Refresh(0);
    for (int row = 0; row < 16; ++row) {
      const int colour = row == editRow ? c.AlertColour : c.GridColour;
      EXPECT_EQ(Level(row, 50, colour), 1) << editRow << "," << row;
    }
  }
}

TEST_F(DiagramTest, CursorMoveWithinThePageOnlyMovesTheLine) {
  Append(tc.ctx.store, "00", 40, 0x55, "A");
  Append(tc.ctx.store, "01", 60, 0x0F, "B");
  tc.ctx.store.FirstPort();
  tc.ctx.g.ClockIndex = Clock10us;
  Refresh(50);
  std::vector<int> before;
  for (int y = 16; y <= 260; ++y)
    for (int x = 0; x < 640; ++x) before.push_back(tc.screen.GetPixel(x, y));

  // A change of the data is not seen until the page is sampled again.
  tc.ctx.store.SetEventValue(tc.ctx.store.EventCount() - 1, 0xF0);
  Refresh(90, false);
  std::size_t i = 0;
  for (int y = 16; y <= 260; ++y) {
    for (int x = 0; x < 640; ++x, ++i) {
      // The columns of the old and the new cursor, 90 + 2 * 5 and 90 + 2 * 9. Everywhere else the
      // picture must be the same pixel by pixel.
      if (x == 100 || x == 108) continue;
      ASSERT_EQ(tc.screen.GetPixel(x, y), before[i]) << x << "," << y;
    }
  }
  EXPECT_EQ(CursorPixel(5), diagram());
  EXPECT_EQ(CursorPixel(9), diagram() ^ CursorColour);
  EXPECT_TRUE(PositionShows("9"));
  // Still 15, which is 0x0F: the value field follows the sampled page, not the store.
  EXPECT_TRUE(FieldShows(336, 312, 360, "15", tc.ctx.g.Colours.ValueColour));

  // The forced refresh samples again and finds 0xF0, which is 240: bit 0 in row 8 is now low and
  // bit 4 in row 12 high.
  Refresh(90, true);
  EXPECT_TRUE(FieldShows(336, 312, 360, "240", tc.ctx.g.Colours.ValueColour));
  EXPECT_EQ(Level(8, 9), 0);
  EXPECT_EQ(Level(12, 9), 1);
}

TEST_F(DiagramTest, ClockOrPortChangeRedrawsThePage) {
  Append(tc.ctx.store, "00", 40, 0x00);
  Append(tc.ctx.store, "01", 10, 0x00);
  Append(tc.ctx.store, "02", 20, 0x00);
  tc.ctx.store.FirstPort();
  tc.ctx.g.ClockIndex = Clock10us;
  Refresh(0);
  EXPECT_EQ(Level(0, 3), 1);
  EXPECT_EQ(Level(0, 4), 0);

  tc.ctx.g.ClockIndex = Clock1us;
  Refresh(0, false);
  // The event at 40 moves from step 4 to step 40, as the clock is now ten times finer.
  EXPECT_EQ(Level(0, 39), 1);
  EXPECT_EQ(Level(0, 40), 0);

  tc.ctx.store.NextPort();  // 01 and 02 on display
  Refresh(0, false);
  // The first group now shows 01, which falls at 10, and the second shows 02, which falls at 20;
  // with the 1 us clock these are also the steps.
  EXPECT_EQ(Level(0, 9), 1);
  EXPECT_EQ(Level(0, 10), 0);
  EXPECT_EQ(Level(8, 19), 1);
  EXPECT_EQ(Level(8, 20), 0);
  EXPECT_TRUE(FieldShows(248, 288, 280, "01", tc.ctx.g.Colours.ValueColour));
}

TEST_F(DiagramTest, EraseTraceBlanksOnlyItsBand) {
  tc.ctx.store.AddPort("00");
  Refresh(500);
  EraseTrace(tc.ctx, 2);
  // The band of row 2 runs from its high line at y = 48 to its low line at y = 55. The margin line
  // at x = 90 and the neighbouring rows must survive.
  EXPECT_EQ(ColoursIn(tc.screen, 91, 48, 590, 55), std::set<int>{diagram()});
  EXPECT_EQ(Level(1, 100), 1);
  EXPECT_EQ(Level(3, 100), 1);
  EXPECT_EQ(tc.screen.GetPixel(90, 50), tc.ctx.g.Colours.MarkColour);
  // Brings the row back without another refresh, so erasing must leave the sampled levels alone.
  DrawTrace(tc.ctx, 2);
  EXPECT_EQ(Level(2, 100), 1);
}

TEST_F(DiagramTest, BackgroundGridTicksAndMargin) {
  const ColourScheme& c = tc.ctx.g.Colours;
  // Dotted grid: every other pixel of y = 30 from x = 10 to 629.
  EXPECT_EQ(CountColour(tc.screen, 10, 30, 89, 30, c.GridColour), 40);
  // 38 pixels from 592 to 629, every other one set. At 630 the next dot would follow, so the
  // background there shows where the grid ends.
  EXPECT_EQ(CountColour(tc.screen, 592, 30, 629, 30, c.GridColour), 19);
  EXPECT_EQ(tc.screen.GetPixel(630, 30), c.DiagramColour);
  // A tick on every row, every ten steps.
  for (int j = 1; j <= 17; ++j) {
    // x = 110 is step 10 and x = 590 is step 250, the right end. A tick is a single pixel just
    // above the grid line, so the one above it is still background.
    EXPECT_EQ(tc.screen.GetPixel(110, 16 + 14 * j - 1), c.GridColour) << j;
    EXPECT_EQ(tc.screen.GetPixel(590, 16 + 14 * j - 1), c.GridColour) << j;
    EXPECT_EQ(tc.screen.GetPixel(110, 16 + 14 * j - 2), c.DiagramColour) << j;
  }
  EXPECT_EQ(ColoursIn(tc.screen, 90, 19, 90, 257), std::set<int>{c.MarkColour});
  EXPECT_TRUE(ShowsText(tc.screen, 10, 245, 89, "Interrupt:", White, c.DiagramColour));
  EXPECT_TRUE(ShowsText(tc.screen, 74, 21, 89, "0:", White, c.DiagramColour));
  EXPECT_TRUE(ShowsText(tc.screen, 74, 21 + 14 * 15, 89, "7:", White, c.DiagramColour));
  EXPECT_TRUE(ShowsText(tc.screen, 264, 276, 360, "50", c.AlertColour, 0));
}

}  // namespace
}  // namespace tamrix
