#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

std::optional<std::uint8_t> NaiveValueBefore(const Store& s, EventPos pos, std::string_view port) {
  std::optional<std::uint8_t> value;
  for (EventPos i = 0; i < pos && i < s.EventCount(); ++i) {
    if (s.EventPort(i) == port) value = s.EventValue(i);
  }
  return value;
}

EventPos NaiveLastBefore(const Store& s, EventPos pos, std::string_view port) {
  EventPos last = NoEvent;
  for (EventPos i = 0; i < pos && i < s.EventCount(); ++i) {
    if (s.EventPort(i) == port) last = i;
  }
  return last;
}

// The reader's look back from an event to its port's event before.
void CheckPortValueBefore(const Store& s, EventPos pos) {
  const std::optional<std::uint8_t> expected =
      pos >= 0 && pos < s.EventCount() ? NaiveValueBefore(s, pos, s.EventPort(pos)) : std::nullopt;
  Store::EventReader reader(s);
  ASSERT_EQ(reader.PortValueBefore(pos), expected) << pos;
}

EventPos NaiveSeekTime(const Store& s, std::int32_t time) {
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
    for (EventPos i = std::min(from, s.EventCount() - 1); i >= 0; --i) {
      if (hit(i)) return i;
    }
  }
  return NoEvent;
}

EventPos NaiveFindValue(const Store& s, EventPos from, std::string_view port, std::uint8_t zero,
                        std::uint8_t fill) {
  for (EventPos i = std::max<EventPos>(from, 0); i < s.EventCount(); ++i) {
    const std::uint8_t v = s.EventValue(i);
    if (s.EventPort(i) == port && (v & zero) == 0 && (v | fill) == 0xFF) return i;
  }
  return NoEvent;
}

EventPos NaiveFindLastValue(const Store& s, EventPos before, std::string_view port,
                            std::uint8_t zero, std::uint8_t fill) {
  for (EventPos i = std::min(before, s.EventCount()) - 1; i >= 0; --i) {
    const std::uint8_t v = s.EventValue(i);
    if (s.EventPort(i) == port && (v & zero) == 0 && (v | fill) == 0xFF) return i;
  }
  return NoEvent;
}

// A value search: exact values (both masks NOT value) or few free bits, so
// that some searches run long and others end soon.
void CheckValueSearch(const Store& s, EventPos pos, std::string_view port, std::mt19937& random) {
  const auto value = static_cast<std::uint8_t>(random());
  const auto loose = static_cast<std::uint8_t>(random() & random() & random());
  const auto zero = static_cast<std::uint8_t>(~value & ~loose);
  const auto fill = static_cast<std::uint8_t>(~value | loose);
  ASSERT_EQ(s.FindPortValue(pos, port, zero, fill), NaiveFindValue(s, pos, port, zero, fill))
      << pos << " " << port << " " << int(zero) << " " << int(fill);
  ASSERT_EQ(s.FindLastPortValue(pos, port, zero, fill),
            NaiveFindLastValue(s, pos, port, zero, fill))
      << "backward " << pos << " " << port << " " << int(zero) << " " << int(fill);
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
      const char* port = pick < 80 ? "00" : pick < 95 || i < 9000 || i > 11000 ? "01" : "02";
      s.FindPort(port);
      s.NewEvent(port, time, static_cast<std::uint8_t>(random()), "", false, 0, s.EventCount() - 1,
                 NoEvent);
    }
  }

  void CheckQueries(int samples) {
    const char* names[] = {"00", "01", "02", "03", "09"};
    for (int q = 0; q < samples; ++q) {
      const EventPos pos = static_cast<EventPos>(random() % (s.EventCount() + 2));
      const char* a = names[random() % 5];
      const char* b = names[random() % 5];
      ASSERT_EQ(s.ValueBefore(pos, a), NaiveValueBefore(s, pos, a)) << pos << " " << a;
      ASSERT_EQ(s.LastPortEventBefore(pos, a), NaiveLastBefore(s, pos, a)) << pos << " " << a;
      CheckPortValueBefore(s, pos);
      const bool forward = random() % 2 == 0;
      ASSERT_EQ(s.FindPortEvent(pos, forward, a, b), NaiveFind(s, pos, forward, a, b))
          << pos << " " << a << " " << b << " " << forward;
      const auto time = static_cast<std::int32_t>(random() % (s.EventTime(s.EventCount() - 1) + 5));
      ASSERT_EQ(s.SeekTime(time), NaiveSeekTime(s, time)) << time;
      CheckValueSearch(s, pos, a, random);
    }
    CheckBatches();
  }

  // The batch queries over ascending inputs (with repeats and both ends of
  // the list) give what the single ones give.
  void CheckBatches() {
    const EventPos n = s.EventCount();
    const std::int32_t end = s.EventTime(n - 1);
    std::vector<std::int32_t> times = {-3, 0};
    for (int k = 0; k < 60; ++k) times.push_back(static_cast<std::int32_t>(random() % (end + 3)));
    times.push_back(end);
    times.push_back(end + 1);
    std::sort(times.begin(), times.end());
    std::vector<EventPos> positions(times.size());
    s.SeekTimes(times, positions);
    // The expected answers of the ascending inputs from one walk each.
    EventPos walk = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
      while (walk < n && s.EventTime(walk) < times[k]) ++walk;
      ASSERT_EQ(positions[k], walk) << times[k];
    }
    std::vector<EventPos> last(positions.size());
    for (const char* port : {"00", "02", "03", "09"}) {
      s.LastPortEventsBefore(positions, port, last);
      EventPos expected = NoEvent;
      walk = 0;
      for (std::size_t k = 0; k < positions.size(); ++k) {
        for (; walk < positions[k]; ++walk) {
          if (s.EventPort(walk) == port) expected = walk;
        }
        ASSERT_EQ(last[k], expected) << positions[k] << " " << port;
      }
    }
  }

  std::mt19937 random{20240601u};
  StoreFixture f;
  Store& s = f.store;
};

TEST_F(StoreIndexTest, QueriesAgreeWithAWalk) { CheckQueries(400); }

// A list from bulk appends, as a file read leaves it: its blocks are known
// by their port masks only, and a query indexes just the blocks it looks
// into, so that the other blocks it reaches are not indexed yet. Port 02 has
// a few events far apart: its event before a place is often blocks away.
TEST(StoreIndexBulkTest, QueriesOnAFreshlyReadListAgreeWithAWalk) {
  std::mt19937 random{7u};
  const std::string_view names[] = {"00", "01", "02"};
  for (int round = 0; round < 40; ++round) {
    StoreFixture f;
    Store& s = f.store;
    for (const std::string_view name : names) s.AddPort(name);
    std::vector<AppendedEvent> batch;
    std::int32_t time = 1;
    for (int i = 0; i < 30000; ++i) {
      time += static_cast<std::int32_t>(random() % 4);
      const auto pick = random() % 10000;
      AppendedEvent record;
      record.time = time;
      record.port = pick < 8000 ? 0 : pick < 9996 ? 1 : 2;
      record.value = static_cast<std::uint8_t>(random());
      batch.push_back(record);
      if (batch.size() == 1000) {
        ASSERT_TRUE(s.AppendEvents(batch, "", names));
        batch.clear();
      }
    }
    const EventPos pos = static_cast<EventPos>(random() % (s.EventCount() + 1));
    const std::string_view port = names[round % 5 == 0 ? round % 3 : 2];
    // Before any query has indexed a block: the look back passes the
    // blocks whose masks leave the port out, from the last 02 event on.
    CheckPortValueBefore(s, pos);
    CheckPortValueBefore(s, NaiveFind(s, s.EventCount() - 1, false, "02", ""));
    switch (round % 4) {
      case 0:
        ASSERT_EQ(s.LastPortEventBefore(pos, port), NaiveLastBefore(s, pos, port)) << pos;
        break;
      case 1:
        ASSERT_EQ(s.FindPortEvent(pos, true, port, ""), NaiveFind(s, pos, true, port, "")) << pos;
        break;
      case 2:
        CheckValueSearch(s, pos, port, random);
        break;
      default: {
        const std::vector<EventPos> positions = {pos / 2, pos};
        std::vector<EventPos> last(positions.size());
        s.LastPortEventsBefore(positions, port, last);
        ASSERT_EQ(last[0], NaiveLastBefore(s, positions[0], port)) << positions[0];
        ASSERT_EQ(last[1], NaiveLastBefore(s, positions[1], port)) << positions[1];
      }
    }
  }
}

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
        s.NewEvent("00", s.EventTime(s.EventCount() - 1) + 1, 3, "", false, 0, s.EventCount() - 1,
                   NoEvent);
    }
    CheckQueries(20);
  }
  s.CompactEvents();
  CheckQueries(100);
}

// Edits in the middle and at the front after the index was built: the
// positions after the edit move, those before it stay.
TEST_F(StoreIndexTest, QueriesAgreeAfterEditsBeforeTheIndexedEnd) {
  CheckQueries(20);
  const EventPos middle = s.EventCount() / 2;
  s.FindPort("03");
  s.NewEvent("03", s.EventTime(middle), 9, "", false, 0, middle, middle + 1);
  CheckQueries(20);
  s.SetCurrentEvent(middle / 2);
  s.DeleteEvent();
  s.SetCurrentEvent(middle / 2);
  s.DeleteEvent();
  CheckQueries(20);
  // A new port's INIT event goes before all others.
  s.AddPort("04");
  EXPECT_EQ(s.LastPortEventBefore(1, "04"), 0);
  EXPECT_EQ(s.LastPortEventBefore(s.EventCount(), "04"), 0);
  CheckQueries(20);
}

TEST_F(StoreIndexTest, QueriesAgreeAfterCompaction) {
  // Every third event repeats its port's value, so that compaction removes
  // a good part of the list.
  std::map<std::string, std::uint8_t, std::less<>> values;
  for (EventPos pos = 0; pos < s.EventCount(); ++pos) {
    const std::string port(s.EventPort(pos));
    if (pos % 3 == 0 && values.contains(port)) s.SetEventValue(pos, values[port]);
    values[port] = s.EventValue(pos);
  }
  CheckQueries(20);
  const EventPos before = s.EventCount();
  s.CompactEvents();
  ASSERT_LT(s.EventCount(), before);
  CheckQueries(100);
}

// Emptying the store renumbers the port names; the old lists must not answer
// for the new names.
TEST_F(StoreIndexTest, QueriesAgreeAfterFreeingAndRefilling) {
  CheckQueries(20);
  s.FreeEvents();
  EXPECT_EQ(s.LastPortEventBefore(10, "00"), NoEvent);
  EXPECT_EQ(s.FindPortEvent(0, true, "00", "01"), NoEvent);
  s.FreePorts();
  for (const char* name : {"03", "02"}) s.AddPort(name);
  for (int i = 0; i < 500; ++i) {
    const char* port = i % 3 == 0 ? "02" : "00";
    s.AddPort(port);
    s.NewEvent(port, i, static_cast<std::uint8_t>(i), "", false, 0, s.EventCount() - 1, NoEvent);
  }
  EXPECT_EQ(s.LastPortEventBefore(s.EventCount(), "01"), NoEvent);
  CheckQueries(100);
}

// The batch queries take unsorted inputs too, at the pace of single ones.
TEST_F(StoreIndexTest, BatchQueriesOnUnsortedInputs) {
  const std::vector<std::int32_t> times = {500, 3, 90000, 0, 20000};
  std::vector<EventPos> positions(times.size());
  s.SeekTimes(times, positions);
  for (std::size_t k = 0; k < times.size(); ++k)
    EXPECT_EQ(positions[k], NaiveSeekTime(s, times[k]));
  const std::vector<EventPos> from = {s.EventCount(), 7, 0, 12000, -4};
  std::vector<EventPos> last(from.size());
  s.LastPortEventsBefore(from, "01", last);
  for (std::size_t k = 0; k < from.size(); ++k)
    EXPECT_EQ(last[k], NaiveLastBefore(s, from[k], "01"));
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
  EXPECT_EQ(s.LastPortEventBefore(0, "03"), NoEvent);
  EXPECT_EQ(s.LastPortEventBefore(-2, "03"), NoEvent);
  EXPECT_EQ(s.LastPortEventBefore(n + 100, "03"), 0);
  EXPECT_EQ(s.LastPortEventBefore(n, "99"), NoEvent);
  // INIT 03 (value 255) is found from before the list, not from past its end.
  EXPECT_EQ(s.FindPortValue(-4, "03", 0x00, 0xFF), 0);
  EXPECT_EQ(s.FindPortValue(0, "03", 0x00, 0x00), 0);
  EXPECT_EQ(s.FindPortValue(n, "03", 0x00, 0xFF), NoEvent);
  EXPECT_EQ(s.FindPortValue(0, "99", 0x00, 0xFF), NoEvent);
  // Backwards the same event is found from past the end, not from its own place.
  EXPECT_EQ(s.FindLastPortValue(n + 50, "03", 0x00, 0xFF), 0);
  EXPECT_EQ(s.FindLastPortValue(1, "03", 0x00, 0x00), 0);
  EXPECT_EQ(s.FindLastPortValue(0, "03", 0x00, 0xFF), NoEvent);
  EXPECT_EQ(s.FindLastPortValue(-3, "00", 0x00, 0xFF), NoEvent);
  EXPECT_EQ(s.FindLastPortValue(n, "99", 0x00, 0xFF), NoEvent);
}

// The end of the list on a block boundary: the query position starts a block
// that holds no event.
TEST(StoreIndex, ListEndingOnABlockBoundary) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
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

// The compaction leaves each block it changed with its port mask and no
// index; a query that goes on to an earlier or later block of the port
// indexes that block first. Each query on a store of its own, so that no
// other query has indexed the blocks before.
TEST(StoreIndex, QueriesReachBlocksKnownOnlyByTheirMask) {
  const auto build = [](Store& s) {
    s.AddPort("00");
    s.AddPort("01");
    // Port 00 in the first blocks, then 01 alone; every other event repeats.
    for (int i = 0; i < 36000; ++i) {
      const char* port = i < 12000 ? "00" : "01";
      s.FindPort(port);
      s.NewEvent(port, i + 1, static_cast<std::uint8_t>(i / 2), "", false, 0, s.EventCount() - 1,
                 NoEvent);
    }
    s.CompactAllEvents();
  };
  struct Query {
    const char* what;
    std::function<EventPos(const Store&)> query;
    std::function<EventPos(const Store&)> walk;
  };
  const Query queries[] = {
      {"the last 00 event before the end",
       [](const Store& s) { return s.LastPortEventBefore(s.EventCount(), "00"); },
       [](const Store& s) { return NaiveLastBefore(s, s.EventCount(), "00"); }},
      {"the same as a batch",
       [](const Store& s) {
         std::vector<EventPos> last(1);
         s.LastPortEventsBefore(std::vector<EventPos>{s.EventCount()}, "00", last);
         return last[0];
       },
       [](const Store& s) { return NaiveLastBefore(s, s.EventCount(), "00"); }},
      {"the first 01 event after its INIT event",
       [](const Store& s) { return s.FindPortEvent(2, true, "01", "01"); },
       [](const Store& s) { return NaiveFind(s, 2, true, "01", "01"); }},
  };
  for (const Query& q : queries) {
    StoreFixture f;
    build(f.store);
    ASSERT_GT(f.store.EventCount(), 3 * 4096);
    const EventPos found = q.query(f.store);
    EXPECT_EQ(found, q.walk(f.store)) << q.what;
  }
}

TEST(StoreIndex, EmptyStore) {
  StoreFixture f;
  EXPECT_EQ(f.store.SeekTime(10), 0);
  EXPECT_EQ(f.store.ValueBefore(0, "00"), std::nullopt);
  EXPECT_EQ(f.store.FindPortEvent(0, true, "00", "01"), NoEvent);
  EXPECT_EQ(f.store.FindPortEvent(0, false, "00", "01"), NoEvent);
  EXPECT_EQ(f.store.LastPortEventBefore(0, "00"), NoEvent);
  EXPECT_EQ(f.store.FindPortValue(0, "00", 0x00, 0xFF), NoEvent);
  std::vector<EventPos> positions(2, 5);
  f.store.SeekTimes(std::vector<std::int32_t>{1, 2}, positions);
  EXPECT_EQ(positions, (std::vector<EventPos>{0, 0}));
  f.store.LastPortEventsBefore(std::vector<EventPos>{0, 1}, "00", positions);
  EXPECT_EQ(positions, (std::vector<EventPos>{NoEvent, NoEvent}));
}

}  // namespace
}  // namespace tamrix::testing
