// The commit of the working copy by one splice against the plain walk that
// removes and inserts event by event: random pages of random stores, random
// edits of the grid; the same events and the same cursor, and after the
// compaction of leaving the same list as after a pass over all of it.
#include "editor/commit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/store/store_test_helpers.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

const std::vector<std::string> Names = {"00", "01", "02"};

// A program in the edit mode, where the sampling keeps what it found.
struct Program {
  testing::TestRig rig{"", {.startScreen = true}};
  Context& ctx = rig.ctx;
  Program() { ctx.g.EditMode = true; }
};

void ExpectSameStore(const Context& a, const Context& b, const std::string& where) {
  ASSERT_EQ(a.store.EventCount(), b.store.EventCount()) << where;
  ASSERT_EQ(testing::EventsText(a.store), testing::EventsText(b.store)) << where;
  EXPECT_EQ(a.store.CurrentEvent(), b.store.CurrentEvent()) << where;
}

// A random store of three ports with events 0 to 3 us apart, so that at a
// clock above 1 us many take effect between two steps; returns its last time.
std::int32_t FillRandomly(Context& ctx, std::mt19937& random) {
  for (const auto& name : Names) ctx.store.AddPort(name);
  std::int32_t time = 0;
  const int count = 15000 + static_cast<int>(random() % 10000);
  for (int i = 0; i < count; ++i) {
    time += static_cast<std::int32_t>(random() % 4);
    const std::string& port = Names[random() % Names.size()];
    const auto value = static_cast<std::uint8_t>(random() % 8);
    const std::string remark = random() % 5 == 0 ? "R" : std::string(NoRemarkMark);
    ctx.store.FindPort(port);
    ctx.store.NewEvent(port, time, value, remark, false, 0, ctx.store.EventCount() - 1, NoEvent);
  }
  ctx.store.CompactEvents();
  ctx.g.MaxTime = time;
  return time;
}

// Shows a random page of a random displayed pair.
void ShowRandomPage(Context& ctx, std::mt19937& random, std::int32_t last) {
  ctx.g.ClockIndex = static_cast<std::uint8_t>(1 + random() % 5);  // 1 to 20 us
  ctx.g.CursorTime = static_cast<std::int32_t>(random() % static_cast<unsigned>(last + 1));
  ctx.store.FindPort(Names[random() % Names.size()]);
  RefreshDiagram(ctx, true);
}

// Runs of bits set or cleared and remarks typed, as the edit commands make
// them.
void EditRandomly(Context& ctx, std::mt19937& random) {
  DiagramTables& tables = ctx.diagram;
  const unsigned rows = ctx.store.PortAfterCurrent() != nullptr ? 16 : 8;
  const int edits = static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    const auto from = static_cast<std::size_t>(random() % StepsPerPage);
    const auto to = std::min<std::size_t>(StepsPerPage, from + 1 + random() % 60);
    const auto row = static_cast<std::size_t>(random() % rows);
    const auto level = static_cast<std::uint8_t>(random() % 2);
    const auto slot = static_cast<std::size_t>(random() % (rows / 8));
    const std::string remark = random() % 3 == 0 ? "" : "E" + std::to_string(e);
    for (std::size_t k = from; k < to; ++k) tables.LevelGrid[k][row] = level;
    tables.RemarkGrid[from][slot] = remark;
  }
}

TEST(CommitGridTest, TheSpliceGivesTheEventsAndCursorOfTheWalk) {
  std::mt19937 random(99);
  for (int store = 0; store < 3; ++store) {
    Program splice;
    Program walk;
    const auto both = [&](const auto& step) {
      step(splice.ctx);
      step(walk.ctx);
    };
    std::mt19937 fill = random;
    const std::int32_t time = FillRandomly(splice.ctx, fill);
    FillRandomly(walk.ctx, random);

    for (int trial = 0; trial < 40; ++trial) {
      const std::mt19937 state = random;
      both([&](Context& ctx) {
        random = state;
        ShowRandomPage(ctx, random, time);
        EditRandomly(ctx, random);
      });
      const std::string where =
          "store " + std::to_string(store) + " trial " + std::to_string(trial);
      EXPECT_EQ(CommitGrid(splice.ctx), Msg::Ok);
      EXPECT_EQ(CommitGridByWalk(walk.ctx), Msg::Ok);
      ExpectSameStore(splice.ctx, walk.ctx, where);
      // Leaving the edit mode: the compaction of the changed places against
      // the pass over the whole list.
      if (trial % 2 == 1) {
        splice.ctx.store.CompactEvents();
        walk.ctx.store.CompactAllEvents();
        ExpectSameStore(splice.ctx, walk.ctx, where + " compacted");
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

struct EventCopy {
  std::int32_t time;
  std::string port;
  int value;
  std::string remark;
  auto operator<=>(const EventCopy&) const = default;
};

std::vector<EventCopy> Events(const Store& store) {
  std::vector<EventCopy> events;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
    const EventView e = store.Event(pos);
    events.push_back({e.Time, std::string(e.Port), e.Value, std::string(e.Remark)});
  }
  return events;
}

TEST(CommitGridTest, OnlyTheStepsTheUserChangedAreRewritten) {
  std::mt19937 random(7);
  Program program;
  Context& ctx = program.ctx;
  const std::int32_t last = FillRandomly(ctx, random);
  for (int trial = 0; trial < 60; ++trial) {
    ShowRandomPage(ctx, random, last);
    const DiagramTables sampled = ctx.diagram;
    const std::vector<EventCopy> before = Events(ctx.store);
    const std::string first = ctx.store.CurrentPort()->Name;
    const PortRecord* next = ctx.store.PortAfterCurrent();
    const std::string second = next != nullptr ? next->Name : "";
    const std::int64_t clock = ctx.g.Clock();
    const std::int64_t start = std::int64_t{ctx.g.PageNumber} * StepsPerPage * clock;
    const std::int64_t end = start + StepsPerPage * clock;
    // The page after this one, as it was.
    ctx.g.CursorTime = static_cast<std::int32_t>(end);
    RefreshDiagram(ctx, true);
    const DiagramTables nextPage = ctx.diagram;
    ctx.g.CursorTime = static_cast<std::int32_t>(start);
    RefreshDiagram(ctx, true);

    EditRandomly(ctx, random);
    const DiagramTables edited = ctx.diagram;
    // The times at which an event takes effect at a step the user changed.
    const auto changedStep = [&](std::string_view port, std::int32_t time) {
      const std::size_t slot = port == first ? 0 : (!second.empty() && port == second) ? 1 : 2;
      if (slot == 2 || time < start || time > start + (StepsPerPage - 1) * clock) return false;
      const auto k = static_cast<std::size_t>((time - start + clock - 1) / clock);
      bool differs = edited.RemarkGrid[k][slot] != sampled.RemarkGrid[k][slot];
      for (std::size_t bit = 0; bit < 8; ++bit) {
        differs |= edited.LevelGrid[k][slot * 8 + bit] != sampled.LevelGrid[k][slot * 8 + bit];
      }
      return differs;
    };
    ASSERT_EQ(CommitGrid(ctx), Msg::Ok);
    const std::vector<EventCopy> after = Events(ctx.store);
    const std::string where = "trial " + std::to_string(trial);

    // Every event that did not take effect at a changed step is still there,
    // at its own time, with its value and remark.
    std::vector<EventCopy> untouched;
    for (const EventCopy& e : before) {
      if (!changedStep(e.port, e.time)) untouched.push_back(e);
    }
    std::vector<EventCopy> sortedAfter = after;
    std::sort(untouched.begin(), untouched.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_TRUE(
        std::includes(sortedAfter.begin(), sortedAfter.end(), untouched.begin(), untouched.end()))
        << where;
    // The page shows what the user made of it, the page after what it showed.
    RefreshDiagram(ctx, true);
    EXPECT_EQ(ctx.diagram.LevelGrid, edited.LevelGrid) << where;
    if (end <= ctx.g.MaxTime) {
      ctx.g.CursorTime = static_cast<std::int32_t>(end);
      RefreshDiagram(ctx, true);
      EXPECT_EQ(ctx.diagram.LevelGrid, nextPage.LevelGrid) << where;
    }
    if (::testing::Test::HasFailure()) return;
    ctx.store.CompactEvents();
  }
}

TEST(CommitGridTest, APageWithoutSecondPortAndAnInitRemarkInTheWindow) {
  Program splice;
  Program walk;
  for (Program* p : {&splice, &walk}) {
    Context& ctx = p->ctx;
    ctx.store.AddPort("00");
    ctx.store.InsertEvent("00", 100, 1, "INIT");  // a typed remark, kept by the commit
    ctx.store.InsertEvent("00", 150, 2, NoRemarkMark);
    ctx.store.InsertEvent("00", 200, 3, NoRemarkMark);
    ctx.g.MaxTime = 5000;
    ctx.g.ClockIndex = 4;
    ctx.g.CursorTime = 0;
    ctx.store.FirstPort();
    RefreshDiagram(ctx, true);
    ctx.diagram.LevelGrid[30][0] = 0;
    ctx.diagram.LevelGrid[10][1] = 1;
  }
  EXPECT_EQ(CommitGrid(splice.ctx), Msg::Ok);
  EXPECT_EQ(CommitGridByWalk(walk.ctx), Msg::Ok);
  ExpectSameStore(splice.ctx, walk.ctx, "single port");
  // Bit 0 is off at step 30 only; bit 1 is on at step 10 only, where the
  // event remarked INIT stays beside the new one that takes its remark over.
  EXPECT_EQ(testing::EventsText(splice.ctx.store),
            "0 00 255 INIT | 100 00 1 INIT | 100 00 3 INIT | 110 00 1 | 150 00 2 | 200 00 3 | "
            "300 00 2 | 310 00 3");
}

}  // namespace
}  // namespace tamrix
