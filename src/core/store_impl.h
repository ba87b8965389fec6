// The inside of the Store: ports as a list of records, events as a compact
// array in time order, marks as an array of times, and the lazily rebuilt
// indexes that make the diagram's queries fast on very long lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/store.h"
#include "core/store_intern.h"
#include "platform/heap.h"

namespace tamrix {

// One event in 12 bytes; port name and remark are numbers of the intern
// tables.
struct StoredEvent {
  std::int32_t time;
  std::uint32_t remark;
  std::uint16_t port;
  std::uint8_t value;
};
static_assert(sizeof(StoredEvent) == 12);

// Port number that marks an event as removed during compaction.
inline constexpr std::uint16_t RemovedPort = 0xFFFF;
inline constexpr std::size_t MaxPortNames = RemovedPort;

struct Store::Impl {
  Impl(Heap& h, bool& oom) : heap(h), outOfMemory(oom) {}

  Heap& heap;
  bool& outOfMemory;

  std::vector<std::unique_ptr<PortRecord>> ports;
  int portCursor = -1;

  std::vector<StoredEvent> events;
  EventPos eventCursor = NoEvent;
  InternTable portNames;
  InternTable remarks;

  std::vector<std::int32_t> marks;
  std::int64_t markCursor = -1;

  // Per port name, the positions of its events in list order. Only the
  // events below indexedUpTo are in the lists; the rest are added on the
  // next query, so that appending events while a file is read costs nothing.
  mutable std::vector<std::vector<std::uint32_t>> portPositions;
  mutable std::size_t indexedUpTo = 0;

  // The memory guard: takes `size` bytes from the heap only when the largest
  // free block leaves the reserve untouched.
  bool Reserve(std::uint64_t size);

  // The first port called name, or -1.
  int FindPortIndex(std::string_view name) const;
  // Appends a new port record (guarded); false when refused.
  bool CreatePort(std::string_view name);

  std::int64_t Size() const { return static_cast<std::int64_t>(events.size()); }
  bool ValidEvent(EventPos pos) const { return pos >= 0 && pos < Size(); }

  // Forgets the index from the first event an edit at pos can affect.
  void Changed(EventPos pos);
  void ForgetIndexes();
  // Brings the position lists up to the end of the event list.
  void EnsureIndex() const;
  // The positions of the port's events, or nullptr for a name without any.
  const std::vector<std::uint32_t>* PositionsOf(std::string_view port) const;
  // Empties the intern tables and indexes once no event is left.
  void ResetIfEmpty();
  // Bytes held by the position lists.
  std::size_t IndexBytes() const;
};

}  // namespace tamrix
