// A second run held beside the current data while the two are compared: its
// own store (read only, on the same simulated heap) and the state its read
// went through, so that the current data and state stay as they are.
#pragma once

#include <string>

#include "core/global_state.h"
#include "core/store/store.h"
#include "platform/heap.h"

namespace tamrix {

struct ReferenceRun {
  // The reading starts from a copy of the current state: "Continue" goes on
  // after the current run, a new file starts at its first line.
  ReferenceRun(Heap& heap, const GlobalState& current) : g(current), store(heap, g.OutOfMemory) {}

  GlobalState g;
  Store store;
  // What the menu bar names as the reference.
  std::string Label;
};

}  // namespace tamrix
