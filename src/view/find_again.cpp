#include "view/find_again.h"

#include <cstdint>

#include "view/shown_cursor_time.h"

namespace tamrix {
namespace {

// The first position whose event is later than `time`.
EventPos After(const Store& store, std::int64_t time) {
  if (time < 0) return 0;
  return store.SeekTime(static_cast<std::int32_t>(time + 1));
}

}  // namespace

MessageCode FindAgain(Context& ctx, bool forward) {
  Store& store = ctx.store;
  if (store.EventCount() == 0 || store.CurrentEvent() == NoEvent) return Msg::NoData;
  if (store.CurrentPort() == nullptr) return Msg::NoPorts;
  const LastFindState& last = ctx.g.LastFind;
  if (!last.Made) return Msg::NoFindToRepeat;

  const std::int64_t shown = ShownCursorTime(ctx.g);
  // Backward: the events shown at a step before the cursor's, that is at
  // most one clock period before the shown time.
  const EventPos found =
      forward ? store.FindPortValue(After(store, shown), last.Port, last.ZeroMask, last.FillMask)
              : store.FindLastPortValue(After(store, shown - ctx.g.Clock()), last.Port,
                                        last.ZeroMask, last.FillMask);
  if (found == NoEvent) return Msg::NotFound;
  store.SetCurrentEvent(found);
  ctx.g.CursorTime = store.EventTime(found);
  // As Find: the port in the lower half stays there.
  const PortRecord* lower = store.PortAfterCurrent();
  if (lower == nullptr || lower->Name != last.Port) store.FindPort(last.Port);
  return Msg::Ok;
}

}  // namespace tamrix
