// The queries of the diagram and the find commands on long event lists:
// search by time over the blocks' last times and then in one block, and per
// port the blocks that hold its events with, per block, its offsets.
#include <algorithm>
#include <array>
#include <bit>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"

namespace tamrix {

// Groups the block's offsets by port in byPort, with one span per port in order of first
// appearance. Events of the ports 7, 3, 7 give the spans 7 = [0, 2) and 3 = [2, 3), and byPort 0,
// 2, 1.
void Store::Impl::EnsureBlockIndex(const EventBlock& constBlock) const {
  if (constBlock.indexed) return;
  // The index is a cache filled on first use, so even the const queries write to the block.
  auto& block = const_cast<EventBlock&>(constBlock);
  // A counting sort by port: each port's slot found through a table for the
  // usual small port numbers, by search for the others.
  constexpr std::uint16_t NoSlot = 0xFFFF;
  constexpr std::size_t Direct = 256;
  std::array<std::uint16_t, Direct> slotOf;
  slotOf.fill(NoSlot);
  block.spans.clear();
  std::vector<std::uint16_t> slots(block.events.size());
  std::vector<std::uint16_t> counts;
  for (std::size_t offset = 0; offset < block.events.size(); ++offset) {
    const std::uint16_t port = block.events[offset].port;
    std::uint16_t slot = port < Direct ? slotOf[port] : NoSlot;
    // Either the port is new to the block or its number is too large for the table. Only a search
    // through all spans tells which.
    if (slot == NoSlot) {
      slot = 0;
      while (slot < block.spans.size() && block.spans[slot].port != port) ++slot;
      if (slot == block.spans.size()) {
        block.spans.push_back({port, 0, 0});
        counts.push_back(0);
      }
      if (port < Direct) slotOf[port] = slot;
    }
    slots[offset] = slot;
    ++counts[slot];
  }
  // Offsets and span limits have 16 bits, so a block must hold fewer than 65536 events.
  std::uint16_t begin = 0;
  block.portMask = 0;
  for (std::size_t i = 0; i < block.spans.size(); ++i) {
    // Ports from 63 up share the top bit, so that bit only says that one of them is present.
    block.portMask |= std::uint64_t{1} << std::min<std::uint16_t>(block.spans[i].port, 63);
    block.spans[i].begin = begin;
    // The end starts at the beginning and serves as the write position below. Once the offsets are
    // placed it stands one past the port's last one.
    block.spans[i].end = begin;
    begin = static_cast<std::uint16_t>(begin + counts[i]);
  }
  block.byPort.resize(block.events.size());
  // Going through the offsets in ascending order leaves each port's group sorted, which the binary
  // searches in it rely on.
  for (std::size_t offset = 0; offset < slots.size(); ++offset) {
    block.byPort[block.spans[slots[offset]].end++] = static_cast<std::uint16_t>(offset);
  }
  block.indexed = true;
}

// Lists the blocks below portBlocksFrom as they stand and redoes the rest. An edit has to lower
// portBlocksFrom to the first block it touched, or the lists go stale.
void Store::Impl::EnsurePortBlocks() const {
  if (portBlocks.size() < portNames.Count()) portBlocks.resize(portNames.Count());
  const std::size_t from = portBlocksFrom;
  if (from >= blocks.size()) return;
  for (auto& list : portBlocks) {
    // The lists are ascending, so one cut drops the outdated tail: from 3 on, the list 0, 2, 3, 5
    // becomes 0, 2.
    list.erase(std::lower_bound(list.begin(), list.end(), from), list.end());
  }
  for (std::size_t b = from; b < blocks.size(); ++b) {
    EnsureBlockIndex(blocks[b]);
    for (const PortSpan& span : blocks[b].spans) {
      if (span.port < portBlocks.size())
        portBlocks[span.port].push_back(static_cast<std::uint32_t>(b));
    }
  }
  portBlocksFrom = blocks.size();
}

// A list that is returned has at least one block. The pointer is for use at once: a later call may
// resize portBlocks and move the lists.
const std::vector<std::uint32_t>* Store::Impl::BlocksOf(std::uint32_t port) const {
  EnsurePortBlocks();
  if (port >= portBlocks.size() || portBlocks[port].empty()) return nullptr;
  return &portBlocks[port];
}

std::uint32_t Store::Impl::PortId(std::string_view port) const {
  return portNames.IdOf(port.substr(0, PortNameLength));
}

// Looks in the block of pos first, then takes the port's last event in the nearest earlier block
// that has one. The position must exist in the list.
EventPos Store::Impl::LastOfPortAtOrBefore(EventPos pos, std::uint32_t port) const {
  const std::vector<std::uint32_t>* list = BlocksOf(port);
  if (list == nullptr) return NoEvent;
  const Place p = Locate(pos);
  const auto id = static_cast<std::uint16_t>(port);
  EnsureBlockIndex(blocks[p.block]);
  const std::span<const std::uint16_t> here = blocks[p.block].Offsets(id);
  // This finds the first offset after pos, so the one before it may be pos itself: with 2, 6, 9
  // and offset 6 the result is 6.
  const auto after = std::upper_bound(here.begin(), here.end(), p.offset);
  if (after != here.begin()) return starts[p.block] + *(after - 1);
  const auto next = std::lower_bound(list->begin(), list->end(), p.block);
  if (next == list->begin()) return NoEvent;
  const std::uint32_t b = *(next - 1);
  // A block is listed only if it holds the port and was indexed for that, so the span has a last
  // element.
  return starts[b] + blocks[b].Offsets(id).back();
}

EventPos Store::Impl::FirstOfPortAtOrAfter(EventPos pos, std::uint32_t port) const {
  const std::vector<std::uint32_t>* list = BlocksOf(port);
  if (list == nullptr) return NoEvent;
  const Place p = Locate(pos);
  const auto id = static_cast<std::uint16_t>(port);
  EnsureBlockIndex(blocks[p.block]);
  const std::span<const std::uint16_t> here = blocks[p.block].Offsets(id);
  const auto at = std::lower_bound(here.begin(), here.end(), p.offset);
  if (at != here.end()) return starts[p.block] + *at;
  // The block of pos has been searched already, so the next candidate is strictly after it.
  const auto next = std::upper_bound(list->begin(), list->end(), p.block);
  if (next == list->end()) return NoEvent;
  return starts[*next] + blocks[*next].Offsets(id).front();
}

// Ids may only be dropped when no event refers to them; afterwards the names are numbered from 0
// again.
void Store::Impl::ResetIfEmpty() {
  if (Size() != 0) return;
  portNames.Clear();
  remarks.Clear();
  std::vector<std::vector<std::uint32_t>>().swap(portBlocks);
  ClearEvents();
}

// Gives the first event at or after time, or Size() when all are earlier.
EventPos Store::SeekTime(std::int32_t time) const {
  const Impl& m = *impl_;
  // Blocks before b end too early. With last times 10, 20, 30 the time 20 gives block 1 and 31
  // gives 3, which is past the end.
  const auto b = static_cast<std::size_t>(
      std::lower_bound(m.lastTimes.begin(), m.lastTimes.end(), time) - m.lastTimes.begin());
  if (b == m.blocks.size()) return m.Size();
  const auto& events = m.blocks[b].events;
  const auto at = std::lower_bound(events.begin(), events.end(), time,
                                   [](const StoredEvent& e, std::int32_t t) { return e.time < t; });
  return m.starts[b] + (at - events.begin());
}

void Store::SeekTimes(std::span<const std::int32_t> times, std::span<EventPos> positions) const {
  for (std::size_t k = 0; k < times.size(); ++k) positions[k] = SeekTime(times[k]);
}

// The event at pos itself does not count, and a position past the end searches the whole list.
EventPos Store::LastPortEventBefore(EventPos pos, std::string_view port) const {
  const Impl& m = *impl_;
  if (pos <= 0 || m.Size() == 0) return NoEvent;
  const std::uint32_t id = m.PortId(port);
  if (id == InternTable::NoId) return NoEvent;
  return m.LastOfPortAtOrBefore(std::min(pos, m.Size()) - 1, id);
}

void Store::LastPortEventsBefore(std::span<const EventPos> positions, std::string_view port,
                                 std::span<EventPos> events) const {
  for (std::size_t k = 0; k < positions.size(); ++k) {
    events[k] = LastPortEventBefore(positions[k], port);
  }
}

// No value means that the port has no event before pos, which a plain 0 could not express.
std::optional<std::uint8_t> Store::ValueBefore(EventPos pos, std::string_view port) const {
  const EventPos event = LastPortEventBefore(pos, port);
  if (event == NoEvent) return std::nullopt;
  return impl_->At(event).value;
}

// The event at from counts in both directions. A start outside the list is moved to its near end
// if the search leads into the list; otherwise nothing is found.
EventPos Store::FindPortEvent(EventPos from, bool forward, std::string_view portA,
                              std::string_view portB) const {
  const Impl& m = *impl_;
  if (m.Size() == 0) return NoEvent;
  const std::uint32_t ids[] = {m.PortId(portA), m.PortId(portB)};
  EventPos found = NoEvent;
  if (forward) {
    if (from >= m.Size()) return NoEvent;
    const EventPos first = std::max<EventPos>(from, 0);
    for (const std::uint32_t id : ids) {
      if (id == InternTable::NoId) continue;
      const EventPos next = m.FirstOfPortAtOrAfter(first, id);
      if (next != NoEvent && (found == NoEvent || next < found)) found = next;
    }
    return found;
  }
  if (from < 0) return NoEvent;
  const EventPos last = std::min<EventPos>(from, m.Size() - 1);
  for (const std::uint32_t id : ids) {
    if (id == InternTable::NoId) continue;
    // The later event wins. This needs NoEvent to be lower than every valid position.
    found = std::max(found, m.LastOfPortAtOrBefore(last, id));
  }
  return found;
}

}  // namespace tamrix
