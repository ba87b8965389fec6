/*
 * Drives the port list of a Store through adding, finding, stepping and deleting, and checks it
 * together with the event list that AddPort also writes to. A fixture owns the heap, the
 * out-of-memory flag and the store, so a test can compare bytes used and see refusals. The port
 * cursor and the event cursor are separate state, and many checks are about which of them a call
 * moves. Several tests first park a cursor away from its expected place, so that a call that moves
 * nothing cannot pass by chance.
 */
#include <gtest/gtest.h>

#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

TEST(StorePorts, AddPortCreatesPortWithInitEventBeforeAllOthers) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("02");
  s.InsertEvent("02", 100, 7, "X");
  s.AddPort("00");

  EXPECT_EQ(PortsText(s), "02 00");
  EXPECT_EQ(EventsText(s), "0 00 255 INIT | 0 02 255 INIT | 100 02 7 X");
  EXPECT_EQ(s.CurrentPort()->Name, "00");
  // The INIT of 00 went in at position 0 and pushed X from 1 to 2, yet the cursor ends on X, not
  // on the new event.
  EXPECT_EQ(s.CurrentEvent(), 2);  // on the last event

  const PortRecord& p = *s.CurrentPort();
  EXPECT_EQ(p.UserName, "");
  EXPECT_EQ(p.Value, 255);
  EXPECT_EQ(p.HighBit, 7);
  EXPECT_EQ(p.Mask, 255);
  for (const auto& pin : p.PinNames) EXPECT_EQ(pin, "");
}

TEST(StorePorts, AddPortOfExistingNameOnlyMovesTheCursor) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  // Adding 01 left the cursor on event 1; from 0, a stray move to the last event would show.
  s.SetCurrentEvent(0);
  const auto used = f.heap.Used();
  s.AddPort("00");
  EXPECT_EQ(s.PortCount(), 2);
  EXPECT_EQ(s.EventCount(), 2);
  EXPECT_EQ(s.CurrentPortIndex(), 0);
  EXPECT_EQ(s.CurrentEvent(), 0);
  EXPECT_EQ(f.heap.Used(), used);
}

TEST(StorePorts, ControllerPortGetsItsPinNames) {
  StoreFixture f;
  f.store.AddPort("03");
  // The doubled backslashes are C++ escapes: the last two names end in a single backslash.
  const std::array<std::string, 8> expected = {"RxD", "TxD", "INT0", "INT1",
                                               "T0",  "T1",  "WR\\", "RD\\"};
  EXPECT_EQ(f.store.CurrentPort()->PinNames, expected);
}

TEST(StorePorts, NamesAreCutToFourCharacters) {
  StoreFixture f;
  f.store.AddPort("ABCDEFG");
  EXPECT_EQ(f.store.CurrentPort()->Name, "ABCD");
  EXPECT_EQ(f.store.EventPort(0), "ABCD");
  // This name differs only after the fourth character, so it must match the stored ABCD and add no
  // second port.
  f.store.AddPort("ABCDXY");
  EXPECT_EQ(f.store.PortCount(), 1);
}

TEST(StorePorts, FindPortSearchesAndFallsBackToTheFirstPort) {
  StoreFixture f;
  Store& s = f.store;
  s.FindPort("00");  // empty list: nothing happens
  EXPECT_EQ(s.CurrentPort(), nullptr);
  for (const char* name : {"01", "02", "03"}) s.AddPort(name);
  s.FindPort("02");
  EXPECT_EQ(s.CurrentPortIndex(), 1);
  s.FindPort("03");
  EXPECT_EQ(s.CurrentPortIndex(), 2);
  s.FindPort("01");
  EXPECT_EQ(s.CurrentPortIndex(), 0);
  // The cursor already stands on port 0 here; moving it to the end tells a fallback to the first
  // port from no move at all.
  s.LastPort();
  s.FindPort("07");
  EXPECT_EQ(s.CurrentPortIndex(), 0);
}

TEST(StorePorts, CursorMovesStopAtTheEnds) {
  StoreFixture f;
  Store& s = f.store;
  s.NextPort();
  s.PrevPort();
  s.FirstPort();
  s.LastPort();
  EXPECT_EQ(s.CurrentPortIndex(), -1);
  s.AddPort("00");
  s.AddPort("01");
  EXPECT_EQ(s.PortAfterCurrent(), nullptr);
  s.NextPort();
  EXPECT_EQ(s.CurrentPortIndex(), 1);
  s.PrevPort();
  // The second step back starts on port 0 and must stay there rather than reach -1, the index of
  // an empty list.
  s.PrevPort();
  EXPECT_EQ(s.CurrentPortIndex(), 0);
  EXPECT_EQ(s.PortAfterCurrent()->Name, "01");
}

TEST(StorePorts, DeletePortMovesToNextElsePrevious) {
  StoreFixture f;
  Store& s = f.store;
  for (const char* name : {"00", "01", "02"}) s.AddPort(name);
  const auto used = f.heap.Used();
  s.FindPort("01");
  s.DeletePort();
  EXPECT_EQ(PortsText(s), "00 02");
  EXPECT_EQ(s.CurrentPort()->Name, "02");
  s.DeletePort();
  EXPECT_EQ(s.CurrentPort()->Name, "00");
  s.DeletePort();
  EXPECT_EQ(s.CurrentPort(), nullptr);
  s.DeletePort();  // nothing to delete
  // Three records were freed; the fourth call, on an empty list, must not give back any more.
  EXPECT_EQ(f.heap.Used(), used - 3 * PortRecordSize);
  // The events keep their port names.
  EXPECT_EQ(EventsText(s), "0 02 255 INIT | 0 01 255 INIT | 0 00 255 INIT");
}

TEST(StorePorts, FreePortsEmptiesTheListFromAnyCursor) {
  StoreFixture f;
  Store& s = f.store;
  for (const char* name : {"00", "01", "02"}) s.AddPort(name);
  s.FindPort("01");
  s.FreePorts();
  EXPECT_EQ(s.PortCount(), 0);
  EXPECT_EQ(s.CurrentPort(), nullptr);
  // Only the port records are released: the three INIT events outlive their ports and still hold
  // their bytes.
  EXPECT_EQ(f.heap.Used(), 3 * EventRecordSize);
}

// The guard: a port needs 10067 free bytes, and its INIT event 10035 still
// free after the port took its 67.
TEST(StorePorts, MemoryGuardOfAddPort) {
  struct Case {
    std::uint64_t heap;
    bool port;
    bool init;
  };
  // With 10067 bytes the port fits and leaves 10000, too few for INIT. With 67 + 10034 the event
  // is one byte short, and one byte more lets both in.
  const Case cases[] = {
      {10066, false, false},
      {10067, true, false},
      {PortRecordSize + 10034, true, false},
      {PortRecordSize + 10035, true, true},
  };
  for (const auto& c : cases) {
    StoreFixture f(c.heap);
    f.store.AddPort("01");
    EXPECT_EQ(f.store.PortCount(), c.port ? 1 : 0) << c.heap;
    EXPECT_EQ(f.store.EventCount(), c.init ? 1 : 0) << c.heap;
    // The flag is raised by either refusal, so it is also set where the port itself was added.
    EXPECT_EQ(f.outOfMemory, !c.init) << c.heap;
    EXPECT_EQ(f.heap.Used(), (c.port ? PortRecordSize : 0) + (c.init ? EventRecordSize : 0));
  }
}

TEST(StorePorts, RefusedPortLeavesCursorsOnTheLastPortAndEvents) {
  StoreFixture f(2 * (10067 + 67 + 35));
  Store& s = f.store;
  s.AddPort("00");
  s.AddPort("01");
  s.FirstPort();
  s.FirstEvent();
  while (f.heap.LargestFreeBlock() >= 10067) ASSERT_TRUE(f.heap.Allocate(1000));
  s.AddPort("02");
  EXPECT_TRUE(f.outOfMemory);
  EXPECT_EQ(s.PortCount(), 2);
  // The refused call still moved the port cursor from 0 to the last port, while the event cursor
  // stays where FirstEvent put it.
  EXPECT_EQ(s.CurrentPortIndex(), 1);
  EXPECT_EQ(s.CurrentEvent(), 0);
}

TEST(StorePorts, RefusedInitEventKeepsTheEventCursor) {
  StoreFixture f;
  Store& s = f.store;
  s.AddPort("00");
  s.InsertEvent("00", 10, 1, "A");
  s.FirstEvent();
  // Room for the port record but not for its INIT event.
  const std::uint64_t left = f.heap.LargestFreeBlock() - (PortRecordSize + 10034);
  // This leaves a largest block of 10101 bytes: the port takes 67, and the remaining 10034 are one
  // short of the 10035 needed.
  ASSERT_TRUE(f.heap.Allocate(left));
  s.AddPort("01");
  EXPECT_TRUE(f.outOfMemory);
  EXPECT_EQ(s.PortCount(), 2);
  EXPECT_EQ(s.CurrentPort()->Name, "01");
  EXPECT_EQ(s.EventCount(), 2);
  EXPECT_EQ(s.CurrentEvent(), 0);
}

}  // namespace
}  // namespace tamrix::testing
