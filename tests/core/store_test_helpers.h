// Small helpers for the store tests: a Store over its own heap, and the
// event list written as text so that a whole expected list fits one line.
#pragma once

#include <cstdint>
#include <string>

#include "core/store.h"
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

}  // namespace tamrix::testing
