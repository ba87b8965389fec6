// CompactEvents looks only where the list changed; on random stores, after
// random edits of every kind, it gives exactly the result of the pass over
// the whole list: the same events, cursors and port values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

const std::vector<std::string> Names = {"00", "01", "02"};
const std::vector<std::string> Remarks = {"INIT", "A", std::string(NoRemarkMark),
                                          std::string(NoRemarkMark)};

// Two stores that go through the same edits.
struct Twins {
  StoreFixture local;
  StoreFixture full;
  template <class Edit>
  void Both(const Edit& edit) {
    edit(local.store);
    edit(full.store);
  }
};

std::string EventText(const Store& s, EventPos pos) {
  const EventView e = s.Event(pos);
  return std::to_string(e.Time) + " " + std::string(e.Port) + " " + std::to_string(e.Value) + " " +
         std::string(e.Remark == NoRemarkMark ? "" : e.Remark);
}

void ExpectSame(Store& a, Store& b, int round) {
  const EventPos common = std::min(a.EventCount(), b.EventCount());
  for (EventPos pos = 0; pos < common; ++pos) {
    ASSERT_EQ(EventText(a, pos), EventText(b, pos))
        << round << " at " << pos << " after " << EventText(a, pos - 2) << " / "
        << EventText(a, pos - 1);
  }
  ASSERT_EQ(a.EventCount(), b.EventCount()) << round;
  EXPECT_EQ(a.CurrentEvent(), b.CurrentEvent()) << round;
  EXPECT_EQ(a.CurrentPortIndex(), b.CurrentPortIndex()) << round;
  ASSERT_EQ(a.PortCount(), b.PortCount());
  for (int p = 0; p < a.PortCount(); ++p) {
    EXPECT_EQ(a.PortAt(p).Value, b.PortAt(p).Value) << round << " port " << p;
    EXPECT_EQ(a.PortAt(p).LastChange, b.PortAt(p).LastChange) << round << " port " << p;
  }
}

// One random edit of the kinds the program makes: inserts, deletions, value
// changes, window splices, cuts at a time and (rarely) a port's removal.
void RandomEdit(Twins& t, std::mt19937& random, std::int32_t span) {
  const auto time = static_cast<std::int32_t>(random() % static_cast<unsigned>(span));
  const std::string& port = Names[random() % Names.size()];
  const auto value = static_cast<std::uint8_t>(random() % 3);
  const std::string& remark = Remarks[random() % Remarks.size()];
  const std::int64_t count = t.local.store.EventCount();
  switch (random() % 10) {
    case 0:
    case 1:
    case 2:
      t.Both([&](Store& s) {
        s.FindPort(port);
        s.InsertEvent(port, time, value, remark);
      });
      break;
    case 3:
      if (count == 0) break;
      t.Both([&, at = static_cast<EventPos>(random() % static_cast<unsigned>(count))](Store& s) {
        s.SetCurrentEvent(at);
        s.DeleteEvent();
      });
      break;
    case 4:
      if (count == 0) break;
      t.Both([&, at = static_cast<EventPos>(random() % static_cast<unsigned>(count))](Store& s) {
        s.SetEventValue(at, value);
      });
      break;
    case 5:
    case 6:
    case 7: {
      const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 400);
      const int n = static_cast<int>(random() % 12);
      const std::vector<EventView> events =
          RandomWindowEvents(random, time, width, n, Names, Remarks);
      t.Both([&](Store& s) { SpliceWindow(s, time, time + width, Names[0], Names[1], events); });
      break;
    }
    case 8:
      if (random() % 8 == 0) {
        const std::int32_t cut = span - static_cast<std::int32_t>(random() % 50);
        t.Both([&](Store& s) { s.DeleteEventsAfter(cut); });
      }
      break;
    default:
      if (random() % 30 == 0) t.Both([&](Store& s) { s.DeleteEventsOf(Names[2]); });
      break;
  }
}

TEST(CompactEventsLocally, AgreesWithThePassOverTheWholeList) {
  std::mt19937 random(4711);
  for (int store = 0; store < 4; ++store) {
    Twins t;
    t.Both([](Store& s) {
      for (const auto& name : Names) s.AddPort(name);
    });
    // A loaded file: appended in time order, then compacted as the reader
    // does; a few dozen blocks long, so that an edit marks only some.
    const int events = 60000 + static_cast<int>(random() % 30000);
    std::int32_t time = 0;
    for (int i = 0; i < events; ++i) {
      if (random() % 3 != 0) time += static_cast<std::int32_t>(random() % 3);
      const std::string& port = Names[random() % Names.size()];
      const auto value = static_cast<std::uint8_t>(random() % 4);
      const std::string& remark = Remarks[random() % Remarks.size()];
      t.Both([&](Store& s) {
        s.FindPort(port);
        s.NewEvent(port, time, value, remark, false, 0, s.EventCount() - 1, NoEvent);
      });
    }
    t.Both([](Store& s) { s.CompactEvents(); });
    ExpectSame(t.local.store, t.full.store, -1);

    for (int round = 0; round < 50; ++round) {
      const int edits = 1 + static_cast<int>(random() % 6);
      for (int e = 0; e < edits; ++e) RandomEdit(t, random, time + 1);
      t.local.store.CompactEvents();
      t.full.store.CompactAllEvents();
      ExpectSame(t.local.store, t.full.store, round);
      EXPECT_EQ(t.local.heap.Used(), t.full.heap.Used());
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tamrix::testing
