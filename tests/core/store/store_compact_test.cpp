/*
 * Checks what CompactEvents leaves of an event list: an event that repeats its port's running
 * value goes, and of several changes of one port at one time the last stays, though an event
 * remarked INIT is not removed for a later change. The tests fill a store with AddPort, which puts
 * an INIT event of value 255 at the front, and with Append, run the pass, then compare events,
 * cursors, port records and heap use. Leading events at time 0 with value 255 are passed over, and
 * port values are reset only when something follows them. Random lists are compared with
 * ReferenceCompact, a plain version of these rules.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

// One event as a test lists it. ReferenceCompact also uses it as the state of a port: time is the
// last change, value the running value, and the remark has no part there.
struct Ev {
  std::int32_t time;
  std::string port;
  std::uint8_t value;
  std::string remark;
};

// Builds the event list exactly as given (ports must exist already).
void Append(Store& s, const std::vector<Ev>& events) {
  for (const Ev& e : events) {
    // The last two arguments are the neighbours, here the last event and none after it, so a test
    // has to list its events in time order itself.
    s.NewEvent(e.port, e.time, e.value, e.remark, false, 0, s.EventCount() - 1, NoEvent);
  }
}

// The event at 10 repeats the 255 of the INIT event and goes; 15 at time 20 is a change, but 7 at
// the same time replaces it. Two of four records return to the heap.
TEST(CompactEvents, KeepsTheLaterOfTwoChangesAtOneTime) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  Append(s, {{10, "00", 255, "A"}, {20, "00", 15, "B"}, {20, "00", 7, "C"}});
  const auto used = f.heap.Used();
  s.CompactEvents();
  EXPECT_EQ(EventsText(s), "0 00 255 INIT | 20 00 7 C");
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_EQ(s.CurrentPort()->Value, 7);
  EXPECT_EQ(s.CurrentPort()->LastChange, 20);
  EXPECT_EQ(f.heap.Used(), used - 2 * EventRecordSize);
}

TEST(CompactEvents, Cases) {
  struct Case {
    const char* what;
    std::vector<Ev> events;  // after the INIT events of 00 and 01
    std::string expected;
  };
  // In the third case the 5 of "b" repeats "a" and goes first. When 6 arrives at the same time,
  // the look back must therefore reach "a" and remove it too, or two changes at time 10 would
  // remain.
  const Case cases[] = {
      {"repeats of the running value go",
       {{10, "00", 5, ""}, {20, "00", 5, ""}, {30, "01", 255, ""}, {40, "01", 9, ""}},
       "0 01 255 INIT | 0 00 255 INIT | 10 00 5 | 40 01 9"},
      {"of three changes at one time the last stays",
       {{20, "00", 1, "a"}, {20, "00", 2, "b"}, {20, "00", 3, "c"}},
       "0 01 255 INIT | 0 00 255 INIT | 20 00 3 c"},
      {"a deleted repeat does not shield the earlier change",
       {{10, "00", 5, "a"}, {10, "00", 5, "b"}, {10, "00", 6, "c"}},
       "0 01 255 INIT | 0 00 255 INIT | 10 00 6 c"},
      {"changes of other ports at the same time are kept",
       {{10, "00", 1, ""}, {10, "01", 2, ""}, {10, "00", 3, ""}},
       "0 01 255 INIT | 0 00 255 INIT | 10 01 2 | 10 00 3"},
      {"a change back to FF is a change",
       {{10, "00", 5, ""}, {20, "00", 255, ""}},
       "0 01 255 INIT | 0 00 255 INIT | 10 00 5 | 20 00 255"},
      {"a change at time 0 keeps the INIT event",
       {{0, "00", 5, "x"}},
       "0 01 255 INIT | 0 00 255 INIT | 0 00 5 x"},
      {"an event remarked INIT stays beside a later change at its time",
       {{5010, "00", 15, "INIT"}, {5010, "00", 13, ""}},
       "0 01 255 INIT | 0 00 255 INIT | 5010 00 15 INIT | 5010 00 13"},
      {"the last event deleted",
       {{10, "00", 5, ""}, {20, "00", 5, ""}},
       "0 01 255 INIT | 0 00 255 INIT | 10 00 5"},
  };
  for (const auto& c : cases) {
    StoreFixture f;
    Store& s = f.store;
    s.AddPort("00");
    // Port 01 is added last, so its INIT event stands first in each expected text.
    s.AddPort("01");
    Append(s, c.events);
    s.CompactEvents();
    EXPECT_EQ(EventsText(s), c.expected) << c.what;
    // The cursor ends on the last event left, even when the pass deleted the one behind it: in the
    // last case that is position 2, the event at 10.
    EXPECT_EQ(s.CurrentEvent(), s.EventCount() - 1) << c.what;
  }
}

// X has value 255 at time 0, so it belongs to the leading run and is not removed as a repeat. Y
// then changes the port at time 0, and the look back removes X, the nearest event of the port, and
// goes no further: the INIT event stays.
TEST(CompactEvents, AnEarlierSameTimeEventInTheLeadingRunGoesUnlessInit) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  Append(s, {{0, "00", 255, "X"}, {0, "00", 5, "Y"}});
  s.CompactEvents();
  EXPECT_EQ(EventsText(s), "0 00 255 INIT | 0 00 5 Y");
}

TEST(CompactEvents, WholeListUntouchedLeavesPortValues) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  // A value and time that no event explains, so that a reset by the pass would show.
  s.PortAt(0).Value = 3;
  s.PortAt(0).LastChange = 40;
  s.FirstEvent();
  s.FirstPort();
  s.CompactEvents();
  EXPECT_EQ(s.EventCount(), 2);
  EXPECT_EQ(s.PortAt(0).Value, 3);
  EXPECT_EQ(s.PortAt(0).LastChange, 40);
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_EQ(s.CurrentPort()->Name, "00");  // port of the last event looked at
}

// The event at 40 repeats 7 and goes, so the last change of port 00 stays at 30. Port 00 is still
// the current one, because that deleted event was the last looked at.
TEST(CompactEvents, PortValuesAfterThePass) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  s.AddPort("02");
  Append(s, {{10, "00", 5, ""}, {20, "01", 6, ""}, {30, "00", 7, ""}, {40, "00", 7, ""}});
  s.PortAt(2).Value = 1;
  s.PortAt(2).LastChange = 99;
  s.CompactEvents();
  EXPECT_EQ(s.PortAt(0).Value, 7);
  EXPECT_EQ(s.PortAt(0).LastChange, 30);
  EXPECT_EQ(s.PortAt(1).Value, 6);
  EXPECT_EQ(s.PortAt(1).LastChange, 20);
  EXPECT_EQ(s.PortAt(2).Value, 255);  // no event after the INIT run
  EXPECT_EQ(s.PortAt(2).LastChange, 0);
  EXPECT_EQ(s.CurrentPort()->Name, "00");
}

// The events of 01 outlive its record. The pass adds the port again, behind 00 in the port list,
// and with it a second INIT event at the front, so the last event moves from position 3 to 4.
TEST(CompactEvents, CreatesTheMissingPortOfAnEvent) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  Append(s, {{10, "01", 5, ""}, {20, "00", 4, ""}});
  s.FindPort("01");
  s.DeletePort();
  s.CompactEvents();
  EXPECT_EQ(PortsText(s), "00 01");
  EXPECT_EQ(EventsText(s), "0 01 255 INIT | 0 01 255 INIT | 0 00 255 INIT | 10 01 5 | 20 00 4");
  EXPECT_EQ(s.PortAt(1).Value, 5);
  EXPECT_EQ(s.PortAt(1).LastChange, 10);
  EXPECT_EQ(s.CurrentPort()->Name, "00");
  EXPECT_EQ(s.CurrentEvent(), 4);
}

// Port 07 never gets a record, yet its 5 at time 20 is recognised as a repeat and its 6 at time 30
// as a change.
TEST(CompactEvents, WithoutMemoryForAMissingPortStillCompactsByName) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  Append(s, {{10, "07", 5, ""}, {20, "07", 5, ""}, {30, "00", 1, ""}, {30, "07", 6, ""}});
  // Even the record an event deletion gives back is not enough for a port.
  ASSERT_TRUE(f.heap.Allocate(f.heap.LargestFreeBlock() - 10000));
  s.CompactEvents();
  EXPECT_TRUE(f.outOfMemory);
  EXPECT_EQ(PortsText(s), "00");
  EXPECT_EQ(EventsText(s), "0 00 255 INIT | 10 07 5 | 30 00 1 | 30 07 6");
  EXPECT_EQ(s.PortAt(0).Value, 1);
}

TEST(CompactEvents, NothingWithoutPortsOrEvents) {
  StoreFixture f;
  Store& s = f.store;
  s.CompactEvents();
  // With port 00 on record this event would go as a repeat of 255, as in CanEmptyTheList. Without
  // any port the pass leaves both the list and the cursor alone.
  Append(s, {{10, "00", 255, ""}});
  s.SetCurrentEvent(NoEvent);
  s.CompactEvents();
  EXPECT_EQ(s.EventCount(), 1);
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
}

TEST(CompactEvents, CanEmptyTheList) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.FirstEvent();
  // Without the INIT event no leading run exists. A port still starts from 255, so the only event
  // counts as a repeat and goes.
  s.DeleteEvent();
  Append(s, {{10, "00", 255, ""}});
  s.CompactEvents();
  EXPECT_EQ(s.EventCount(), 0);
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
}

// The algorithm written out on a linked list, event by event, to compare
// the one-pass version against.
std::vector<Ev> ReferenceCompact(std::vector<Ev> input, std::map<std::string, Ev>& state) {
  std::list<Ev> list(input.begin(), input.end());
  auto it = list.begin();
  while (it != list.end() && it->time == 0 && it->value == 255) ++it;
  // Nothing follows the leading run: the caller's state stays as it was, like the port records in
  // the store.
  if (it == list.end()) return input;
  for (auto& [name, s] : state) s = {0, name, 255, ""};
  while (it != list.end()) {
    // The caller must have entered each port with value 255; an entry made here would start from
    // value 0.
    Ev& p = state[it->port];
    if (it->value == p.value) {
      // The state keeps the time of the last real change; a repeat does not move it.
      it = list.erase(it);
      continue;
    }
    if (it->time == p.time) {
      // A reverse iterator made from it refers to the event before it, so the walk back starts
      // there.
      for (auto back = std::make_reverse_iterator(it); back != list.rend(); ++back) {
        if (back->port != it->port) continue;
        // base() lies one place behind the element a reverse iterator refers to, hence the step
        // before it. List iterators to other elements survive the erase, so the outer loop can go
        // on from it.
        if (back->remark != "INIT") list.erase(std::next(back).base());
        // Only the nearest event of the port is looked at, whether it was removed or kept as INIT.
        break;
      }
    }
    p.time = it->time;
    p.value = it->value;
    ++it;
  }
  return {list.begin(), list.end()};
}

TEST(CompactEvents, AgreesWithTheStepByStepAlgorithm) {
  std::mt19937 random(1234);
  const std::vector<std::string> names = {"00", "01", "02"};
  const std::vector<std::string> remarks = {"INIT", "A", "B", std::string(NoRemarkMark)};
  for (int round = 0; round < 300; ++round) {
    StoreFixture f;
    Store& s = f.store;
    for (const auto& name : names) s.AddPort(name);
    std::vector<Ev> events;
    // The reference needs the INIT events that AddPort made as well; they are the first three
    // entries and are skipped when the rest is appended to the store.
    for (EventPos i = 0; i < s.EventCount(); ++i) {
      const EventView e = s.Event(i);
      events.push_back({e.Time, std::string(e.Port), e.Value, std::string(e.Remark)});
    }
    std::int32_t time = 0;
    // A few lists of several blocks, so that the pass crosses block bounds.
    const int count = round % 100 == 99 ? 20000 : static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Time moves on only now and then, and half of the values are 255, so that repeats and
      // several changes at one time are frequent.
      if (random() % 3 == 0) time += static_cast<std::int32_t>(random() % 3);
      const auto value = static_cast<std::uint8_t>(random() % 2 ? 255 : random() % 3);
      events.push_back(
          {time, names[random() % names.size()], value, remarks[random() % remarks.size()]});
    }
    Append(s, {events.begin() + 3, events.end()});

    std::map<std::string, Ev> state;
    for (const auto& name : names) state[name] = {0, name, 255, ""};
    const std::vector<Ev> expected = ReferenceCompact(events, state);
    s.CompactEvents();

    ASSERT_EQ(s.EventCount(), static_cast<std::int64_t>(expected.size())) << round;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const EventView e = s.Event(static_cast<EventPos>(i));
      EXPECT_EQ(e.Time, expected[i].time) << round << " @" << i;
      EXPECT_EQ(e.Port, expected[i].port) << round << " @" << i;
      EXPECT_EQ(e.Value, expected[i].value) << round << " @" << i;
      EXPECT_EQ(e.Remark, expected[i].remark) << round << " @" << i;
    }
    const bool onlyLeadingRun = std::all_of(
        events.begin(), events.end(), [](const Ev& e) { return e.time == 0 && e.value == 255; });
    // For a list that is all leading run the reference computes no port state, so there is nothing
    // to compare.
    if (!onlyLeadingRun) {
      for (int p = 0; p < s.PortCount(); ++p) {
        const Ev& want = state[s.PortAt(p).Name];
        EXPECT_EQ(s.PortAt(p).Value, want.value) << round;
        EXPECT_EQ(s.PortAt(p).LastChange, want.time) << round;
      }
    }
    // Each deleted event must have given its record back to the heap.
    EXPECT_EQ(f.heap.Used(), 3 * PortRecordSize + expected.size() * EventRecordSize);
  }
}

}  // namespace
}  // namespace tamrix::testing
