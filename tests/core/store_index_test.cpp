/*
 * Checks three Store lookups against linear scans that read the events one by one: the last value
 * of a port before a position, the first event at or after a time, and the nearest event of either
 * of two ports. The fixture fills a store with random events; CheckQueries then draws random
 * arguments and demands equal answers from the lookup and its scan, first on the fresh store and
 * then between edits. The generator has a fixed seed, so a failure can be repeated. Further tests
 * pin the edge positions, a list ending on a block boundary and a store without ports.
 */
#include <gtest/gtest.h>

#include <random>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

std::optional<std::uint8_t> NaiveValueBefore(const Store& s, EventPos pos, std::string_view port) {
  std::optional<std::uint8_t> value;
  // The event at pos itself does not count and the latest match wins, so pos 0 yields no value and
  // a pos past the end reads the whole list.
  for (EventPos i = 0; i < pos && i < s.EventCount(); ++i) {
    if (s.EventPort(i) == port) value = s.EventValue(i);
  }
  return value;
}

EventPos NaiveSeekTime(const Store& s, std::int32_t time) {
  // Relies on times that do not fall along the list; when every event is earlier, the result is
  // EventCount.
  EventPos i = 0;
  while (i < s.EventCount() && s.EventTime(i) < time) ++i;
  return i;
}

EventPos NaiveFind(const Store& s, EventPos from, bool forward, std::string_view a,
                   std::string_view b) {
  const auto hit = [&](EventPos i) { return s.EventPort(i) == a || s.EventPort(i) == b; };
  if (forward) {
    for (EventPos i = std::max<EventPos>(from, 0); i < s.EventCount(); ++i) {
      if (hit(i)) return i;
    }
  } else {
    // A start past the end is pulled back to the last event; in an empty list that is -1 and the
    // loop does not run.
    for (EventPos i = std::min(from, s.EventCount() - 1); i >= 0; --i) {
      if (hit(i)) return i;
    }
  }
  return NoEvent;
}

// A store of several index blocks: port 00 changes often, 01 now and then,
// 02 only in one stretch, and 03 has nothing but its INIT event.
class StoreIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"00", "01", "02", "03"}) s.AddPort(name);
    std::int32_t time = 0;
    for (int i = 0; i < 30000; ++i) {
      time += static_cast<std::int32_t>(random() % 4);
      const auto pick = random() % 100;
      // Outside events 9000 to 11000 a draw of 95 or more still gives 01, so 02 gets roughly 100
      // events, all in that stretch.
      const char* port = pick < 80 ? "00" : pick < 95 || i < 9000 || i > 11000 ? "01" : "02";
      s.FindPort(port);
      s.NewEvent(port, time, static_cast<std::uint8_t>(random()), "", false, 0, s.EventCount() - 1,
                 NoEvent);
    }
  }

  void CheckQueries(int samples) {
    // Port 09 is not added in SetUp, so some queries ask for a port without any event.
    const char* names[] = {"00", "01", "02", "03", "09"};
    for (int q = 0; q < samples; ++q) {
      const EventPos pos = static_cast<EventPos>(random() % (s.EventCount() + 2));
      const char* a = names[random() % 5];
      const char* b = names[random() % 5];
      ASSERT_EQ(s.ValueBefore(pos, a), NaiveValueBefore(s, pos, a)) << pos << " " << a;
      const bool forward = random() % 2 == 0;
      ASSERT_EQ(s.FindPortEvent(pos, forward, a, b), NaiveFind(s, pos, forward, a, b))
          << pos << " " << a << " " << b << " " << forward;
      const auto time = static_cast<std::int32_t>(random() % (s.EventTime(s.EventCount() - 1) + 5));
      ASSERT_EQ(s.SeekTime(time), NaiveSeekTime(s, time)) << time;
    }
  }

  std::mt19937 random{20240601u};
  StoreFixture f;
  // Refers into f, so f has to be declared before it: members are initialised in the order of
  // declaration.
  Store& s = f.store;
};

TEST_F(StoreIndexTest, QueriesAgreeWithAWalk) { CheckQueries(400); }

TEST_F(StoreIndexTest, QueriesAgreeAfterEdits) {
  CheckQueries(50);
  for (int round = 0; round < 40; ++round) {
    const EventPos pos = static_cast<EventPos>(random() % s.EventCount());
    switch (random() % 4) {
      case 0:
        s.SetCurrentEvent(pos);
        s.DeleteEvent();
        break;
      case 1:
        s.FindPort("02");
        s.InsertEvent("02", s.EventTime(pos), static_cast<std::uint8_t>(random()), "E");
        break;
      case 2:
        s.SetEventValue(pos, static_cast<std::uint8_t>(random()));
        break;
      default:
        s.FindPort("00");
        // One later than the last event, so that appending keeps the times in order.
        s.NewEvent("00", s.EventTime(s.EventCount() - 1) + 1, 3, "", false, 0, s.EventCount() - 1,
                   NoEvent);
    }
    CheckQueries(20);
  }
  s.CompactEvents();
  CheckQueries(100);
}

TEST_F(StoreIndexTest, EdgesOfTheQueries) {
  const EventPos n = s.EventCount();
  EXPECT_EQ(s.ValueBefore(0, "00"), std::nullopt);
  EXPECT_EQ(s.ValueBefore(0, "03"), std::nullopt);
  EXPECT_EQ(s.ValueBefore(1, "03"), 255);  // INIT 03 is the first event
  EXPECT_EQ(s.ValueBefore(n, "03"), 255);
  EXPECT_EQ(s.ValueBefore(n + 100, "03"), 255);
  EXPECT_EQ(s.ValueBefore(n, "99"), std::nullopt);
  EXPECT_EQ(s.SeekTime(-5), 0);
  EXPECT_EQ(s.SeekTime(0), 0);
  EXPECT_EQ(s.SeekTime(s.EventTime(n - 1) + 1), n);
  EXPECT_EQ(s.FindPortEvent(n, true, "00", "01"), NoEvent);
  EXPECT_EQ(s.FindPortEvent(-1, false, "00", "01"), NoEvent);
  EXPECT_EQ(s.FindPortEvent(-7, true, "03", "03"), 0);
  EXPECT_EQ(s.FindPortEvent(n + 9, false, "03", "03"), 0);
  EXPECT_EQ(s.FindPortEvent(1, true, "03", "99"), NoEvent);
  EXPECT_EQ(s.FindPortEvent(n, true, "98", "99"), NoEvent);
}

// The end of the list on a block boundary: the query position starts a block
// that holds no event.
TEST(StoreIndex, ListEndingOnABlockBoundary) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  // The two INIT events count towards the 8192. Each appended event takes its own position as its
  // time, so the last one has time 8191 and seeking 8192 must run to the end.
  while (s.EventCount() < 2 * 4096) {
    s.FindPort("00");
    s.NewEvent("00", static_cast<std::int32_t>(s.EventCount()), 7, "", false, 0, s.EventCount() - 1,
               NoEvent);
  }
  const EventPos n = s.EventCount();
  EXPECT_EQ(s.ValueBefore(n, "01"), 255);
  EXPECT_EQ(s.ValueBefore(n, "00"), 7);
  EXPECT_EQ(s.FindPortEvent(n, false, "01", "01"), 0);
  EXPECT_EQ(s.FindPortEvent(n - 1, false, "00", "00"), n - 1);
  EXPECT_EQ(s.SeekTime(static_cast<std::int32_t>(n)), n);
}

TEST(StoreIndex, EmptyStore) {
  StoreFixture f;
  EXPECT_EQ(f.store.SeekTime(10), 0);
  EXPECT_EQ(f.store.ValueBefore(0, "00"), std::nullopt);
  EXPECT_EQ(f.store.FindPortEvent(0, true, "00", "01"), NoEvent);
  EXPECT_EQ(f.store.FindPortEvent(0, false, "00", "01"), NoEvent);
}

}  // namespace
}  // namespace tamrix::testing
