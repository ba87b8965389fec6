// The commit by the plain walk over the event list: kept as the reference
// that the splice of CommitGrid is compared with.
#include <cstdint>

#include "editor/commit_grid.h"

namespace tamrix {

std::vector<GridEvent> GridEvents(const DiagramTables& tables, const PageWindow& window,
                                  bool hasSecondPort) {
  std::vector<GridEvent> events;
  for (int k = 0; k < StepsPerPage; ++k) {
    for (int slot = 0; slot < (hasSecondPort ? 2 : 1); ++slot) {
      const int base = slot * 8;
      const std::uint8_t value = GridValue(tables, k, base);
      if (k > 0 && value == GridValue(tables, k - 1, base)) continue;
      const std::string& remark =
          tables.RemarkGrid[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
      events.push_back({static_cast<std::int32_t>(window.StepTime(k)), slot == 1, value,
                        remark.empty() ? std::string(NoRemarkMark) : remark});
    }
  }
  return events;
}

std::optional<GridCommit> PlanCommit(Context& ctx) {
  Store& store = ctx.store;
  const PortRecord* first = store.CurrentPort();
  if (first == nullptr) return std::nullopt;
  const PortRecord* second = store.PortAfterCurrent();
  GridCommit commit;
  commit.first = first->Name;
  commit.second = second != nullptr ? second->Name : std::string();
  commit.window = EditedWindow(ctx.g);
  commit.events = GridEvents(ctx.diagram, commit.window, second != nullptr);
  return commit;
}

namespace {

bool IsInitialEvent(const EventView& e) { return e.Time == 0 || e.Remark == "INIT"; }

}  // namespace

MessageCode CommitGridByWalk(Context& ctx) {
  Store& store = ctx.store;
  const std::optional<GridCommit> plan = PlanCommit(ctx);
  if (!plan) return Msg::Ok;
  const std::string& first = plan->first;
  const std::string& second = plan->second;
  const PageWindow& window = plan->window;
  const std::vector<GridEvent>& inserts = plan->events;

  // The events the walk removes: later than the page start, earlier than the
  // page end, of a displayed port, and not an initial event. An event
  // remarked "INIT" at another time is stepped over and kept.
  const auto removable = [&](EventPos pos) {
    const EventView e = store.Event(pos);
    return e.Time > window.start && e.Time < window.end && !IsInitialEvent(e) &&
           (e.Port == first || (!second.empty() && e.Port == second));
  };

  // Nothing is removed unless the memory guard will take every new event.
  std::int64_t removed = 0;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) removed += removable(pos) ? 1 : 0;
  const std::uint64_t freed = static_cast<std::uint64_t>(removed) * EventRecordSize;
  const std::uint64_t needed = static_cast<std::uint64_t>(inserts.size()) * EventRecordSize;
  if (ctx.heap.LargestFreeBlock() + freed < MemoryReserve + needed) {
    ctx.g.OutOfMemory = true;
    return Msg::NoMemoryData;
  }

  store.FirstEvent();
  while (store.CurrentEvent() != NoEvent && store.CurrentEvent() + 1 < store.EventCount() &&
         store.EventTime(store.CurrentEvent()) <= window.start) {
    store.NextEvent();
  }
  while (store.CurrentEvent() != NoEvent && store.EventTime(store.CurrentEvent()) < window.end) {
    const EventPos at = store.CurrentEvent();
    const bool last = at + 1 == store.EventCount();
    if (removable(at)) {
      store.DeleteEvent();
      if (last) break;
    } else {
      if (last) break;
      store.NextEvent();
    }
  }

  for (const GridEvent& e : inserts) {
    const MessageCode code = store.InsertEvent(plan->PortOf(e), e.time, e.value, e.remark);
    if (code != Msg::Ok) {
      ctx.g.OutOfMemory = true;
      return code;
    }
  }
  return Msg::Ok;
}

}  // namespace tamrix
