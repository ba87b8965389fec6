/*
 * Checks how the cursor time changes when the user moves by periods, to page margins, to data
 * edges or to data changes, and when the clock or the page is stepped. Most tests put the clock
 * index, data end and cursor time straight into the globals of a fresh rig, make the call and
 * compare the new cursor time. No diagram refresh runs between setup and call, so a page number
 * that matters is set by hand too. The numbers rest on a page of 250 steps: at 50 us a page spans
 * 12500 us and its last step is 12450 us after its start.
 */
#include "display/cursor_moves.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::ClockField;
using testing::ClockShowing;
using testing::TestRig;

// Indexes into the clock table, not periods. The periods run 1, 2, 5, 10 and so on, so index 5 is
// 20 us, 8 is 200 us and 9 is 500 us.
constexpr std::uint8_t Clock1us = 1;
constexpr std::uint8_t Clock10us = 4;
constexpr std::uint8_t Clock50us = 6;
constexpr std::uint8_t Clock100us = 7;
constexpr std::uint8_t Clock5s = 21;

// One move from a given state. The page must be the one that holds the start time at that clock,
// since nothing derives it here: 25300 at 50 us is page 2, because 25300 / 12500 rounds down to 2.
struct MoveCase {
  const char* name;
  std::uint8_t clockIndex;
  std::int32_t maxTime;
  std::int32_t page;
  std::int32_t from;
  bool editMode;
  bool forward;
  CursorMove move;
  std::int32_t to;
};

// The table pins two sets of limits. In view mode the cursor may cross pages and stops at 0 or at
// the first step not below the data end, so 1234 at 100 us allows 1300. In edit mode it stays on
// its page, 12500 to 24950 for page 1 at 50 us, and moves to a data edge are ignored.
class MoveCursorCases : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCursorCases, EndsWhereExpected) {
  const MoveCase c = GetParam();
  TestRig rig("", {.startScreen = true});
  // The port brings an INIT event at time 0 with it. Without an event in the store MoveCursor
  // leaves the cursor alone, and the cases that expect a move would fail.
  rig.Port("00");
  rig.g.MaxTime = c.maxTime;
  rig.g.ClockIndex = c.clockIndex;
  rig.g.PageNumber = c.page;
  rig.g.CursorTime = c.from;
  rig.g.EditMode = c.editMode;

  MoveCursor(rig.ctx, c.forward, c.move);

  EXPECT_EQ(rig.g.CursorTime, c.to) << c.name;
}

// Page 0 at 50 us ends at 12450 (step 249); page 1 starts at 12500.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveCursorCases,
    ::testing::Values(
        MoveCase{"left at 0", Clock50us, 8000, 0, 0, false, false, Periods(1), 0},
        MoveCase{"shift-tab at 0", Clock50us, 8000, 0, 0, false, false, Periods(10), 0},
        MoveCase{"home on page 0", Clock50us, 8000, 0, 0, false, false, ToPageMargin, 0},
        MoveCase{"right", Clock50us, 8000, 0, 100, false, true, Periods(1), 150},
        MoveCase{"left", Clock50us, 8000, 0, 100, false, false, Periods(1), 50},
        MoveCase{"right past max", Clock100us, 1234, 0, 1200, false, true, Periods(1), 1300},
        MoveCase{"tab stops past max", Clock100us, 1234, 0, 1100, false, true, Periods(10), 1300},
        MoveCase{"right at max", Clock100us, 1234, 0, 1300, false, true, Periods(1), 1300},
        MoveCase{"shift-tab stops at 0", Clock50us, 8000, 0, 300, false, false, Periods(10), 0},
        MoveCase{"end before max", Clock50us, 8000, 0, 0, false, true, ToPageMargin, 8000},
        MoveCase{"end at page end", Clock50us, 20000, 0, 0, false, true, ToPageMargin, 12450},
        MoveCase{"home on page 2", Clock50us, 99000, 2, 25300, false, false, ToPageMargin, 25000},
        MoveCase{"end on page 2", Clock50us, 99000, 2, 25300, false, true, ToPageMargin, 37450},
        MoveCase{"ctrl-end", Clock50us, 81234, 0, 100, false, true, ToDataEdge, 81234},
        MoveCase{"ctrl-home", Clock50us, 81234, 3, 40000, false, false, ToDataEdge, 0},
        MoveCase{"view steps cross the page", Clock50us, 99000, 0, 12450, false, true, Periods(1),
                 12500},
        MoveCase{"view steps back over the page", Clock50us, 99000, 1, 12500, false, false,
                 Periods(1), 12450},
        MoveCase{"ctrl-end in edit mode", Clock50us, 81234, 0, 100, true, true, ToDataEdge, 100},
        MoveCase{"ctrl-home in edit mode", Clock50us, 81234, 0, 100, true, false, ToDataEdge, 100},
        MoveCase{"edit right at page end", Clock50us, 99000, 0, 12450, true, true, Periods(1),
                 12450},
        MoveCase{"edit tab stops at page end", Clock50us, 99000, 0, 12300, true, true, Periods(10),
                 12450},
        MoveCase{"edit left at page start", Clock50us, 99000, 1, 12500, true, false, Periods(1),
                 12500},
        MoveCase{"edit shift-tab stops at page start", Clock50us, 99000, 1, 12700, true, false,
                 Periods(10), 12500},
        MoveCase{"edit end", Clock50us, 99000, 1, 12700, true, true, ToPageMargin, 24950},
        MoveCase{"edit right below max", Clock50us, 99000, 1, 12700, true, true, Periods(3), 12850},
        MoveCase{"between steps never below 0", Clock50us, 8000, 0, 30, false, false, Periods(1),
                 0}));

// The cursor starts at 1000 of 5000, with room on both sides, so it is the empty store and not a
// limit that holds it in place.
TEST(MoveCursorTest, NothingMovesWithoutEvents) {
  for (CursorMove move : {ToDataEdge, Periods(1), Periods(10), ToDataChange, ToPageMargin}) {
    for (bool forward : {false, true}) {
      TestRig rig("", {.startScreen = true});
      rig.g.MaxTime = 5000;
      rig.g.CursorTime = 1000;
      MoveCursor(rig.ctx, forward, move);
      EXPECT_EQ(rig.g.CursorTime, 1000) << static_cast<int>(move.kind) << move.periods << forward;
    }
  }
}

// Ports 00 and 01 on display, 02 not; clock 10 us.
struct DataChangeRig : TestRig {
  // Each port adds its INIT event at time 0, ahead of the changes listed. FirstPort comes last so
  // that 00 is the current port and the pair 00/01 is on display, whatever the calls before it
  // selected.
  DataChangeRig() : TestRig("", {.startScreen = true}) {
    Port("00");
    Port("01");
    Port("02");
    Event("02", 15, 1);
    Event("00", 25, 1);
    Event("01", 40, 2);
    Event("02", 90, 3);
    g.ClockIndex = Clock10us;
    ctx.store.FirstPort();
  }
  // Position of the event at a time (unique in this store).
  EventPos At(std::int32_t time) const {
    // Scans by position, so for a time that several events share, such as 0, the first in the list
    // would be returned.
    for (EventPos i = 0; i < ctx.store.EventCount(); ++i) {
      if (ctx.store.EventTime(i) == time) return i;
    }
    return NoEvent;
  }
};

// A change counts when it lies at least one period from the cursor, the exact distance included:
// from 20 at 10 us the search begins at 30 and skips 25. When neither displayed port has such a
// change, the cursor goes to the end of the event list in that direction, even if that event
// belongs to a hidden port, as 90 does.
TEST(MoveCursorTest, DataChangesAreSearchedOneClockPeriodAway) {
  struct Case {
    bool forward;
    std::int32_t from;
    std::int32_t to;
  };
  const Case cases[] = {
      {true, 0, 25},                   // 15 is a port not on display
      {true, 10, 25},                  // 25 is more than one period after 10
      {true, 20, 40},                  // 25 is less than one period after 20
      {true, 30, 40},                  // exactly one period
      {true, 40, 90},                  // no later change of 00 or 01: the last event of the list
      {false, 40, 25},                 // exactly one period
      {false, 30, 0},                  // 25 is less than one period before: the INIT events
      {false, 50, 40}, {false, 5, 0},  // nothing earlier: the first event
  };
  for (const Case& c : cases) {
    DataChangeRig rig;
    rig.g.CursorTime = c.from;
    MoveCursor(rig.ctx, c.forward, ToDataChange);
    EXPECT_EQ(rig.g.CursorTime, c.to) << c.forward << " from " << c.from;
    // Compares times and not positions, because the INIT events share time 0.
    EXPECT_EQ(rig.ctx.store.EventTime(rig.ctx.store.CurrentEvent()), c.to);
  }
}

TEST(MoveCursorTest, DataChangeLeavesTheEventCursorOnTheEventFound) {
  DataChangeRig rig;
  rig.g.CursorTime = 20;
  MoveCursor(rig.ctx, true, ToDataChange);
  EXPECT_EQ(rig.ctx.store.CurrentEvent(), rig.At(40));
  MoveCursor(rig.ctx, true, ToDataChange);
  EXPECT_EQ(rig.ctx.store.CurrentEvent(), rig.At(90));
  // Only the time is set back; the event cursor still stands on 90. Finding 25 shows that the
  // search starts from the cursor time: 35 - 10 = 25, while a search back from the event at 90
  // would meet 40 first.
  rig.g.CursorTime = 35;
  MoveCursor(rig.ctx, false, ToDataChange);
  EXPECT_EQ(rig.ctx.store.CurrentEvent(), rig.At(25));
}

TEST(MoveCursorTest, DataChangeWithOneDisplayedPort) {
  DataChangeRig rig;
  // No port follows 02, so the lower half stays empty. The changes at 25 and 40 belong to 00 and
  // 01 and must now be passed over on the way from 15 to 90.
  rig.ctx.store.LastPort();  // 02 alone on display
  rig.g.CursorTime = 0;
  MoveCursor(rig.ctx, true, ToDataChange);
  EXPECT_EQ(rig.g.CursorTime, 15);
  MoveCursor(rig.ctx, true, ToDataChange);
  EXPECT_EQ(rig.g.CursorTime, 90);
}

// At either end of the table the index stays as it is instead of wrapping round.
TEST(ClockStepTest, StepsWithinTheTableAndRewritesTheClockField) {
  struct Case {
    std::uint8_t from;
    bool up;
    std::uint8_t to;
    const char* shown;
  };
  for (const Case c :
       {Case{Clock5s, true, Clock5s, "5,000 000"}, Case{Clock1us, false, Clock1us, "1"},
        Case{Clock50us, true, Clock100us, "100"}, Case{Clock50us, false, 5, "20"}}) {
    TestRig rig("", {.startScreen = true});
    rig.Port("00");
    rig.g.ClockIndex = c.from;
    ClockStep(rig.ctx, c.up);
    EXPECT_EQ(rig.g.ClockIndex, c.to);
    // The field is read with no refresh in between, so ClockStep itself must have left the right
    // text on the screen.
    EXPECT_EQ(ClockField(rig.Screen()), ClockShowing(c.shown)) << c.shown;
  }
}

// The time is rounded down to a multiple of the new period: 12650 becomes 12600 at 100 us, which
// is also 63 steps of 200 us, and then 25 steps of 500 us make 12500.
TEST(ClockStepTest, CursorIsPutOnAStepOfTheNewClock) {
  TestRig rig("", {.startScreen = true});
  rig.Port("00");
  rig.g.ClockIndex = Clock50us;
  rig.g.CursorTime = 12650;
  ClockStep(rig.ctx, true);
  EXPECT_EQ(rig.g.CursorTime, 12600);
  ClockStep(rig.ctx, true);  // 200 us
  EXPECT_EQ(rig.g.CursorTime, 12600);
  ClockStep(rig.ctx, true);  // 500 us
  EXPECT_EQ(rig.g.CursorTime, 12500);
}

// Rounding to a step of 20 us would give 12640. With no port the cursor drops to the start of its
// page instead: 12650 / 5000 rounds down to page 2, which starts at 10000.
TEST(ClockStepTest, WithoutPortsTheCursorGoesToItsPageStart) {
  TestRig rig("", {.startScreen = true});
  rig.g.ClockIndex = Clock50us;
  rig.g.CursorTime = 12650;
  ClockStep(rig.ctx, false);  // 20 us: pages of 5000
  EXPECT_EQ(rig.g.CursorTime, 10000);
}

struct PageCase {
  std::int32_t maxTime;
  std::int32_t from;
  bool forward;
  std::int32_t to;
};

// A step that would end below 0 or beyond the data end is not shortened but dropped: 12400 back
// stays at 12400, and 12600 forward stays because 25100 exceeds 20000. Otherwise the offset within
// the page is kept, as in 100 to 12600.
TEST(PageStepTest, MovesOnePageWithinTheData) {
  // Clock 50 us: a page is 12500 us.
  const PageCase cases[] = {
      {30000, 0, true, 12500},     {30000, 12500, true, 25000},  {30000, 25000, true, 25000},
      {20000, 12500, true, 12500}, {20000, 100, true, 12600},    {20000, 12600, true, 12600},
      {30000, 0, false, 0},        {30000, 12400, false, 12400}, {30000, 25050, false, 12550},
      {20000, 24000, false, 7500},  // first back to MaxTime, then one page
  };
  for (const PageCase& c : cases) {
    TestRig rig("", {.startScreen = true});
    rig.Port("00");
    rig.g.ClockIndex = Clock50us;
    rig.g.MaxTime = c.maxTime;
    rig.g.CursorTime = c.from;
    PageStep(rig.ctx, c.forward);
    EXPECT_EQ(rig.g.CursorTime, c.to) << c.from << (c.forward ? " forward" : " backward");
  }
}

// The offset within the page is lost here: 100 goes to 12500 and not 12600, and 30000 goes back to
// 12500 and not 17500.
TEST(PageStepTest, WithoutPortsTheCursorGoesToAPageStart) {
  TestRig rig("", {.startScreen = true});
  rig.g.ClockIndex = Clock50us;
  rig.g.MaxTime = 40000;
  rig.g.CursorTime = 100;
  PageStep(rig.ctx, true);
  EXPECT_EQ(rig.g.CursorTime, 12500);
  rig.g.CursorTime = 30000;
  PageStep(rig.ctx, false);
  EXPECT_EQ(rig.g.CursorTime, 12500);
}

TEST(PageStepTest, PagesThroughTwoHundredThousandPages) {
  TestRig rig("", {.startScreen = true});
  rig.Port("00");
  rig.g.ClockIndex = Clock1us;
  rig.g.MaxTime = 50'000'000;
  int steps = 0;
  // No cursor time is negative, so the loop is entered at least once.
  std::int32_t previous = -1;
  while (rig.g.CursorTime != previous) {
    previous = rig.g.CursorTime;
    PageStep(rig.ctx, true);
    ++steps;
  }
  // The last call moves nothing and merely ends the loop, hence the one subtracted. Pages of 250
  // us reach 50,000,000 after 200,000 steps, so landing exactly on the data end is allowed.
  EXPECT_EQ(steps - 1, 200'000);
  EXPECT_EQ(rig.g.CursorTime, 50'000'000);
  EXPECT_EQ(RefreshDiagram(rig.ctx, false), Msg::Ok);
  // 200,000 does not fit in 16 bits, so a narrower page number would fail here and in the page
  // field.
  EXPECT_EQ(rig.g.PageNumber, 200'000);
  EXPECT_EQ(testing::PageField(rig.Screen()), testing::PageShowing(200'000));
}

}  // namespace
}  // namespace tamrix
