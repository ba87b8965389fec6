// The queries of the diagram and the find commands on long event lists:
// binary search by time, per-block checkpoints of port values and per-block
// port masks, all rebuilt lazily from the first block an edit touched.
#include <algorithm>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"

namespace tamrix {

namespace {

std::size_t BlockOf(EventPos pos) { return static_cast<std::size_t>(pos) / EventBlockSize; }

}  // namespace

void Store::Impl::Changed(EventPos pos) {
  const std::size_t block = BlockOf(std::max<EventPos>(pos, 0));
  // Masks of the block holding pos and after it are stale; a checkpoint of
  // block k (the value before its first event) only when pos lies before it.
  masksBuilt = std::min(masksBuilt, block);
  for (auto& values : checkpoints) {
    if (values.size() > block + 1) values.resize(block + 1);
  }
}

void Store::Impl::ForgetIndexes() {
  masksBuilt = 0;
  std::vector<std::uint64_t>().swap(blockMasks);
  std::vector<std::vector<std::int16_t>>().swap(checkpoints);
}

void Store::Impl::ResetIfEmpty() {
  if (!events.empty()) return;
  portNames.Clear();
  remarks.Clear();
  ForgetIndexes();
}

void Store::Impl::EnsureMasks(std::size_t block) const {
  const std::size_t blocks = (events.size() + EventBlockSize - 1) / EventBlockSize;
  blockMasks.resize(blocks);
  const std::size_t end = std::min(block + 1, blocks);
  for (std::size_t b = masksBuilt; b < end; ++b) {
    std::uint64_t mask = 0;
    const std::size_t last = std::min(events.size(), (b + 1) * EventBlockSize);
    for (std::size_t i = b * EventBlockSize; i < last; ++i) mask |= MaskBit(events[i].port);
    blockMasks[b] = mask;
  }
  masksBuilt = std::max(masksBuilt, end);
}

std::vector<std::int16_t>& Store::Impl::EnsureCheckpoints(std::uint16_t port,
                                                          std::size_t block) const {
  if (checkpoints.size() <= port) checkpoints.resize(port + std::size_t{1});
  std::vector<std::int16_t>& values = checkpoints[port];
  if (values.empty()) values.push_back(-1);
  if (values.size() > block) return values;
  EnsureMasks(block);
  while (values.size() <= block) {
    const std::size_t previous = values.size() - 1;  // the block the new checkpoint follows
    std::int16_t value = values.back();
    if (blockMasks[previous] & MaskBit(port)) {
      const std::size_t first = previous * EventBlockSize;
      for (std::size_t i = first + EventBlockSize; i-- > first;) {
        if (events[i].port == port) {
          value = events[i].value;
          break;
        }
      }
    }
    values.push_back(value);
  }
  return values;
}

EventPos Store::SeekTime(std::int32_t time) const {
  const auto& events = impl_->events;
  const auto first =
      std::lower_bound(events.begin(), events.end(), time,
                       [](const StoredEvent& e, std::int32_t t) { return e.time < t; });
  return first - events.begin();
}

std::optional<std::uint8_t> Store::ValueBefore(EventPos pos, std::string_view port) const {
  const Impl& m = *impl_;
  const auto id = m.portNames.Find(port.substr(0, PortNameLength));
  if (!id) return std::nullopt;
  const auto portId = static_cast<std::uint16_t>(*id);
  pos = std::clamp<EventPos>(pos, 0, m.Size());
  const std::size_t block = BlockOf(pos);
  const std::size_t start = block * EventBlockSize;
  m.EnsureMasks(block);
  const bool inBlock = block < m.blockMasks.size() && (m.blockMasks[block] & Impl::MaskBit(portId));
  if (inBlock) {
    for (auto i = static_cast<std::size_t>(pos); i-- > start;) {
      if (m.events[i].port == portId) return m.events[i].value;
    }
  }
  const std::int16_t before = m.EnsureCheckpoints(portId, block)[block];
  if (before < 0) return std::nullopt;
  return static_cast<std::uint8_t>(before);
}

EventPos Store::FindPortEvent(EventPos from, bool forward, std::string_view portA,
                              std::string_view portB) const {
  const Impl& m = *impl_;
  const auto a = m.portNames.Find(portA.substr(0, PortNameLength));
  const auto b = m.portNames.Find(portB.substr(0, PortNameLength));
  if ((!a && !b) || m.events.empty()) return NoEvent;
  // A name without events stands for a port number no event has.
  const std::uint32_t idA = a ? *a : *b;
  const std::uint32_t idB = b ? *b : *a;
  const std::uint64_t wanted = Impl::MaskBit(static_cast<std::uint16_t>(idA)) |
                               Impl::MaskBit(static_cast<std::uint16_t>(idB));
  const auto matches = [&](std::size_t i) {
    return m.events[i].port == idA || m.events[i].port == idB;
  };

  if (forward) {
    if (from >= m.Size()) return NoEvent;
    auto i = static_cast<std::size_t>(std::max<EventPos>(from, 0));
    m.EnsureMasks(BlockOf(m.Size() - 1));
    while (i < m.events.size()) {
      const std::size_t block = i / EventBlockSize;
      const std::size_t end = std::min(m.events.size(), (block + 1) * EventBlockSize);
      if (m.blockMasks[block] & wanted) {
        for (; i < end; ++i) {
          if (matches(i)) return static_cast<EventPos>(i);
        }
      }
      i = end;
    }
    return NoEvent;
  }

  if (from < 0) return NoEvent;
  const EventPos last = std::min<EventPos>(from, m.Size() - 1);
  m.EnsureMasks(BlockOf(last));
  auto i = static_cast<std::size_t>(last) + 1;  // one past the next candidate
  while (i > 0) {
    const std::size_t block = (i - 1) / EventBlockSize;
    const std::size_t start = block * EventBlockSize;
    if (m.blockMasks[block] & wanted) {
      for (; i > start; --i) {
        if (matches(i - 1)) return static_cast<EventPos>(i - 1);
      }
    }
    i = start;
  }
  return NoEvent;
}

}  // namespace tamrix
