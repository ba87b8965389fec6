// The time of the step the cursor line stands on.
#pragma once

#include <cstdint>

#include "core/global_state.h"

namespace tamrix {

// After landing between two steps the line shows the later one while
// CursorTime holds the earlier; an event shown at the cursor's step is then
// neither after nor before it.
inline std::int64_t ShownCursorTime(const GlobalState& g) {
  const std::int64_t clock = g.Clock();
  const std::int64_t shown =
      (static_cast<std::int64_t>(g.PageNumber) * StepsPerPage + g.CursorStep) * clock;
  // CursorTime set without a refresh since (never so in the view loop).
  if (shown < g.CursorTime || shown > g.CursorTime + clock) return g.CursorTime;
  return shown;
}

}  // namespace tamrix
