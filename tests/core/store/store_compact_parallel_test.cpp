// CompactAllEvents on several threads cuts the list into ranges of blocks;
// on random stores it gives exactly the result of the walk on one thread:
// the same events in the same order, ports, heap, cursors, and the same
// behaviour of CompactEvents afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

const std::vector<std::string> Names = {"00", "01", "02", "03", "0A", "0B"};
const std::vector<std::string> Remarks = {"INIT", "A", "B", std::string(NoRemarkMark),
                                          std::string(NoRemarkMark)};

// How one random store is made; every copy of it is made from the same seed.
struct Recipe {
  std::uint32_t seed = 0;
  int events = 0;
  int ports = 0;              // of Names, the first ones get a record first
  bool deletePort = false;    // one port loses its record, its events stay
  bool strangerPort = false;  // events of a port that never had a record
  bool narrowMask = false;    // port 01 has a mask of 0F
  int leadingEvents = 0;      // events at time 0 with the port's mask first
  int zeroEvents = 0;         // then events at time 0 of any value
  int edits = 0;              // inserts, deletions and splices before the pass
};

std::string EventText(const Store& s, EventPos pos) {
  const EventView e = s.Event(pos);
  return std::to_string(e.Time) + " " + std::string(e.Port) + " " + std::to_string(e.Value) + " " +
         std::string(e.Remark == NoRemarkMark ? "" : e.Remark);
}

// One random edit of the kinds that leave blocks uneven.
void RandomEdit(Store& s, std::mt19937& random, std::int32_t span, int ports) {
  const auto time = static_cast<std::int32_t>(random() % static_cast<unsigned>(span + 1));
  const std::string& port = Names[random() % static_cast<unsigned>(ports)];
  const auto value = static_cast<std::uint8_t>(random() % 4);
  const std::string& remark = Remarks[random() % Remarks.size()];
  const std::int64_t count = s.EventCount();
  switch (random() % 6) {
    case 0: {
      // A burst in one place: the block grows past its limit and splits.
      const int burst = 1 + static_cast<int>(random() % 3000);
      for (int i = 0; i < burst; ++i) {
        s.FindPort(port);
        s.InsertEvent(port, time, static_cast<std::uint8_t>(random() % 3), remark);
      }
      break;
    }
    case 1:
      s.FindPort(port);
      s.InsertEvent(port, time, value, remark);
      break;
    case 2:
      if (count == 0) break;
      for (int i = 0, n = 1 + static_cast<int>(random() % 50); i < n && s.EventCount() > 0; ++i) {
        s.SetCurrentEvent(static_cast<EventPos>(random() % static_cast<unsigned>(s.EventCount())));
        s.DeleteEvent();
      }
      break;
    case 3:
      if (count == 0) break;
      s.SetEventValue(static_cast<EventPos>(random() % static_cast<unsigned>(count)), value);
      break;
    default: {
      // A wide window that loses most of two ports' events: blocks shrink
      // and join their neighbours.
      const std::int32_t width = 1 + static_cast<std::int32_t>(random() % (span / 3 + 2));
      const int n = static_cast<int>(random() % 20);
      const std::vector<EventView> events =
          RandomWindowEvents(random, time, width, n, Names, Remarks);
      SpliceWindow(s, time, time + width, Names[0], Names[1], events);
      break;
    }
  }
}

// The list as a loaded file leaves it: appended in time order, with runs
// at one time, repeated values as pin lines make them, INIT remarks and
// events at time 0; then the edits.
std::int32_t Build(Store& s, const Recipe& recipe) {
  std::mt19937 random(recipe.seed);
  for (int p = 0; p < recipe.ports; ++p) s.AddPort(Names[static_cast<std::size_t>(p)]);
  if (recipe.narrowMask && recipe.ports > 1) s.PortAt(1).Mask = 0x0F;
  const int names = recipe.ports + (recipe.strangerPort ? 1 : 0);
  const auto append = [&](const std::string& port, std::int32_t time, std::uint8_t value,
                          const std::string& remark) {
    s.FindPort(port);
    s.NewEvent(port, time, value, remark, false, 0, s.EventCount() - 1, NoEvent);
  };
  for (int i = 0; i < recipe.leadingEvents; ++i) {
    const auto p = static_cast<std::size_t>(random() % static_cast<unsigned>(recipe.ports));
    append(Names[p], 0, recipe.narrowMask && p == 1 ? 0x0F : 255, Remarks[random() % 2]);
  }
  std::vector<std::uint8_t> last(Names.size(), 255);
  std::int32_t time = 0;
  int sameTime = recipe.zeroEvents;  // events still to come at this time
  // In a quiet run the common ports only repeat their values, so that the
  // blocks there change only through the rare ports' events.
  bool quiet = false;
  for (int i = 0; i < recipe.events; ++i) {
    if (sameTime > 0) {
      --sameTime;
    } else if (random() % 3000 == 0) {
      // A long run at one time, so that a range starts within it.
      sameTime = 500 + static_cast<int>(random() % 12000);
      quiet = random() % 2 == 0;
    } else if (random() % 2 == 0) {
      time += 1 + static_cast<std::int32_t>(random() % 3);
    }
    // The later ports are rarer, and within a run at one time very rare:
    // their last event is often ranges back.
    auto p = static_cast<std::size_t>(random() % static_cast<unsigned>(names));
    if (random() % (sameTime > 0 ? 3000 : 4) != 0) {
      p = std::min(p, static_cast<std::size_t>(random() % 2));
    }
    std::uint8_t value = last[p];
    switch (quiet && sameTime > 0 && p < 2 ? 0 : random() % 4) {
      case 0:
        break;  // a repeat
      case 1:
        value = static_cast<std::uint8_t>(value ^ (1u << (random() % 8)));
        break;
      default:
        value = static_cast<std::uint8_t>(random() % 2 ? random() % 3 : 255);
        break;
    }
    last[p] = value;
    append(Names[p], time, value, Remarks[random() % Remarks.size()]);
  }
  for (int e = 0; e < recipe.edits; ++e) RandomEdit(s, random, time, recipe.ports);
  if (recipe.deletePort && recipe.ports > 2) {
    s.FindPort(Names[2]);
    s.DeletePort();
  }
  s.AddMark(time / 2);
  s.AddMark(time);
  s.SetCurrentMark(0);
  return time;
}

void ExpectSame(StoreFixture& a, StoreFixture& b, const std::string& where) {
  Store& x = a.store;
  Store& y = b.store;
  ASSERT_EQ(x.EventCount(), y.EventCount()) << where;
  for (EventPos pos = 0; pos < x.EventCount(); ++pos) {
    ASSERT_EQ(EventText(x, pos), EventText(y, pos)) << where << " at " << pos;
  }
  ASSERT_EQ(PortsText(x), PortsText(y)) << where;
  for (int p = 0; p < x.PortCount(); ++p) {
    EXPECT_EQ(x.PortAt(p).Value, y.PortAt(p).Value) << where << " port " << p;
    EXPECT_EQ(x.PortAt(p).LastChange, y.PortAt(p).LastChange) << where << " port " << p;
  }
  EXPECT_EQ(a.heap.Used(), b.heap.Used()) << where;
  EXPECT_EQ(a.outOfMemory, b.outOfMemory) << where;
  EXPECT_EQ(x.CurrentEvent(), y.CurrentEvent()) << where;
  EXPECT_EQ(x.CurrentPortIndex(), y.CurrentPortIndex()) << where;
  EXPECT_EQ(x.MarkCount(), y.MarkCount()) << where;
  EXPECT_EQ(x.CurrentMark(), y.CurrentMark()) << where;
  // The same blocks, marked the same for the next CompactEvents.
  const std::vector<Store::BlockShape> xs = x.BlockShapes();
  const std::vector<Store::BlockShape> ys = y.BlockShapes();
  ASSERT_EQ(xs.size(), ys.size()) << where;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    EXPECT_EQ(xs[k].start, ys[k].start) << where << " block " << k;
    EXPECT_EQ(xs[k].events, ys[k].events) << where << " block " << k;
    EXPECT_EQ(xs[k].marked, ys[k].marked) << where << " block " << k;
  }
}

TEST(CompactAllEventsInParallel, AgreesWithTheWalkOnOneThread) {
  std::mt19937 random(8051);
  std::vector<Recipe> recipes;
  for (std::uint32_t n = 0; n < 28; ++n) {
    Recipe r;
    r.seed = static_cast<std::uint32_t>(random());
    // Mostly several blocks, now and then less than one.
    r.events =
        n % 7 == 6 ? static_cast<int>(random() % 3000) : 6000 + static_cast<int>(random() % 40000);
    r.ports = 2 + static_cast<int>(random() % 4);
    r.deletePort = random() % 5 == 0;
    r.strangerPort = random() % 6 == 0;
    r.narrowMask = random() % 3 == 0;
    r.leadingEvents = random() % 2 ? static_cast<int>(random() % 6000) : 0;
    r.zeroEvents = random() % 3 == 0 ? static_cast<int>(random() % 15000) : 0;
    r.edits = random() % 4 == 0 ? 0 : static_cast<int>(random() % 30);
    recipes.push_back(r);
  }
  // Nothing but the leading run.
  recipes.push_back({1, 0, 3, false, false, false, 12000, 0, 0});

  for (std::size_t n = 0; n < recipes.size(); ++n) {
    const Recipe& recipe = recipes[n];
    const int threads[] = {1, 2, 3, 7};
    std::vector<std::unique_ptr<StoreFixture>> stores;
    std::int32_t span = 0;
    for (const int t : threads) {
      stores.push_back(std::make_unique<StoreFixture>());
      span = Build(stores.back()->store, recipe);
      stores.back()->store.SetCompactThreads(t);
    }
    const auto where = [&](std::size_t k, const std::string& when) {
      return "store " + std::to_string(n) + ", " + std::to_string(threads[k]) + " threads" + when;
    };
    for (auto& f : stores) f->store.CompactAllEvents();
    for (std::size_t k = 1; k < stores.size(); ++k)
      ExpectSame(*stores[0], *stores[k], where(k, ""));
    // What the pass marked for the next one.
    for (auto& f : stores) f->store.CompactEvents();
    for (std::size_t k = 1; k < stores.size(); ++k) {
      ExpectSame(*stores[0], *stores[k], where(k, ", compacted again"));
    }
    if (::testing::Test::HasFailure()) return;
    // Edits after the pass, and the pass that looks only where they were.
    std::mt19937 edits(recipe.seed + 1);
    for (int round = 0; round < 4; ++round) {
      const std::uint32_t seed = static_cast<std::uint32_t>(edits());
      for (auto& f : stores) {
        std::mt19937 same(seed);
        for (int e = 0; e < 3; ++e) RandomEdit(f->store, same, span, recipe.ports);
        f->store.CompactEvents();
      }
      for (std::size_t k = 1; k < stores.size(); ++k) {
        ExpectSame(*stores[0], *stores[k], where(k, ", edit round " + std::to_string(round)));
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tamrix::testing
