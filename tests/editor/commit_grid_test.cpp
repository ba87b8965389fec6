// The commit of the working copy by one splice against the plain walk that
// removes and inserts event by event: random pages of random stores, random
// edits of the grid; the same events and the same cursor, and after the
// compaction of leaving the same list as after a pass over all of it.
#include "editor/commit_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/store_test_helpers.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

const std::vector<std::string> Names = {"00", "01", "02"};

struct Program {
  testing::TestRig rig{"", {.startScreen = true}};
  Context& ctx = rig.ctx;
};

void ExpectSameStore(const Context& a, const Context& b, const std::string& where) {
  ASSERT_EQ(a.store.EventCount(), b.store.EventCount()) << where;
  ASSERT_EQ(testing::EventsText(a.store), testing::EventsText(b.store)) << where;
  EXPECT_EQ(a.store.CurrentEvent(), b.store.CurrentEvent()) << where;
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
    both([](Context& ctx) {
      for (const auto& name : Names) ctx.store.AddPort(name);
    });
    std::int32_t time = 0;
    const int count = 15000 + static_cast<int>(random() % 10000);
    for (int i = 0; i < count; ++i) {
      time += static_cast<std::int32_t>(random() % 4);
      const std::string& port = Names[random() % Names.size()];
      const auto value = static_cast<std::uint8_t>(random() % 8);
      const std::string remark = random() % 5 == 0 ? "R" : std::string(NoRemarkMark);
      both([&](Context& ctx) {
        ctx.store.FindPort(port);
        ctx.store.NewEvent(port, time, value, remark, false, 0, ctx.store.EventCount() - 1,
                           NoEvent);
      });
    }
    both([&](Context& ctx) {
      ctx.store.CompactEvents();
      ctx.g.MaxTime = time;
    });

    for (int trial = 0; trial < 40; ++trial) {
      const auto clock = static_cast<std::uint8_t>(1 + random() % 5);  // 1 to 20 us
      const auto cursor = static_cast<std::int32_t>(random() % static_cast<unsigned>(time + 1));
      const int port = static_cast<int>(random() % Names.size());
      both([&](Context& ctx) {
        ctx.g.ClockIndex = clock;
        ctx.g.CursorTime = cursor;
        ctx.store.FindPort(Names[static_cast<std::size_t>(port)]);
        RefreshDiagram(ctx, true);
      });
      // Runs of bits set or cleared, whole values and remarks.
      const int edits = static_cast<int>(random() % 8);
      for (int e = 0; e < edits; ++e) {
        const auto from = static_cast<std::size_t>(random() % StepsPerPage);
        const auto to = std::min<std::size_t>(StepsPerPage, from + 1 + random() % 60);
        const auto row = static_cast<std::size_t>(random() % 16);
        const auto level = static_cast<std::uint8_t>(random() % 2);
        const auto slot = static_cast<std::size_t>(random() % 2);
        const std::string remark = random() % 3 == 0 ? "" : "E" + std::to_string(e);
        both([&](Context& ctx) {
          for (std::size_t k = from; k < to; ++k) ctx.diagram.LevelGrid[k][row] = level;
          ctx.diagram.RemarkGrid[from][slot] = remark;
        });
      }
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
  }
  EXPECT_EQ(CommitGrid(splice.ctx), Msg::Ok);
  EXPECT_EQ(CommitGridByWalk(walk.ctx), Msg::Ok);
  ExpectSameStore(splice.ctx, walk.ctx, "single port");
  // The old events at 150 and 200 gave way to the grid's; the one remarked
  // INIT stayed beside the grid's event at 100; bit 0 is off at step 30 only.
  EXPECT_EQ(testing::EventsText(splice.ctx.store),
            "0 00 255 INIT | 0 00 255 INIT | 100 00 1 INIT | 100 00 1 INIT | 150 00 2 | 200 00 3 | "
            "300 00 2 | 310 00 3");
}

}  // namespace
}  // namespace tamrix
