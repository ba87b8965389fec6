// Prepared blocks against the bulk append of the same records: the same
// list, ports, marks, heap and cursors, before and after the compaction.
// Most batches hold changes only, so that the compaction after them looks
// only at the blocks the appends marked: a block left unmarked that holds
// a repeat or a second change at one time shows as a difference.
#include "core/store/store_prepared.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "store_test_helpers.h"

namespace tamrix::testing {
namespace {

const std::string_view NameTexts[] = {"00", "01", "02", "03"};
const std::span<const std::string_view> Names(NameTexts);

std::string StateText(Store& store, const Heap& heap) {
  std::string text = EventsText(store) + "\nports";
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    text +=
        " " + port.Name + "=" + std::to_string(port.Value) + "@" + std::to_string(port.LastChange);
  }
  text += "\nmarks";
  for (std::int64_t i = 0; i < store.MarkCount(); ++i)
    text += " " + std::to_string(store.MarkTime(i));
  text += "\nheap " + std::to_string(heap.Used()) + " cursors " +
          std::to_string(store.CurrentPortIndex()) + " " + std::to_string(store.CurrentEvent()) +
          " " + std::to_string(store.CurrentMark());
  return text;
}

// Batches of records, each as one file run would give them. A clean batch
// changes a port's value with every event, each later than the port's one
// before; the others hold one flaw somewhere: a repeated value, a second
// change at the same time, a first event at the time the list ends, pins
// that leave the rest of the port to the value before the batch, or a first
// event of a port that repeats its value before the batch.
struct Batches {
  std::vector<std::vector<AppendedEvent>> batches;
  std::string remarks = "IDLETX STARTINIT";
};

Batches MakeBatches(std::mt19937& random, int count) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  Batches made;
  std::int32_t time = 1 + pick(3);
  std::uint8_t values[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  for (int b = 0; b < count; ++b) {
    std::vector<AppendedEvent>& batch = made.batches.emplace_back();
    const bool clean = pick(10) != 0;
    const int flaw = pick(5);
    bool firstOfPort[4] = {true, true, true, true};
    const int size =
        static_cast<int>(MinBlockEvents) + pick(static_cast<int>(BlockEvents - MinBlockEvents) + 1);
    const int flawAt = pick(size);
    for (int i = 0; i < size; ++i) {
      AppendedEvent record;
      // With flaw 2 the first event stands at the time the list ends.
      if (clean || flaw != 2 || i > 0) time += 1 + pick(3);
      record.time = time;
      if (pick(50) == 0) {
        record.port = AppendedEvent::MarkOnly;
        batch.push_back(record);
        continue;
      }
      const int port = pick(4);
      record.port = static_cast<std::uint8_t>(port);
      const bool first = firstOfPort[port];
      firstOfPort[port] = false;
      auto& value = values[port];
      if (!clean && flaw == 3 && i < 40 && port == 1) {
        // Pins 0 to 2 only: the other bits come from before the batch.
        record.bit = static_cast<std::uint8_t>(pick(3));
        record.value = static_cast<std::uint8_t>(pick(2));
        value = static_cast<std::uint8_t>(record.value == 1 ? value | (1u << record.bit)
                                                            : value & ~(1u << record.bit));
      } else {
        std::uint8_t next = static_cast<std::uint8_t>(pick(256));
        if (next == value) next = static_cast<std::uint8_t>(next + 1);
        if (!clean && flaw == 0 && i == flawAt) next = value;
        // Flaw 4: the first event of port 2 repeats the value before the batch.
        if (!clean && flaw == 4 && port == 2 && first) next = value;
        record.value = next;
        value = next;
      }
      if (!clean && flaw == 1 && i == flawAt) {
        // The same port again at the same time.
        batch.push_back(record);
        record.value = static_cast<std::uint8_t>(record.value ^ 0x5A);
        value = record.value;
      }
      if (pick(30) == 0) {
        const int r = pick(3);
        record.remark = static_cast<std::uint32_t>(r == 0 ? 0 : r == 1 ? 4 : 12);
        record.remarkLength = static_cast<std::uint8_t>(r == 0 ? 4 : r == 1 ? 8 : 4);
      }
      batch.push_back(record);
    }
  }
  return made;
}

TEST(StorePrepared, AppendsAsTheBulkAppendOfTheSameRecords) {
  std::mt19937 random(2024u);
  int prepared = 0;
  for (int round = 0; round < 30; ++round) {
    const Batches made = MakeBatches(random, 4 + static_cast<int>(random() % 12));
    StoreFixture plain;
    StoreFixture fast;
    PreparedIds ids;
    for (StoreFixture* f : {&plain, &fast}) {
      for (const std::string_view name : Names) f->store.AddPort(name);
    }
    for (const std::vector<AppendedEvent>& batch : made.batches) {
      ASSERT_TRUE(plain.store.AppendEvents(batch, made.remarks.data(), Names));
      // The ids as the workers have them: now and then not yet told.
      if (random() % 3 != 0) fast.store.ShareIds(ids, Names, 3);
      PreparedBlock block;
      PrepareBlock(batch, made.remarks.data(), ids, block);
      ASSERT_TRUE(fast.store.CanAppendPrepared(block, Names));
      fast.store.AppendPrepared(block, made.remarks.data(), Names);
      ++prepared;
      ASSERT_EQ(StateText(fast.store, fast.heap), StateText(plain.store, plain.heap))
          << "round " << round;
    }
    plain.store.CompactEvents();
    fast.store.CompactEvents();
    ASSERT_EQ(StateText(fast.store, fast.heap), StateText(plain.store, plain.heap))
        << "round " << round << " after compaction";
  }
  EXPECT_GT(prepared, 100);
}

// The checks of the bulk append: a missing port, the memory guard, and the
// cursors away from the end refuse the block, and nothing changes.
TEST(StorePrepared, RefusesWhatTheBulkAppendRefuses) {
  std::mt19937 random(7u);
  const Batches made = MakeBatches(random, 1);
  const std::vector<AppendedEvent>& batch = made.batches[0];
  PreparedIds ids;
  PreparedBlock block;
  PrepareBlock(batch, made.remarks.data(), ids, block);
  {
    StoreFixture f;
    for (const std::string_view name : Names.subspan(0, 3)) f.store.AddPort(name);
    EXPECT_FALSE(f.store.CanAppendPrepared(block, Names));
    EXPECT_FALSE(f.store.AppendEvents(batch, made.remarks.data(), Names));
  }
  for (const std::int64_t spare : {-1, 0}) {
    // Room for all events and marks but one byte, and exactly room.
    std::uint64_t bytes = 0;
    for (const AppendedEvent& record : batch) {
      bytes += record.port == AppendedEvent::MarkOnly ? InterruptMarkSize : EventRecordSize;
    }
    StoreFixture probe;
    for (const std::string_view name : Names) probe.store.AddPort(name);
    StoreFixture f(probe.heap.Used() + MemoryReserve + bytes + static_cast<std::uint64_t>(spare));
    for (const std::string_view name : Names) f.store.AddPort(name);
    EXPECT_EQ(f.store.CanAppendPrepared(block, Names), spare == 0);
    StoreFixture g(probe.heap.Used() + MemoryReserve + bytes + static_cast<std::uint64_t>(spare));
    for (const std::string_view name : Names) g.store.AddPort(name);
    EXPECT_EQ(g.store.AppendEvents(batch, made.remarks.data(), Names), spare == 0);
  }
  {
    StoreFixture f;
    for (const std::string_view name : Names) f.store.AddPort(name);
    f.store.FirstEvent();
    EXPECT_FALSE(f.store.CanAppendPrepared(block, Names));
  }
}

}  // namespace
}  // namespace tamrix::testing
