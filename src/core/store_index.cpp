// The queries of the diagram and the find commands on long event lists:
// binary search by time, and per port name the sorted list of the positions
// of its events, rebuilt lazily from the first event an edit touched.
#include <algorithm>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"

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

// LowerBound for every key at once. All searches advance together, one
// probe each per round, so the memory loads of different keys overlap
// instead of each waiting for the last; on lists far larger than the caches
// that is most of the cost.
template <class Key, class At>
void LowerBounds(std::size_t first, std::size_t last, std::span<const Key> keys,
                 std::span<EventPos> out, const At& at) {
  if (keys.empty()) return;
  if (!std::is_sorted(keys.begin(), keys.end())) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      out[k] = static_cast<EventPos>(LowerBound(first, last, keys[k], at));
    }
    return;
  }
  // Ascending keys have ascending answers: all lie between the first and
  // the last key's.
  const std::size_t lo = LowerBound(first, last, keys.front(), at);
  const std::size_t hi = LowerBound(lo, last, keys.back(), at);
  std::fill(out.begin(), out.end(), static_cast<EventPos>(lo));
  std::size_t n = hi - lo;
  if (n == 0) return;
  while (n > 1) {
    const std::size_t half = n / 2;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto base = static_cast<std::size_t>(out[k]);
      out[k] = static_cast<EventPos>(at(base + half) < keys[k] ? base + half : base);
    }
    n -= half;
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (at(static_cast<std::size_t>(out[k])) < keys[k]) ++out[k];
  }
}

}  // namespace

void Store::Impl::Changed(EventPos pos) {
  // Positions before pos stay valid: an edit at pos moves only the events
  // from pos on.
  const auto from = static_cast<std::size_t>(std::max<EventPos>(pos, 0));
  if (from >= indexedUpTo) return;
  for (auto& positions : portPositions) {
    positions.resize(static_cast<std::size_t>(
        std::lower_bound(positions.begin(), positions.end(), from) - positions.begin()));
  }
  indexedUpTo = from;
}

void Store::Impl::ForgetIndexes() {
  indexedUpTo = 0;
  std::vector<std::vector<std::uint32_t>>().swap(portPositions);
}

void Store::Impl::ResetIfEmpty() {
  if (!events.empty()) return;
  portNames.Clear();
  remarks.Clear();
  ForgetIndexes();
}

void Store::Impl::EnsureIndex() const {
  const std::size_t size = events.size();
  if (indexedUpTo == size) return;
  if (indexedUpTo > size) {
    // Only an edit that did not report itself gets here: start afresh.
    for (auto& positions : portPositions) positions.clear();
    indexedUpTo = 0;
  }
  if (portPositions.size() < portNames.Count()) portPositions.resize(portNames.Count());

  // Counted first, so that a full rebuild takes exactly the room it needs
  // and later appends grow the lists by a fraction, not by doubling.
  std::vector<std::size_t> counts(portPositions.size());
  for (std::size_t i = indexedUpTo; i < size; ++i) {
    if (events[i].port < counts.size()) ++counts[events[i].port];
  }
  for (std::size_t id = 0; id < counts.size(); ++id) {
    std::vector<std::uint32_t>& positions = portPositions[id];
    const std::size_t needed = positions.size() + counts[id];
    if (needed <= positions.capacity()) continue;
    const std::size_t roomy = positions.capacity() + positions.capacity() / 8;
    positions.reserve(indexedUpTo == 0 ? needed : std::max(needed, roomy));
  }
  for (std::size_t i = indexedUpTo; i < size; ++i) {
    if (events[i].port < counts.size()) {
      portPositions[events[i].port].push_back(static_cast<std::uint32_t>(i));
    }
  }
  indexedUpTo = size;
}

const std::vector<std::uint32_t>* Store::Impl::PositionsOf(std::string_view port) const {
  const std::uint32_t id = portNames.IdOf(port.substr(0, PortNameLength));
  if (id == InternTable::NoId) return nullptr;
  EnsureIndex();
  if (id >= portPositions.size() || portPositions[id].empty()) return nullptr;
  return &portPositions[id];
}

std::size_t Store::Impl::IndexBytes() const {
  std::size_t bytes = portPositions.capacity() * sizeof(portPositions[0]);
  for (const auto& positions : portPositions) {
    bytes += positions.capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}

EventPos Store::SeekTime(std::int32_t time) const {
  const auto& events = impl_->events;
  return static_cast<EventPos>(LowerBound(std::size_t{0}, events.size(), time,
                                          [&](std::size_t i) { return events[i].time; }));
}

void Store::SeekTimes(std::span<const std::int32_t> times, std::span<EventPos> positions) const {
  const auto& events = impl_->events;
  LowerBounds(std::size_t{0}, events.size(), times, positions.first(times.size()),
              [&](std::size_t i) { return events[i].time; });
}

EventPos Store::LastPortEventBefore(EventPos pos, std::string_view port) const {
  const std::vector<std::uint32_t>* positions = impl_->PositionsOf(port);
  if (positions == nullptr || pos <= 0) return NoEvent;
  const std::size_t after = LowerBound(std::size_t{0}, positions->size(), pos, [&](std::size_t i) {
    return static_cast<EventPos>((*positions)[i]);
  });
  return after == 0 ? NoEvent : static_cast<EventPos>((*positions)[after - 1]);
}

void Store::LastPortEventsBefore(std::span<const EventPos> positions, std::string_view port,
                                 std::span<EventPos> events) const {
  events = events.first(positions.size());
  const std::vector<std::uint32_t>* list = impl_->PositionsOf(port);
  if (list == nullptr) {
    std::fill(events.begin(), events.end(), NoEvent);
    return;
  }
  LowerBounds(std::size_t{0}, list->size(), positions, events,
              [&](std::size_t i) { return static_cast<EventPos>((*list)[i]); });
  for (EventPos& event : events) {
    event =
        event == 0 ? NoEvent : static_cast<EventPos>((*list)[static_cast<std::size_t>(event) - 1]);
  }
}

std::optional<std::uint8_t> Store::ValueBefore(EventPos pos, std::string_view port) const {
  const EventPos event = LastPortEventBefore(pos, port);
  if (event == NoEvent) return std::nullopt;
  return impl_->events[static_cast<std::size_t>(event)].value;
}

EventPos Store::FindPortEvent(EventPos from, bool forward, std::string_view portA,
                              std::string_view portB) const {
  const Impl& m = *impl_;
  if (m.events.empty()) return NoEvent;
  const std::vector<std::uint32_t>* lists[] = {m.PositionsOf(portA), m.PositionsOf(portB)};

  if (forward) {
    if (from >= m.Size()) return NoEvent;
    const auto first = static_cast<std::uint32_t>(std::max<EventPos>(from, 0));
    EventPos found = NoEvent;
    for (const auto* positions : lists) {
      if (positions == nullptr) continue;
      const auto next = std::lower_bound(positions->begin(), positions->end(), first);
      if (next == positions->end()) continue;
      if (found == NoEvent || *next < found) found = *next;
    }
    return found;
  }

  if (from < 0) return NoEvent;
  const auto last = static_cast<std::uint32_t>(std::min<EventPos>(from, m.Size() - 1));
  EventPos found = NoEvent;
  for (const auto* positions : lists) {
    if (positions == nullptr) continue;
    const auto after = std::upper_bound(positions->begin(), positions->end(), last);
    if (after == positions->begin()) continue;
    found = std::max<EventPos>(found, *(after - 1));
  }
  return found;
}

}  // namespace tamrix
