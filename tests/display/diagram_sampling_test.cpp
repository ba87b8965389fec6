// The sampling seeks into the store; here it is checked against the plain
// walk over the whole event and interrupt lists on random stores.
#include "display/diagram_sampling.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "display/diagram.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::TestRig;

// What a refresh should leave behind: the sampled tables and the store's current event and mark.
// The initial values stand for a store without events or without marks.
struct Walked {
  DiagramTables tables;
  EventPos currentEvent = NoEvent;
  std::int64_t currentMark = -1;
};

// Walks both lists from their first record, step by step.
Walked WalkPage(const Store& store, const PortRecord* first, const PortRecord* second, bool hasData,
                std::int64_t pageStart, std::int64_t clock) {
  Walked w;

  const std::int64_t marks = store.MarkCount();
  if (marks > 0) {
    // Ends at the first mark not before the page, or at the last mark when all of them are
    // earlier.
    std::int64_t m = 0;
    while (store.MarkTime(m) < pageStart && m + 1 < marks) ++m;
    // With events on display the current mark is expected at 0, whatever the page; only a store
    // without them leaves it at m.
    w.currentMark = hasData ? 0 : m;
    // If even the last mark lies before the page, scan starts at the end and no step is flagged.
    std::int64_t scan = store.MarkTime(m) < pageStart ? marks : m;
    for (int i = 0; i < StepsPerPage; ++i) {
      const std::int64_t t = pageStart + i * clock;
      // A flagged step also uses up the marks before the next grid point. With a clock of 10,
      // marks at 25 and 38 both go to the step at 30, and the step at 40 stays clear.
      if (scan < marks && store.MarkTime(scan) <= t) {
        w.tables.InterruptSteps[static_cast<std::size_t>(i)] = true;
        while (scan < marks && store.MarkTime(scan) < t + clock) ++scan;
      }
    }
  }
  if (!hasData) return w;

  const std::int64_t count = store.EventCount();
  std::uint8_t firstValue = ValueBeforeFirstEvent;
  std::uint8_t secondValue = ValueBeforeFirstEvent;
  // Takes one event into the running values. Before the page remarks is null and only the value
  // counts; within it a later event in the same step overwrites the remark too, even with an empty
  // one. Events of ports not on display change nothing.
  const auto apply = [&](EventPos pos, std::array<std::string, 2>* remarks) {
    const EventView e = store.Event(pos);
    if (e.Port == first->Name) {
      firstValue = e.Value;
      if (remarks) (*remarks)[0] = e.Remark;
    } else if (second != nullptr && e.Port == second->Name) {
      secondValue = e.Value;
      if (remarks) (*remarks)[1] = e.Remark;
    }
  };
  // Replays all that happened before the page, so that its first step starts from the right
  // levels. An event exactly at pageStart is left for step 0.
  EventPos pos = 0;
  while (pos < count && store.EventTime(pos) < pageStart) apply(pos++, nullptr);
  // On a page behind all events the last event becomes the current one.
  w.currentEvent = pos < count ? pos : count - 1;
  for (int i = 0; i < StepsPerPage; ++i) {
    const auto step = static_cast<std::size_t>(i);
    const std::int64_t t = pageStart + i * clock;
    while (pos < count && store.EventTime(pos) <= t) apply(pos++, &w.tables.RemarkGrid[step]);
    // Follows the first event later than the step. Once the list is used up it keeps its last
    // position: if one step takes pos from 3 to a count of 5, the current event stays 3.
    if (pos < count) w.currentEvent = pos;
    for (std::size_t k = 0; k < 8; ++k) {
      // Bit k of the first port goes to column k, that of the second to column 8 + k, so a value
      // of 5 sets columns 0 and 2. Without a second port the upper columns keep their initial
      // value.
      w.tables.LevelGrid[step][k] = static_cast<std::uint8_t>((firstValue >> k) & 1);
      if (second != nullptr)
        w.tables.LevelGrid[step][8 + k] = static_cast<std::uint8_t>((secondValue >> k) & 1);
    }
  }
  return w;
}

void FillRandomStore(Store& store, std::mt19937& random, int events, std::int32_t span,
                     bool withPorts) {
  const char* names[] = {"00", "01", "02", "03"};
  const char* remarks[] = {"\x18", "GO", "", "0123456789ABCDEF"};
  // Without ports the event loop is skipped as well, which leaves a store of marks alone, or an
  // empty one.
  const int ports = withPorts ? 1 + static_cast<int>(random() % 4) : 0;
  for (int p = 0; p < ports; ++p) store.AddPort(names[p]);

  // Clustered times, so that steps with several events and long gaps occur.
  std::int32_t time = 0;
  for (int i = 0; i < events && ports > 0; ++i) {
    // A quarter of the events repeat the time before them. The others add 0 to three times the
    // mean gap: for a span of 1000 and 100 events that is 0 to 30. With more events than span the
    // gap is 0 and all share one time.
    if (random() % 4 != 0) time += static_cast<std::int32_t>(random() % (span / events * 3 + 1));
    const char* port = names[random() % static_cast<unsigned>(ports)];
    store.AddPort(port);
    store.NewEvent(port, time, static_cast<std::uint8_t>(random()), remarks[random() % 4], false, 0,
                   store.EventCount() - 1, NoEvent);
  }
  // Now and then a port loses events, its first one included.
  for (int d = static_cast<int>(random() % 3); d > 0 && store.EventCount() > 1; --d) {
    store.SetCurrentEvent(static_cast<EventPos>(random() % store.EventCount()));
    store.DeleteEvent();
  }
  std::int32_t markTime = static_cast<std::int32_t>(random() % 50);
  for (int m = static_cast<int>(random() % 40); m > 0; --m) {
    store.AddMark(markTime);
    markTime += static_cast<std::int32_t>(random() % (span / 20 + 1));
  }
  store.FirstPort();
  for (int k = static_cast<int>(random() % 4); k > 0; --k) store.NextPort();
  // Leaves the current event at the end of the list, so the refresh has to move it to the page by
  // itself.
  store.LastEvent();
}

TEST(DiagramSamplingTest, SeekingGivesTheTablesOfTheFullWalk) {
  std::mt19937 random(20240611);
  int compared = 0;
  for (int trial = 0; trial < 400; ++trial) {
    TestRig tc;
    Context& ctx = tc.ctx;
    const int events = 1 + static_cast<int>(random() % 600);
    const std::int32_t span = 100 + static_cast<std::int32_t>(random() % 200000);
    FillRandomStore(ctx.store, random, events, span, trial % 10 != 0);

    ctx.g.ClockIndex = static_cast<std::uint8_t>(1 + random() % 12);
    const std::int64_t clock = ctx.g.Clock();
    // Goes past the data on purpose: a span of 1000 with a clock of 10 fits on page 0, yet page 1
    // can be drawn too.
    const std::int64_t pages = span / (StepsPerPage * clock) + 2;
    const std::int64_t page = static_cast<std::int64_t>(random() % static_cast<unsigned>(pages));
    ctx.g.CursorTime = static_cast<std::int32_t>(
        page * StepsPerPage * clock + static_cast<std::int64_t>(random() % (StepsPerPage * clock)));

    const PortRecord* first = ctx.store.CurrentPort();
    const PortRecord* second = ctx.store.PortAfterCurrent();
    // Has to be read before the refresh, which moves the current event.
    const bool hasData = first != nullptr && ctx.store.CurrentEvent() != NoEvent;

    const MessageCode code = RefreshDiagram(ctx, true);
    if (!hasData && ctx.store.MarkCount() == 0) {
      EXPECT_EQ(code, Msg::NoData);
      continue;
    }
    ASSERT_EQ(code, Msg::Ok) << trial;
    // The page the cursor ended on (a wrap included) is the page sampled.
    const Walked expected = WalkPage(ctx.store, first, second, hasData,
                                     std::int64_t{ctx.g.PageNumber} * StepsPerPage * clock, clock);
    ++compared;
    ASSERT_EQ(ctx.diagram.LevelGrid, expected.tables.LevelGrid) << trial;
    ASSERT_EQ(ctx.diagram.RemarkGrid, expected.tables.RemarkGrid) << trial;
    ASSERT_EQ(ctx.diagram.InterruptSteps, expected.tables.InterruptSteps) << trial;
    ASSERT_EQ(ctx.store.CurrentMark(), expected.currentMark) << trial;
    if (hasData) {
      ASSERT_EQ(ctx.store.CurrentEvent(), expected.currentEvent) << trial;
    }
  }
  // Trials that end in NoData are not compared, so this makes sure that the test did not pass by
  // skipping most of them.
  EXPECT_GT(compared, 300);
}

// Stores shaped to stress one side of the sampling each.
struct Scenario {
  const char* name;
  // An upper limit: each trial draws its own count from 1 up to this.
  int maxEvents;
  std::int32_t maxSpan;
  int equalTimePercent;  // chance that an event has the time of the one before
  int initOnlyPorts;     // ports with nothing but their INIT event, mixed in
  // Both ends are included, and they are values of ClockIndex, not times.
  std::uint8_t minClock, maxClock;
  bool pageAfterStart;  // a page other than the first, with events before it
};

const Scenario Scenarios[] = {
    // Tens to thousands of events in every step.
    {"CoarseClocks", 6000, 400000, 10, 0, 9, 16, false},
    // Long runs of events at one time, several ports among them.
    {"EqualTimes", 2000, 20000, 85, 0, 1, 10, false},
    // Displayed ports that never change after INIT, next to busy ones.
    {"InitOnlyPorts", 1500, 100000, 20, 2, 1, 14, false},
    // Pages deep in the data: the values come from before the page.
    {"EventsBeforeThePage", 3000, 300000, 20, 1, 1, 9, true},
};

void FillScenarioStore(Store& store, std::mt19937& random, const Scenario& scenario,
                       std::int32_t span) {
  const char* busy[] = {"00", "01", "02", "03"};
  const char* quiet[] = {"10", "11"};
  const char* remarks[] = {"\x18", "GO", "", "0123456789ABCDEF"};
  const int ports = 1 + static_cast<int>(random() % 4);
  // The quiet ports stand between the busy ones in the port list.
  for (int p = 0; p < ports; ++p) {
    store.AddPort(busy[p]);
    // Bounded by the busy ports too: with two quiet ports asked for and one busy port drawn, only
    // 10 is added. The quiet array holds two names, so initOnlyPorts must not exceed 2.
    if (p < scenario.initOnlyPorts) store.AddPort(quiet[p]);
  }
  const int events = 1 + static_cast<int>(random() % static_cast<unsigned>(scenario.maxEvents));
  std::int32_t time = 0;
  for (int i = 0; i < events; ++i) {
    // An event that does not repeat the time moves on by at least 1, so equalTimePercent alone
    // decides how many ties there are. A span of 20000 over 2000 events gives gaps of 1 to 21.
    if (static_cast<int>(random() % 100) >= scenario.equalTimePercent) {
      time +=
          1 + static_cast<std::int32_t>(random() % static_cast<unsigned>(2 * span / events + 1));
    }
    const char* port = busy[random() % static_cast<unsigned>(ports)];
    store.AddPort(port);
    store.NewEvent(port, time, static_cast<std::uint8_t>(random()), remarks[random() % 4], false, 0,
                   store.EventCount() - 1, NoEvent);
  }
  std::int32_t markTime = static_cast<std::int32_t>(random() % 50);
  for (int m = static_cast<int>(random() % 200); m > 0; --m) {
    store.AddMark(markTime);
    if (random() % 3 != 0) markTime += static_cast<std::int32_t>(random() % (span / 50 + 1));
  }
  store.FirstPort();
  for (int k = static_cast<int>(random() % static_cast<unsigned>(store.PortCount())); k > 0; --k) {
    store.NextPort();
  }
  store.LastEvent();
}

// Whether the sampled page shows what the scenario is about.
bool ShowsShape(const Scenario& scenario, Store& store, std::int64_t pageStart,
                std::int64_t clock) {
  const std::string_view name = scenario.name;
  const auto at = [](std::int64_t time) { return static_cast<std::int32_t>(time); };
  if (name == "CoarseClocks") {
    for (int i = 0; i < StepsPerPage; ++i) {
      const std::int64_t t = pageStart + i * clock;
      // The difference of two seeks counts the events in (t - clock, t], the ones that fall to
      // this step. For t = 100 and a clock of 50 these are the times 51 to 100.
      if (store.SeekTime(at(t + 1)) - store.SeekTime(at(t - clock + 1)) >= 20) return true;
    }
    return false;
  }
  const EventPos from = store.SeekTime(at(pageStart));
  const EventPos to = store.SeekTime(at(pageStart + StepsPerPage * clock));
  if (name == "EqualTimes") {
    for (EventPos pos = from; pos + 2 < to; ++pos) {
      // Times are in order, so equal times two places apart mean three events in a row at one
      // time.
      if (store.EventTime(pos) == store.EventTime(pos + 2)) return true;
    }
    return false;
  }
  if (name == "InitOnlyPorts") {
    const PortRecord* second = store.PortAfterCurrent();
    // The quiet ports are 10 and 11 and the busy ones start with 0, so the first digit tells them
    // apart.
    return store.CurrentPort()->Name.starts_with("1") ||
           (second != nullptr && second->Name.starts_with("1"));
  }
  return pageStart > 0 && from > 1 && to > from;
}

class SamplingScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(SamplingScenarioTest, LookupsGiveTheTablesOfTheFullWalk) {
  const Scenario& scenario = GetParam();
  // The scenarios differ in maxEvents, so each draws its own random sequence, the same on every
  // run.
  std::mt19937 random(8051u + static_cast<unsigned>(scenario.maxEvents));
  int shown = 0;
  for (int trial = 0; trial < 120; ++trial) {
    TestRig tc;
    Context& ctx = tc.ctx;
    const std::int32_t span =
        100 + static_cast<std::int32_t>(random() % static_cast<unsigned>(scenario.maxSpan));
    FillScenarioStore(ctx.store, random, scenario, span);
    const std::int32_t lastTime = ctx.store.EventTime(ctx.store.EventCount() - 1);

    ctx.g.ClockIndex = static_cast<std::uint8_t>(
        scenario.minClock + random() % (scenario.maxClock - scenario.minClock + 1u));
    const std::int64_t clock = ctx.g.Clock();
    const std::int64_t pageSpan = StepsPerPage * clock;
    const std::int64_t lastPage = lastTime / pageSpan;
    std::int64_t page = static_cast<std::int64_t>(random() % static_cast<unsigned>(lastPage + 2));
    // Maps the draw to pages 1 to lastPage; for lastPage 3 the draws 0 to 4 give 1, 2, 3, 1, 2.
    // The maximum avoids a division by zero when all events fit on page 0, and page 1 is taken
    // then.
    if (scenario.pageAfterStart) page = 1 + page % std::max<std::int64_t>(lastPage, 1);
    ctx.g.CursorTime =
        static_cast<std::int32_t>(page * pageSpan + static_cast<std::int64_t>(random() % pageSpan));

    const PortRecord* first = ctx.store.CurrentPort();
    const PortRecord* second = ctx.store.PortAfterCurrent();
    ASSERT_EQ(RefreshDiagram(ctx, true), Msg::Ok);
    // Read back after the refresh, because a cursor behind the last step of its page moves on to
    // the next page.
    const std::int64_t pageStart = std::int64_t{ctx.g.PageNumber} * pageSpan;
    const Walked expected = WalkPage(ctx.store, first, second, true, pageStart, clock);
    ASSERT_EQ(ctx.diagram.LevelGrid, expected.tables.LevelGrid) << trial;
    ASSERT_EQ(ctx.diagram.RemarkGrid, expected.tables.RemarkGrid) << trial;
    ASSERT_EQ(ctx.diagram.InterruptSteps, expected.tables.InterruptSteps) << trial;
    ASSERT_EQ(ctx.store.CurrentMark(), expected.currentMark) << trial;
    ASSERT_EQ(ctx.store.CurrentEvent(), expected.currentEvent) << trial;
    if (ShowsShape(scenario, ctx.store, pageStart, clock)) ++shown;
  }
  // The random stores must show the shape in more than 30 of the 120 trials, or the scenario would
  // no longer test what it is named for.
  EXPECT_GT(shown, 30);
}

// The scenario names become part of the test names, so they may hold only letters, digits and
// underscores and must differ.
INSTANTIATE_TEST_SUITE_P(Stores, SamplingScenarioTest, ::testing::ValuesIn(Scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tamrix
