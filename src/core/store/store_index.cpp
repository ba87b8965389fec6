// The queries of the diagram and the find commands on long event lists:
// search by time over the blocks' last times and then in one block, and per
// port the blocks that hold its events with, per block, its offsets.
#include <algorithm>
#include <array>
#include <bit>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"

namespace tamrix {

namespace {

// The first index in [first, last) whose value is not less than key (last
// when there is none), for values ascending in the index. Branch-free, so
// that the next probe's load does not wait for a mispredicted comparison.
template <class Key, class At>
std::size_t LowerBound(std::size_t first, std::size_t last, Key key, const At& at) {
  std::size_t n = last - first;
  if (n == 0) return first;
  std::size_t base = first;
  while (n > 1) {
    const std::size_t half = n / 2;
    base = at(base + half) < key ? base + half : base;
    n -= half;
  }
  return base + (at(base) < key ? 1 : 0);
}

// Lower bounds of many keys, each in its own ascending range, all at once:
// every search takes one probe per round, so that the memory loads of
// different keys overlap instead of each waiting for the last. On events not
// yet in the caches that is most of the cost of a page.
struct Search {
  std::size_t base = 0;  // the answer lies in [base, base + n]
  std::size_t n = 0;
};

template <class Key, class At>
void LowerBoundsAtOnce(std::span<Search> searches, std::span<const Key> keys, const At& at) {
  for (bool active = true; active;) {
    active = false;
    for (std::size_t k = 0; k < searches.size(); ++k) {
      Search& s = searches[k];
      if (s.n <= 1) continue;
      const std::size_t half = s.n / 2;
      s.base = at(k, s.base + half) < keys[k] ? s.base + half : s.base;
      s.n -= half;
      active = true;
    }
  }
  for (std::size_t k = 0; k < searches.size(); ++k) {
    Search& s = searches[k];
    if (s.n == 1 && at(k, s.base) < keys[k]) ++s.base;
  }
}

}  // namespace

void Store::Impl::EnsureBlockIndex(const EventBlock& constBlock) const {
  if (constBlock.indexed) return;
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
  std::uint16_t begin = 0;
  block.portMask = 0;
  for (std::size_t i = 0; i < block.spans.size(); ++i) {
    block.portMask |= PortMaskBit(block.spans[i].port);
    block.spans[i].begin = begin;
    block.spans[i].end = begin;
    begin = static_cast<std::uint16_t>(begin + counts[i]);
  }
  block.byPort.resize(block.events.size());
  for (std::size_t offset = 0; offset < slots.size(); ++offset) {
    block.byPort[block.spans[slots[offset]].end++] = static_cast<std::uint16_t>(offset);
  }
  block.indexed = true;
}

void Store::Impl::EnsurePortBlocks() const {
  if (portBlocks.size() < portNames.Count()) portBlocks.resize(portNames.Count());
  const std::size_t from = portBlocksFrom;
  if (from >= blocks.size()) return;
  for (auto& list : portBlocks) {
    list.erase(std::lower_bound(list.begin(), list.end(), from), list.end());
  }
  constexpr std::uint64_t HighPorts = PortMaskBit(63);
  for (std::size_t b = from; b < blocks.size(); ++b) {
    const EventBlock& block = blocks[b];
    // A block whose ports are known from its mask needs no index yet: the
    // page drawn next indexes only the blocks it looks into.
    if (!block.indexed && block.masked && (block.portMask & HighPorts) == 0) {
      for (std::uint64_t bits = block.portMask; bits != 0; bits &= bits - 1) {
        const auto port = static_cast<std::size_t>(std::countr_zero(bits));
        if (port < portBlocks.size()) portBlocks[port].push_back(static_cast<std::uint32_t>(b));
      }
      continue;
    }
    EnsureBlockIndex(block);
    for (const PortSpan& span : block.spans) {
      if (span.port < portBlocks.size())
        portBlocks[span.port].push_back(static_cast<std::uint32_t>(b));
    }
  }
  portBlocksFrom = blocks.size();
}

const std::vector<std::uint32_t>* Store::Impl::BlocksOf(std::uint32_t port) const {
  EnsurePortBlocks();
  if (port >= portBlocks.size() || portBlocks[port].empty()) return nullptr;
  return &portBlocks[port];
}

std::uint32_t Store::Impl::PortId(std::string_view port) const {
  return portNames.IdOf(port.substr(0, PortNameLength));
}

EventPos Store::Impl::LastOfPortAtOrBefore(EventPos pos, std::uint32_t port) const {
  const std::vector<std::uint32_t>* list = BlocksOf(port);
  if (list == nullptr) return NoEvent;
  const Place p = Locate(pos);
  const auto id = static_cast<std::uint16_t>(port);
  EnsureBlockIndex(blocks[p.block]);
  const std::span<const std::uint16_t> here = blocks[p.block].Offsets(id);
  // The first offset later than p.offset.
  const std::size_t after = LowerBound(std::size_t{0}, here.size(), p.offset + 1,
                                       [&](std::size_t i) { return std::size_t{here[i]}; });
  if (after != 0) return starts[p.block] + here[after - 1];
  const auto next = std::lower_bound(list->begin(), list->end(), p.block);
  if (next == list->begin()) return NoEvent;
  const std::uint32_t b = *(next - 1);
  EnsureBlockIndex(blocks[b]);  // a block known from its mask alone
  return starts[b] + blocks[b].Offsets(id).back();
}

EventPos Store::Impl::FirstOfPortAtOrAfter(EventPos pos, std::uint32_t port) const {
  const std::vector<std::uint32_t>* list = BlocksOf(port);
  if (list == nullptr) return NoEvent;
  const Place p = Locate(pos);
  const auto id = static_cast<std::uint16_t>(port);
  EnsureBlockIndex(blocks[p.block]);
  const std::span<const std::uint16_t> here = blocks[p.block].Offsets(id);
  const std::size_t at = LowerBound(std::size_t{0}, here.size(), p.offset,
                                    [&](std::size_t i) { return std::size_t{here[i]}; });
  if (at != here.size()) return starts[p.block] + here[at];
  const auto next = std::upper_bound(list->begin(), list->end(), p.block);
  if (next == list->end()) return NoEvent;
  EnsureBlockIndex(blocks[*next]);
  return starts[*next] + blocks[*next].Offsets(id).front();
}

void Store::Impl::ResetIfEmpty() {
  if (Size() != 0) return;
  portNames.Clear();
  remarks.Clear();
  std::vector<std::vector<std::uint32_t>>().swap(portBlocks);
  ClearEvents();
}

EventPos Store::SeekTime(std::int32_t time) const {
  const Impl& m = *impl_;
  const std::size_t b = LowerBound(std::size_t{0}, m.lastTimes.size(), time,
                                   [&](std::size_t i) { return m.lastTimes[i]; });
  if (b == m.blocks.size()) return m.Size();
  const auto& events = m.blocks[b].events;
  return m.starts[b] +
         static_cast<EventPos>(LowerBound(std::size_t{0}, events.size(), time,
                                          [&](std::size_t i) { return events[i].time; }));
}

void Store::SeekTimes(std::span<const std::int32_t> times, std::span<EventPos> positions) const {
  const Impl& m = *impl_;
  if (times.size() > StepsPerPage + 1 || !std::is_sorted(times.begin(), times.end())) {
    for (std::size_t k = 0; k < times.size(); ++k) positions[k] = SeekTime(times[k]);
    return;
  }
  // Ascending times find their blocks by going on from the last one; then
  // all are searched in their blocks at once.
  std::array<Search, StepsPerPage + 1> searches{};
  std::array<const StoredEvent*, StepsPerPage + 1> data{};
  std::size_t b = 0;
  std::size_t count = 0;
  for (; count < times.size(); ++count) {
    while (b < m.blocks.size() && m.lastTimes[b] < times[count]) ++b;
    if (b == m.blocks.size()) break;
    data[count] = m.blocks[b].events.data();
    searches[count] = {0, m.blocks[b].events.size()};
    positions[count] = m.starts[b];
  }
  for (std::size_t k = count; k < times.size(); ++k) positions[k] = m.Size();
  LowerBoundsAtOnce(std::span(searches).first(count), times.first(count),
                    [&](std::size_t k, std::size_t i) { return data[k][i].time; });
  for (std::size_t k = 0; k < count; ++k) {
    positions[k] += static_cast<EventPos>(searches[k].base);
  }
}

EventPos Store::LastPortEventBefore(EventPos pos, std::string_view port) const {
  const Impl& m = *impl_;
  if (pos <= 0 || m.Size() == 0) return NoEvent;
  const std::uint32_t id = m.PortId(port);
  if (id == InternTable::NoId) return NoEvent;
  return m.LastOfPortAtOrBefore(std::min(pos, m.Size()) - 1, id);
}

void Store::LastPortEventsBefore(std::span<const EventPos> positions, std::string_view port,
                                 std::span<EventPos> events) const {
  const Impl& m = *impl_;
  const std::uint32_t id = m.Size() == 0 ? InternTable::NoId : m.PortId(port);
  const std::vector<std::uint32_t>* list = id == InternTable::NoId ? nullptr : m.BlocksOf(id);
  if (list == nullptr || positions.size() > StepsPerPage + 1) {
    for (std::size_t k = 0; k < positions.size(); ++k) {
      events[k] = LastPortEventBefore(positions[k], port);
    }
    return;
  }
  const auto portId = static_cast<std::uint16_t>(id);
  // How far back an unindexed block is looked into, and the mark of an
  // answer found so.
  constexpr std::size_t NearbyEvents = 64;
  constexpr std::size_t FoundNearby = static_cast<std::size_t>(-1);
  // For each position: the block of the event before it, the number of the
  // port's offsets in that block not later than that event (all searched at
  // once), and the port's last event before the block for a count of 0.
  std::array<Search, StepsPerPage + 1> searches{};
  std::array<std::size_t, StepsPerPage + 1> keys{};
  std::array<std::span<const std::uint16_t>, StepsPerPage + 1> offsets{};
  std::array<std::size_t, StepsPerPage + 1> blockOf{};
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const EventPos at = std::min(positions[k], m.Size()) - 1;
    if (at < 0) {
      searches[k] = {0, 0};
      blockOf[k] = m.blocks.size();
      continue;
    }
    const Impl::Place p = m.Locate(at);
    const EventBlock& block = m.blocks[p.block];
    if (!block.indexed) {
      // A block not indexed yet, as after a load: a short look back finds
      // the event of a busy port without the index of the whole block.
      const std::size_t stop = p.offset >= NearbyEvents ? p.offset - NearbyEvents : 0;
      std::size_t i = p.offset + 1;
      while (i > stop && block.events[i - 1].port != portId) --i;
      if (i > stop) {
        searches[k] = {0, 0};
        blockOf[k] = FoundNearby;
        keys[k] = static_cast<std::size_t>(m.starts[p.block]) + i - 1;
        continue;
      }
    }
    m.EnsureBlockIndex(block);
    offsets[k] = block.Offsets(portId);
    blockOf[k] = p.block;
    keys[k] = p.offset + 1;
    searches[k] = {0, offsets[k].size()};
  }
  const std::size_t n = positions.size();
  LowerBoundsAtOnce(std::span(searches).first(n), std::span<const std::size_t>(keys).first(n),
                    [&](std::size_t k, std::size_t i) { return std::size_t{offsets[k][i]}; });
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t b = blockOf[k];
    if (b == FoundNearby) {
      events[k] = static_cast<EventPos>(keys[k]);
    } else if (b == m.blocks.size()) {
      events[k] = NoEvent;
    } else if (searches[k].base > 0) {
      events[k] = m.starts[b] + offsets[k][searches[k].base - 1];
    } else {
      const auto previous = std::lower_bound(list->begin(), list->end(), b);
      events[k] = NoEvent;
      if (previous != list->begin()) {
        const std::uint32_t pb = *(previous - 1);
        m.EnsureBlockIndex(m.blocks[pb]);
        events[k] = m.starts[pb] + m.blocks[pb].Offsets(portId).back();
      }
    }
  }
}

std::optional<std::uint8_t> Store::ValueBefore(EventPos pos, std::string_view port) const {
  const EventPos event = LastPortEventBefore(pos, port);
  if (event == NoEvent) return std::nullopt;
  return impl_->At(event).value;
}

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
    found = std::max(found, m.LastOfPortAtOrBefore(last, id));
  }
  return found;
}

}  // namespace tamrix
