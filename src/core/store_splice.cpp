// SpliceWindow: the events of one window of time replaced in one rewrite of
// the blocks that hold it.
#include <algorithm>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"

namespace tamrix {

bool Store::SpliceWindow(std::int32_t after, std::int32_t before, std::string_view portA,
                         std::string_view portB, std::span<const NewEventData> events) {
  Impl& m = *impl_;
  const EventPos from = after == INT32_MAX ? m.Size() : SeekTime(after + 1);
  const EventPos to = std::max(from, SeekTime(before));
  const std::uint32_t a = m.PortId(portA);
  const std::uint32_t b = portB.empty() ? InternTable::NoId : m.PortId(portB);
  const auto init = m.remarks.Find("INIT");

  std::vector<StoredEvent> kept;
  kept.reserve(static_cast<std::size_t>(to - from));
  std::uint64_t removed = 0;
  for (EventPos pos = from; pos < to; ++pos) {
    const StoredEvent& e = m.At(pos);
    const bool initial = e.time == 0 || (init && e.remark == *init);
    if (!initial && a != InternTable::NoId &&
        (e.port == a || (b != InternTable::NoId && e.port == b))) {
      ++removed;
    } else {
      kept.push_back(e);
    }
  }

  // The guard, for all new events at once, after the removed ones are freed.
  std::size_t newNames = 0;
  for (const NewEventData& e : events) {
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
  for (const NewEventData& e : events) {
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
