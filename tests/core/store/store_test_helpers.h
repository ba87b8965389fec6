// Small helpers for the store tests: a Store over its own heap, and the
// event list written as text so that a whole expected list fits one line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/tables.h"
#include "platform/heap.h"

namespace tamrix::testing {

struct StoreFixture {
  explicit StoreFixture(std::uint64_t heapSize = DefaultHeapSize) : heap(heapSize) {}
  Heap heap;
  bool outOfMemory = false;
  Store store{heap, outOfMemory};
};

// "time port value remark" per event, separated by " | "; values in decimal.
inline std::string EventsText(const Store& store) {
  std::string text;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
    const EventView e = store.Event(pos);
    if (!text.empty()) text += " | ";
    text += std::to_string(e.Time) + " " + std::string(e.Port) + " " + std::to_string(e.Value);
    if (!e.Remark.empty() && e.Remark != NoRemarkMark) text += " " + std::string(e.Remark);
  }
  return text;
}

inline std::string PortsText(Store& store) {
  std::string text;
  for (int i = 0; i < store.PortCount(); ++i) {
    if (!text.empty()) text += " ";
    text += store.PortAt(i).Name;
  }
  return text;
}

// Replaces the events of two ports later than `after` and earlier than
// `before` with `events`.
inline bool SpliceWindow(Store& store, std::int32_t after, std::int32_t before,
                         std::string_view portA, std::string_view portB,
                         std::span<const EventView> events) {
  const SpliceRange ranges[] = {{portA, after + 1, before - 1}, {portB, after + 1, before - 1}};
  return store.SpliceEvents(ranges, events);
}

// `count` events for SpliceWindow in [from, from + width), in time order:
// of the first two names, values 0 to 2, any of the remarks.
inline std::vector<EventView> RandomWindowEvents(std::mt19937& random, std::int32_t from,
                                                 std::int32_t width, int count,
                                                 const std::vector<std::string>& names,
                                                 const std::vector<std::string>& remarks) {
  std::vector<EventView> events;
  for (int i = 0; i < count; ++i) {
    events.push_back({from + static_cast<std::int32_t>(random() % static_cast<unsigned>(width)),
                      names[random() % 2], static_cast<std::uint8_t>(random() % 3),
                      remarks[random() % remarks.size()]});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const EventView& a, const EventView& b) { return a.Time < b.Time; });
  return events;
}

}  // namespace tamrix::testing
