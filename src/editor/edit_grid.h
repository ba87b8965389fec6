// The page being edited: its window of time and the port values of the
// working copy.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace tamrix {

struct PageWindow {
  std::int64_t start = 0;  // t0, the time of step 0
  std::int64_t clock = 1;  // c
  std::int64_t end = 0;    // t1 = t0 + 250 c, the first time after the page
  std::int64_t StepTime(int step) const { return start + step * clock; }
};

inline PageWindow EditedWindow(const GlobalState& g) {
  PageWindow w;
  w.clock = g.Clock();
  w.start = static_cast<std::int64_t>(g.PageNumber) * StepsPerPage * w.clock;
  w.end = w.start + StepsPerPage * w.clock;
  return w;
}

inline void SetGridValue(DiagramTables& tables, int step, int base, std::uint8_t value) {
  for (int bit = 0; bit < 8; ++bit) {
    tables.LevelGrid[static_cast<std::size_t>(step)][static_cast<std::size_t>(base + bit)] =
        static_cast<std::uint8_t>((value >> bit) & 1);
  }
}

}  // namespace tamrix
