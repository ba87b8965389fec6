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

// Events per index block: checkpoints and port masks are kept per block.
inline constexpr std::size_t EventBlockSize = 4096;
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

  // Per block, a bit (port number mod 64) for every port that has an event
  // in it; valid for the blocks below masksBuilt.
  mutable std::vector<std::uint64_t> blockMasks;
  mutable std::size_t masksBuilt = 0;
  // Per port name, the port's value before the start of each block (-1:
  // none yet); each vector holds the blocks that are up to date.
  mutable std::vector<std::vector<std::int16_t>> checkpoints;

  // The memory guard: takes `size` bytes from the heap only when the largest
  // free block leaves the reserve untouched.
  bool Reserve(std::uint64_t size);

  // The first port called name, or -1.
  int FindPortIndex(std::string_view name) const;
  // Appends a new port record (guarded); false when refused.
  bool CreatePort(std::string_view name);

  std::int64_t Size() const { return static_cast<std::int64_t>(events.size()); }
  bool ValidEvent(EventPos pos) const { return pos >= 0 && pos < Size(); }

  // Forgets the indexes of every block that an edit at pos can affect.
  void Changed(EventPos pos);
  void ForgetIndexes();
  // Builds the masks of blocks 0..block (clamped to the existing blocks).
  void EnsureMasks(std::size_t block) const;
  std::vector<std::int16_t>& EnsureCheckpoints(std::uint16_t port, std::size_t block) const;
  // Empties the intern tables and indexes once no event is left.
  void ResetIfEmpty();

  static std::uint64_t MaskBit(std::uint16_t port) { return std::uint64_t{1} << (port % 64); }
};

}  // namespace tamrix
