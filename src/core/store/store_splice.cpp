// SpliceEvents: removals and insertions of one commit in one rewrite of the
// blocks that hold the time they span.
#include <algorithm>
#include <limits>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"

namespace tamrix {

namespace {

// The removal ranges of one port, in time order, with the first one that
// may still hold an event of the ascending walk.
struct PortRanges {
  std::uint32_t port = InternTable::NoId;
  std::vector<SpliceRange> ranges;
  std::size_t next = 0;

  bool Holds(std::int32_t time) {
    while (next < ranges.size() && ranges[next].Last < time) ++next;
    return next < ranges.size() && ranges[next].First <= time;
  }
};

}  // namespace

bool Store::SpliceEvents(std::span<const SpliceRange> ranges, std::span<const EventView> events) {
  Impl& m = *impl_;
  std::int64_t lo = std::numeric_limits<std::int32_t>::max();
  std::int64_t hi = std::numeric_limits<std::int32_t>::min();
  std::vector<PortRanges> ports;
  for (const SpliceRange& r : ranges) {
    if (r.Last < r.First) continue;
    lo = std::min<std::int64_t>(lo, r.First);
    hi = std::max<std::int64_t>(hi, r.Last);
    const std::uint32_t id = m.PortId(r.Port);
    if (id == InternTable::NoId) continue;  // a port without events loses none
    auto group =
        std::find_if(ports.begin(), ports.end(), [&](const PortRanges& p) { return p.port == id; });
    if (group == ports.end()) group = ports.insert(ports.end(), PortRanges{id, {}, 0});
    group->ranges.push_back(r);
  }
  for (PortRanges& p : ports) {
    std::sort(p.ranges.begin(), p.ranges.end(),
              [](const SpliceRange& a, const SpliceRange& b) { return a.First < b.First; });
  }
  for (const EventView& e : events) {
    lo = std::min<std::int64_t>(lo, e.Time);
    hi = std::max<std::int64_t>(hi, e.Time);
  }
  if (lo > hi) return true;  // nothing to remove, nothing to put in

  // Every event of the spanned time, so that each new one goes after all
  // those not later than itself.
  const EventPos from = SeekTime(static_cast<std::int32_t>(lo));
  const EventPos to = hi >= std::numeric_limits<std::int32_t>::max()
                          ? m.Size()
                          : std::max(from, SeekTime(static_cast<std::int32_t>(hi + 1)));
  const auto init = m.remarks.Find("INIT");

  std::vector<StoredEvent> kept;
  kept.reserve(static_cast<std::size_t>(to - from));
  std::uint64_t removed = 0;
  for (EventPos pos = from; pos < to; ++pos) {
    const StoredEvent& e = m.At(pos);
    const bool initial = e.time == 0 || (init && e.remark == *init);
    const auto group = std::find_if(ports.begin(), ports.end(),
                                    [&](const PortRanges& p) { return p.port == e.port; });
    if (!initial && group != ports.end() && group->Holds(e.time)) {
      ++removed;
    } else {
      kept.push_back(e);
    }
  }

  // The guard, for all new events at once, after the removed ones are freed.
  std::size_t newNames = 0;
  for (const EventView& e : events) {
    newNames += m.portNames.IdOf(e.Port.substr(0, PortNameLength)) == InternTable::NoId ? 1 : 0;
  }
  const std::uint64_t freed = removed * EventRecordSize;
  const std::uint64_t needed = events.size() * EventRecordSize;
  if (m.heap.LargestFreeBlock() + freed < MemoryReserve + needed ||
      m.portNames.Count() + newNames > MaxPortNames) {
    m.outOfMemory = true;
    return false;
  }
  m.heap.Release(freed);
  m.heap.Allocate(needed);

  std::vector<StoredEvent> added;
  added.reserve(events.size());
  for (const EventView& e : events) {
    added.push_back(
        {e.Time, m.remarks.Intern(e.Remark.substr(0, RemarkLength)),
         static_cast<std::uint16_t>(m.portNames.Intern(e.Port.substr(0, PortNameLength))),
         e.Value});
  }
  // One by one, each new event would go after everything not later: a
  // stable merge with the kept events first among equal times.
  std::stable_sort(added.begin(), added.end(),
                   [](const StoredEvent& x, const StoredEvent& y) { return x.time < y.time; });
  std::vector<StoredEvent> window;
  window.reserve(kept.size() + added.size());
  EventPos lastNew = NoEvent;
  std::size_t k = 0;
  for (const StoredEvent& e : added) {
    while (k < kept.size() && kept[k].time <= e.time) window.push_back(kept[k++]);
    lastNew = static_cast<EventPos>(window.size());
    window.push_back(e);
  }
  window.insert(window.end(), kept.begin() + static_cast<std::ptrdiff_t>(k), kept.end());

  m.ReplaceRange(from, to, window);
  if (lastNew != NoEvent) {
    m.eventCursor = from + lastNew;
  } else if (m.eventCursor >= m.Size()) {
    m.eventCursor = m.Size() - 1;
  }
  m.ResetIfEmpty();
  return true;
}

}  // namespace tamrix
