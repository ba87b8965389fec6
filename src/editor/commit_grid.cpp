// The commit of the working copy as one splice of the page's window.
#include "editor/commit_grid.h"

namespace tamrix {

MessageCode CommitGrid(Context& ctx) {
  const std::optional<GridCommit> plan = PlanCommit(ctx);
  if (!plan) return Msg::Ok;
  std::vector<NewEventData> events;
  events.reserve(plan->events.size());
  for (const GridEvent& e : plan->events) {
    events.push_back({e.time, plan->PortOf(e), e.value, e.remark});
  }
  // The page lies within the 32-bit times (the cursor is at most the max
  // time), and so does its end.
  const PageWindow& window = plan->window;
  if (!ctx.store.SpliceWindow(static_cast<std::int32_t>(window.start),
                              static_cast<std::int32_t>(window.end), plan->first, plan->second,
                              events)) {
    return Msg::NoMemoryData;
  }
  return Msg::Ok;
}

}  // namespace tamrix
