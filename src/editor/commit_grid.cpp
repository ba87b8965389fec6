// The commit of the working copy as one splice.
#include "editor/commit_grid.h"

namespace tamrix {

// Converts the ranges and events of PlanCommit into the store's types, resolving each port through
// PortOf, and hands them over in a single call. Without a plan the result is Ok and nothing is
// spliced.
MessageCode CommitGrid(Context& ctx) {
  const std::optional<GridCommit> plan = PlanCommit(ctx);
  if (!plan) return Msg::Ok;
  std::vector<SpliceRange> ranges;
  ranges.reserve(plan->ranges.size());
  for (const GridRange& r : plan->ranges)
    ranges.push_back({plan->PortOf(r.secondPort), r.first, r.last});
  std::vector<EventView> events;
  events.reserve(plan->events.size());
  for (const GridEvent& e : plan->events) {
    events.push_back({e.time, plan->PortOf(e.secondPort), e.value, e.remark});
  }
  // A refused splice is reported as lack of memory.
  if (!ctx.store.SpliceEvents(ranges, events)) return Msg::NoMemoryData;
  return Msg::Ok;
}

}  // namespace tamrix
