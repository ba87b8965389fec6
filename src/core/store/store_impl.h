// The inside of the Store: ports as a list of records, events in blocks of
// a few thousand in time order, marks as an array of times, and per block
// the positions of each port's events.
//
// An edit touches only the blocks of its place: inserting, deleting or
// replacing a window of events rewrites those blocks and the table of block
// starts (a few thousand entries), never the events of the other blocks. A
// block that an edit touched is marked: only marked blocks can hold events
// that CompactEvents removes, so it looks only there.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "core/store/store_event_layout.h"
#include "core/store/store_intern.h"
#include "platform/heap.h"

namespace tamrix {

// Room for `extra` more elements, growing as push_back does (at least to
// twice the capacity): taken before a change so that the change cannot run
// out of memory half-way, and linear however often it is asked for.
template <class T>
void ReserveMore(std::vector<T>& list, std::size_t extra) {
  const std::size_t needed = list.size() + extra;
  if (needed > list.capacity()) list.reserve(std::max(needed, list.capacity() * 2));
}

// The events of one port in a block: offsets [begin, end) of byPort.
struct PortSpan {
  std::uint16_t port;
  std::uint16_t begin;
  std::uint16_t end;
};

struct EventBlock {
  std::vector<StoredEvent> events;
  // Built on demand: the offsets of the block's events ordered by port and
  // then by offset, and the span of each port in it.
  std::vector<std::uint16_t> byPort;
  std::vector<PortSpan> spans;
  // Bit i: the block holds events of port i (bit 63: of some port from 63 on,
  // see spans), so that the blocks of a port are found without building the
  // index of every block. Exact while the block is indexed or masked.
  std::uint64_t portMask = 0;
  bool indexed = false;
  // portMask is exact though the index is not built (the bulk append keeps
  // it while it fills the block).
  bool masked = false;
  // Changed since the last compaction: may hold events CompactEvents removes.
  bool marked = false;

  // Its events changed: index and mask are to be found anew.
  void Changed() {
    indexed = false;
    masked = false;
  }

  // The offsets of the port's events in order, empty when it has none.
  std::span<const std::uint16_t> Offsets(std::uint16_t port) const;
};

// Port numbers of a bulk append: bit n of the word n / 64.
using PortNumbers = std::array<std::uint64_t, 4>;

struct Store::Impl {
  Impl(Heap& h, bool& oom) : heap(h), outOfMemory(oom) {}

  Heap& heap;
  bool& outOfMemory;

  std::vector<std::unique_ptr<PortRecord>> ports;
  int portCursor = -1;

  // The event list: blocks in order, starts[b] the position of block b's
  // first event (starts.back() the number of events), lastTimes[b] the time
  // of its last event. No block is empty.
  mutable std::vector<EventBlock> blocks;
  std::vector<std::int64_t> starts{0};
  std::vector<std::int32_t> lastTimes;
  EventPos eventCursor = NoEvent;
  InternTable portNames;
  InternTable remarks;

  std::vector<std::int32_t> marks;
  std::int64_t markCursor = -1;

  // Per port name, the blocks that hold events of it, ascending. The entries
  // of the blocks before portBlocksFrom are up to date; the rest is redone on
  // the next query, from the first block an edit changed.
  mutable std::vector<std::vector<std::uint32_t>> portBlocks;
  mutable std::size_t portBlocksFrom = 0;
  // The block of the last lookup, so that walks in list order find theirs
  // at once.
  mutable std::size_t lastBlock = 0;

  // The memory guard: takes `size` bytes from the heap only when the largest
  // free block leaves the reserve untouched (Fits).
  bool Reserve(std::uint64_t size);
  bool Fits(std::uint64_t size) const { return heap.LargestFreeBlock() >= MemoryReserve + size; }

  // The first port called name, or -1.
  int FindPortIndex(std::string_view name) const;
  // Appends a new port record (guarded); false when refused.
  bool CreatePort(std::string_view name);

  std::int64_t Size() const { return starts.back(); }
  // What Store::Event shows of a stored event.
  EventView View(const StoredEvent& e) const;
  bool ValidEvent(EventPos pos) const { return pos >= 0 && pos < Size(); }

  // ---- bulk appends (store_append.cpp) ----
  // Whether the records can go in without one-by-one checks: the event and
  // mark cursors on the last records (or none), OutOfMemory clear, every
  // used port there with a name id given or still to give. portIndex gets
  // the place of each in the port list.
  bool BulkReady(const PortNumbers& used, std::span<const std::string_view> names,
                 std::array<int, 256>& portIndex) const;
  // The bytes so many events and marks take from the heap, all at once.
  static std::uint64_t BulkBytes(std::uint64_t events, std::uint64_t marks);

  // ---- blocks (store_blocks.cpp) ----
  struct Place {
    std::size_t block;
    std::size_t offset;
  };
  // The block and offset of a valid position.
  Place Locate(EventPos pos) const;
  // The same, starting from the block `hint` and leaving the found one there.
  Place LocateFrom(std::size_t& hint, EventPos pos) const;
  const StoredEvent& At(EventPos pos) const;
  StoredEvent& At(EventPos pos);
  // Appends at the end of the list: the reader's path, kept inline.
  void Append(const StoredEvent& event) {
    if (blocks.empty() || blocks.back().events.size() >= BlockEvents) StartBlock(event.time);
    EventBlock& block = blocks.back();
    block.events.push_back(event);
    block.Changed();
    block.marked = true;
    if (portBlocksFrom > blocks.size() - 1) portBlocksFrom = blocks.size() - 1;
    ++starts.back();
    lastTimes.back() = event.time;
  }
  // A new empty last block, with room for BlockEvents events.
  void StartBlock(std::int32_t time);
  // Inserts before position pos (pos = Size() appends).
  void InsertAt(EventPos pos, const StoredEvent& event);
  void EraseAt(EventPos pos);
  // Replaces the events [from, to) by `events`: one rewrite of the blocks
  // the range touches, which are marked for compaction.
  void ReplaceRange(EventPos from, EventPos to, std::span<const StoredEvent> events);
  void ClearEvents();
  // After a change of the blocks from block b on: starts, last times and
  // the port lookup.
  void Renumber(std::size_t b);

  // ---- per-port lookup (store_index.cpp) ----
  void EnsureBlockIndex(const EventBlock& block) const;
  void EnsurePortBlocks() const;
  // The blocks holding the port's events, or nullptr for none.
  const std::vector<std::uint32_t>* BlocksOf(std::uint32_t port) const;
  // The last event of the port at a position not later than pos, or NoEvent.
  EventPos LastOfPortAtOrBefore(EventPos pos, std::uint32_t port) const;
  // The first event of the port at a position not earlier than pos, or NoEvent.
  EventPos FirstOfPortAtOrAfter(EventPos pos, std::uint32_t port) const;
  std::uint32_t PortId(std::string_view port) const;

  // ---- compaction (store_compact.cpp) ----
  // CompactAllEvents on threads > 1 if set, else as the list's size and the
  // usable cores make worthwhile; 1 is the plain pass.
  int compactThreads = 0;
  int CompactThreads() const;

  // Empties the intern tables and indexes once no event is left.
  void ResetIfEmpty();
  std::size_t BlockBytes() const;
};

}  // namespace tamrix
