/*
 * Checks the basic edits of a store: inserting, linking and deleting events, moving the cursors,
 * adding marks and freeing the lists. InsertEvent finds the place by time and moves the cursor to
 * the new event, while NewEvent links the event between neighbours the caller names and leaves the
 * cursor on the event it was on. Both take the record from a heap of limited size, so several
 * tests leave an exact number of free bytes and check that a refusal changes no list. Positions
 * are indexes into the list, so an insertion or deletion shifts those behind it.
 */
#include <gtest/gtest.h>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

// The second event at 5 goes behind the first, to position 3, because equal times keep the order
// of insertion. The port's value is that of the latest insertion, 4 at time 0, not that of the
// latest time.
TEST(StoreEvents, InsertEventKeepsTimeOrderAndInsertionOrderOfEqualTimes) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  EXPECT_EQ(s.InsertEvent("00", 5, 1, "first5"), Msg::Ok);
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_EQ(s.InsertEvent("00", 3, 2, "three"), Msg::Ok);
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_EQ(s.InsertEvent("00", 5, 3, "second5"), Msg::Ok);
  EXPECT_EQ(s.CurrentEvent(), 3);
  EXPECT_EQ(s.InsertEvent("00", 0, 4, "zero"), Msg::Ok);
  EXPECT_EQ(s.CurrentEvent(), 1);  // after the INIT event at time 0
  EXPECT_EQ(EventsText(s),
            "0 00 255 INIT | 0 00 4 zero | 3 00 2 three | 5 00 1 first5 | 5 00 3 second5");
  EXPECT_EQ(s.CurrentPort()->Value, 4);
}

TEST(StoreEvents, AReservationBeyondTheMachineIsOnlyAHint) {
  // A heap set far larger than the machine, and a file size that asks for
  // more room than any machine has: the store goes on without the room.
  StoreFixture f(UINT64_MAX);
  // The reservations must neither throw nor set the shortage flag, and the list has to work
  // normally afterwards.
  Store& s = f.store;
  for (const std::int64_t count : {INT64_MAX, INT64_MAX / 12, std::int64_t{1} << 40}) {
    s.ReserveEvents(count);
  }
  s.AddPort("01");
  EXPECT_EQ(s.InsertEvent("01", 7, 9, "R"), Msg::Ok);
  EXPECT_EQ(EventsText(s), "0 01 255 INIT | 7 01 9 R");
  EXPECT_FALSE(f.outOfMemory);
}

TEST(StoreEvents, InsertEventIntoAnEmptyList) {
  StoreFixture f;
  Store& s = f.store;
  // No port was added, so there is no INIT event, and the insertion does not need a port record.
  EXPECT_EQ(s.InsertEvent("01", 7, 9, "R"), Msg::Ok);
  EXPECT_EQ(EventsText(s), "7 01 9 R");
  EXPECT_EQ(s.CurrentEvent(), 0);
}

TEST(StoreEvents, RemarksAreCutTo16Characters) {
  StoreFixture f;
  f.store.InsertEvent("01", 7, 9, "0123456789ABCDEFGHIJ");
  EXPECT_EQ(f.store.EventRemark(0), "0123456789ABCDEF");
  f.store.SetEventRemark(0, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(f.store.EventRemark(0), "abcdefghijklmnop");
}

// An event needs 10035 free bytes; on refusal the list is unchanged, the
// flag is cleared again and the walk's cursor remains.
TEST(StoreEvents, InsertEventMemoryGuard) {
  // The two sides of the limit: 10034 free bytes are one too few, 10035 are just enough.
  for (const std::uint64_t free : {10034u, 10035u}) {
    StoreFixture f;
    Store& s = f.store;
    s.AddPort("00");
    s.InsertEvent("00", 10, 1, "A");
    s.InsertEvent("00", 30, 2, "B");
    // Takes all of the free block but the bytes under test.
    ASSERT_TRUE(f.heap.Allocate(f.heap.LargestFreeBlock() - free));
    const std::string before = EventsText(s);
    const MessageCode code = s.InsertEvent("00", 20, 3, "C");
    EXPECT_FALSE(f.outOfMemory);
    if (free < 10035) {
      EXPECT_EQ(code, Msg::NoMemoryData);
      EXPECT_EQ(EventsText(s), before);
      EXPECT_EQ(s.CurrentEvent(), 2);  // the walk stopped on the event at 30
    } else {
      EXPECT_EQ(code, Msg::Ok);
      EXPECT_EQ(s.CurrentEvent(), 2);
      // The position is 2 in both outcomes, so the time tells them apart: here it is the new event
      // at 20, after a refusal the old one at 30.
      EXPECT_EQ(s.EventTime(2), 20);
    }
  }
}

// A shortage reported before does not turn an inserted event into a
// failure: the commit of the edit mode would stop half-way.
TEST(StoreEvents, InsertEventSucceedsWhileAnEarlierShortageIsStillFlagged) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  f.outOfMemory = true;
  // Success depends on whether this event got its record, not on the state of the flag.
  EXPECT_EQ(s.InsertEvent("00", 10, 1, "A"), Msg::Ok);
  EXPECT_EQ(s.EventCount(), 2);
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_TRUE(f.outOfMemory);  // left for the command that reports it
}

TEST(StoreEvents, InsertEventAfterTheLastWhenOutOfMemory) {
  // Room for the port, its INIT event and 10034 bytes, one less than another event needs.
  StoreFixture f(PortRecordSize + EventRecordSize + 10034);
  Store& s = f.store;
  s.AddPort("00");  // leaves 10034 bytes
  s.FirstEvent();
  EXPECT_EQ(s.InsertEvent("00", 50, 1, "A"), Msg::NoMemoryData);
  EXPECT_EQ(s.EventCount(), 1);
  // The walk finds no later event and stops on the last one, which the refusal leaves current.
  EXPECT_EQ(s.CurrentEvent(), 0);
  // With an empty list the cursor stays none.
  StoreFixture empty(10034);
  EXPECT_EQ(empty.store.InsertEvent("00", 50, 1, "A"), Msg::NoMemoryData);
  EXPECT_EQ(empty.store.CurrentEvent(), NoEvent);
}

// In bit mode a value of 0 clears the given bit of the port's running value and 1 sets it, and the
// event stores the whole byte: 255 with bit 3 cleared is 247. A value of 2 does not set the bit,
// as 0x55 would become 0x5D, and bit 9 changes nothing.
TEST(StoreEvents, NewEventInBitModeRecordsTheWholePortValue) {
  struct Case {
    std::uint8_t running;
    std::uint8_t value;
    int bit;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {255, 0, 3, 247}, {0, 1, 3, 8}, {0x55, 2, 3, 0x55}, {0, 1, 7, 128},
      {255, 0, 0, 254}, {9, 1, 0, 9}, {0x10, 0, 9, 0x10},  // no such bit
  };
  for (const auto& c : cases) {
    StoreFixture f;
    Store& s = f.store;
    s.AddPort("00");
    s.CurrentPort()->Value = c.running;
    const EventPos e = s.NewEvent("00", 10, c.value, "", true, c.bit, s.CurrentEvent(), NoEvent);
    ASSERT_EQ(e, 1);
    EXPECT_EQ(s.EventValue(e), c.expected) << int(c.running) << " " << int(c.value);
    EXPECT_EQ(s.CurrentPort()->Value, c.expected);
  }
}

TEST(StoreEvents, NewEventLinksBetweenItsNeighboursAndKeepsTheCursor) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.NewEvent("00", 10, 1, "", false, 0, 0, NoEvent);
  s.NewEvent("00", 30, 3, "", false, 0, 1, NoEvent);
  s.SetCurrentEvent(2);  // on the event at 30
  const EventPos e = s.NewEvent("00", 20, 2, "", false, 0, 1, 2);
  EXPECT_EQ(e, 2);
  // The cursor follows its event, not its position: the event at 30 moved from 2 to 3 when 20 was
  // linked before it.
  EXPECT_EQ(s.CurrentEvent(), 3);
  EXPECT_EQ(s.EventTime(s.CurrentEvent()), 30);
  EXPECT_EQ(s.CurrentPort()->Value, 2);
  // No event before and position 0 after means the front of the list, even ahead of the INIT
  // event.
  const EventPos front = s.NewEvent("00", 0, 5, "", false, 0, NoEvent, 0);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(EventsText(s), "0 00 5 | 0 00 255 INIT | 10 00 1 | 20 00 2 | 30 00 3");
}

// The heap is one byte short, so both calls are refused. The second still leaves 0x12 as the
// port's value: the running value follows the call even when no event is stored.
TEST(StoreEvents, NewEventRefusedKeepsTheRunningValue) {
  StoreFixture f(PortRecordSize + EventRecordSize + 10034);
  Store& s = f.store;
  s.AddPort("00");
  EXPECT_EQ(s.NewEvent("00", 10, 1, "", true, 4, 0, NoEvent), NoEvent);
  EXPECT_TRUE(f.outOfMemory);
  EXPECT_EQ(s.CurrentPort()->Value, 255);  // bit 4 was already set
  EXPECT_EQ(s.NewEvent("00", 10, 0x12, "", false, 0, 0, NoEvent), NoEvent);
  EXPECT_EQ(s.CurrentPort()->Value, 0x12);
  EXPECT_EQ(s.EventCount(), 1);
}

TEST(StoreEvents, DeleteEventMovesToNextElsePrevious) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.InsertEvent("00", 10, 1, "");
  s.InsertEvent("00", 20, 2, "");
  const auto used = f.heap.Used();
  s.SetCurrentEvent(1);
  s.DeleteEvent();
  // The position is the same as before, but the event at 20 has moved up into it.
  EXPECT_EQ(s.CurrentEvent(), 1);
  EXPECT_EQ(s.EventTime(1), 20);
  s.DeleteEvent();  // the last one: back to the one before it
  EXPECT_EQ(s.CurrentEvent(), 0);
  s.DeleteEvent();  // the only one: none
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
  EXPECT_EQ(s.EventCount(), 0);
  // On an empty list this does nothing, so the heap got back three records, not four.
  s.DeleteEvent();
  EXPECT_EQ(f.heap.Used(), used - 3 * EventRecordSize);
}

// On an empty list the moves leave the cursor at none, and at either end they leave it where it
// is. A position past the end is not cut to the last event but gives none.
TEST(StoreEvents, CursorMovesStopAtTheEnds) {
  StoreFixture f;
  Store& s = f.store;
  s.NextEvent();
  s.FirstEvent();
  s.LastEvent();
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
  s.InsertEvent("00", 1, 1, "");
  s.InsertEvent("00", 2, 1, "");
  s.FirstEvent();
  s.PrevEvent();
  EXPECT_EQ(s.CurrentEvent(), 0);
  s.LastEvent();
  s.NextEvent();
  EXPECT_EQ(s.CurrentEvent(), 1);
  s.SetCurrentEvent(5);
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
}

TEST(StoreEvents, FreeEventsReleasesEverythingAndForgetsTexts) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  for (int t = 1; t <= 100; ++t) s.InsertEvent("00", t, 1, "R" + std::to_string(t % 3));
  s.SetCurrentEvent(50);
  const std::size_t full = s.MemoryBytes();
  s.FreeEvents();
  EXPECT_EQ(s.EventCount(), 0);
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
  // The port record stays; its INIT event is freed with the others.
  EXPECT_EQ(f.heap.Used(), PortRecordSize);
  EXPECT_LT(s.MemoryBytes(), full);
  EXPECT_FALSE(s.ValueBefore(0, "00").has_value());
  // The store must be usable again, with names and remarks entered anew.
  s.InsertEvent("01", 3, 4, "again");
  EXPECT_EQ(EventsText(s), "3 01 4 again");
}

TEST(StoreEvents, RepeatedRemarksAreShared) {
  StoreFixture f;
  Store& s = f.store;
  s.InsertEvent("00", 0, 1, std::string(NoRemarkMark));
  // Measured with one event in place, so the difference covers only the events appended below.
  const std::size_t start = s.MemoryBytes();
  // Before step t the list holds t events, so t - 1 is the last position and each event is
  // appended directly.
  for (int t = 1; t <= 100000; ++t) s.NewEvent("00", t, 1, NoRemarkMark, false, 0, t - 1, NoEvent);
  EXPECT_EQ(s.EventRemark(77777), NoRemarkMark);
  // Well below the size of a string per event.
  EXPECT_LT(s.MemoryBytes() - start, 100000u * 32u);
}

// Marks are placed by the cursor, not by time: 20 lands between 10 and 30 only because FirstMark
// went back to 10. SeekMark gives the first mark at or after a time, so 21 gives 2, and 31, past
// them all, gives the count, 3.
TEST(StoreMarks, AddMarkLinksAfterTheCursor) {
  StoreFixture f;
  Store& s = f.store;
  s.AddMark(10);
  s.AddMark(30);
  EXPECT_EQ(s.CurrentMark(), 1);
  s.FirstMark();
  s.AddMark(20);
  EXPECT_EQ(s.CurrentMark(), 1);
  ASSERT_EQ(s.MarkCount(), 3);
  EXPECT_EQ(s.MarkTime(0), 10);
  EXPECT_EQ(s.MarkTime(1), 20);
  EXPECT_EQ(s.MarkTime(2), 30);
  s.NextMark();
  s.NextMark();
  EXPECT_EQ(s.CurrentMark(), 2);
  s.PrevMark();
  EXPECT_EQ(s.CurrentMark(), 1);
  EXPECT_EQ(s.SeekMark(0), 0);
  EXPECT_EQ(s.SeekMark(20), 1);
  EXPECT_EQ(s.SeekMark(21), 2);
  EXPECT_EQ(s.SeekMark(31), 3);
}

// The first mark fits and leaves 10011 bytes, too few for a second. Unlike InsertEvent, AddMark
// returns no code here, so the flag is what shows the refusal; the list and its cursor stay as
// they were.
TEST(StoreMarks, MemoryGuardAndFreeMarks) {
  StoreFixture f(InterruptMarkSize + 10011);
  Store& s = f.store;
  s.AddMark(5);
  EXPECT_FALSE(f.outOfMemory);
  s.AddMark(6);  // 10011 left: refused
  EXPECT_TRUE(f.outOfMemory);
  EXPECT_EQ(s.MarkCount(), 1);
  EXPECT_EQ(s.CurrentMark(), 0);
  s.FreeMarks();
  EXPECT_EQ(s.MarkCount(), 0);
  EXPECT_EQ(s.CurrentMark(), -1);
  EXPECT_EQ(f.heap.Used(), 0u);
}

TEST(Store, DestructionGivesTheHeapBack) {
  // The heap is declared outside the inner block so that it outlives the store and can be checked
  // after the destructor has run.
  Heap heap;
  bool oom = false;
  {
    Store s(heap, oom);
    s.AddPort("00");
    s.InsertEvent("00", 4, 4, "");
    s.AddMark(4);
  }
  EXPECT_EQ(heap.Used(), 0u);
}

TEST(Store, ResetCursorsKeepsTheLists) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddMark(1);
  // Only the cursors go to none; the port and its INIT event are found again from the start.
  s.ResetCursors();
  EXPECT_EQ(s.CurrentPort(), nullptr);
  EXPECT_EQ(s.CurrentEvent(), NoEvent);
  EXPECT_EQ(s.CurrentMark(), -1);
  s.FirstPort();
  s.FirstEvent();
  EXPECT_EQ(s.CurrentPortIndex(), 0);
  EXPECT_EQ(s.CurrentEvent(), 0);
}

}  // namespace
}  // namespace tamrix::testing
