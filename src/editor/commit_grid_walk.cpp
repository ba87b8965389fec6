// The commit by the plain walk over the event list: kept as the reference
// that the splice of CommitGrid is compared with.
#include <cstdint>

#include "editor/commit_grid.h"

namespace tamrix {

namespace {

bool IsInitialEvent(const EventView& e) { return e.Time == 0 || e.Remark == "INIT"; }

}  // namespace

MessageCode CommitGridByWalk(Context& ctx) {
  Store& store = ctx.store;
  const std::optional<GridCommit> plan = PlanCommit(ctx);
  if (!plan) return Msg::Ok;

  // An event the plan removes: of a displayed port, within one of the
  // ranges of that port, and not an initial event.
  const auto removable = [&](EventPos pos) {
    const EventView e = store.Event(pos);
    if (IsInitialEvent(e)) return false;
    for (const GridRange& r : plan->ranges) {
      if (e.Port == plan->PortOf(r.secondPort) && r.first <= e.Time && e.Time <= r.last) {
        return true;
      }
    }
    return false;
  };

  // Nothing is removed unless the memory guard will take every new event.
  std::int64_t removed = 0;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) removed += removable(pos) ? 1 : 0;
  const std::uint64_t freed = static_cast<std::uint64_t>(removed) * EventRecordSize;
  const std::uint64_t needed = static_cast<std::uint64_t>(plan->events.size()) * EventRecordSize;
  if (ctx.heap.LargestFreeBlock() + freed < MemoryReserve + needed) {
    ctx.g.OutOfMemory = true;
    return Msg::NoMemoryData;
  }

  const EventPos cursor = store.CurrentEvent();
  for (EventPos pos = 0; pos < store.EventCount();) {
    if (removable(pos)) {
      store.SetCurrentEvent(pos);
      store.DeleteEvent();
    } else {
      ++pos;
    }
  }
  for (const GridEvent& e : plan->events) {
    const MessageCode code =
        store.InsertEvent(plan->PortOf(e.secondPort), e.time, e.value, e.remark);
    if (code != Msg::Ok) {
      ctx.g.OutOfMemory = true;
      return code;
    }
  }
  // Without new events the cursor keeps its place, within the list.
  if (plan->events.empty() && store.EventCount() > 0) {
    store.SetCurrentEvent(std::min(cursor, store.EventCount() - 1));
  }
  return Msg::Ok;
}

}  // namespace tamrix
