#include "display/cursor_moves.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "display/status_fields.h"

namespace tamrix {
namespace {

std::int64_t PageWidth(const GlobalState& g) {
  return static_cast<std::int64_t>(StepsPerPage) * g.Clock();
}

// Nothing to align to without port data: the cursor goes to its page start.
void AlignToPageWithoutData(Context& ctx) {
  if (ctx.store.CurrentPort() != nullptr && ctx.store.CurrentEvent() != NoEvent) return;
  const std::int64_t w = PageWidth(ctx.g);
  ctx.g.CursorTime = static_cast<std::int32_t>(ctx.g.CursorTime / w * w);
}

// The next (or previous) event of one of the two displayed ports at least
// one clock period away from the cursor; the last (or first) event of the
// list when there is none.
void ToDataChangeEvent(Context& ctx, bool forward) {
  Store& store = ctx.store;
  const std::int32_t c = ctx.g.Clock();
  EventPos found = NoEvent;
  if (const PortRecord* first = store.CurrentPort()) {
    const PortRecord* second = store.PortAfterCurrent();
    const std::string& other = second != nullptr ? second->Name : first->Name;
    if (forward) {
      const EventPos from = store.SeekTime(ctx.g.CursorTime + c);
      found = store.FindPortEvent(from, true, first->Name, other);
    } else {
      // The last event with a time not later than CursorTime - c.
      const EventPos from = store.SeekTime(ctx.g.CursorTime - c + 1) - 1;
      found = store.FindPortEvent(from, false, first->Name, other);
    }
  }
  if (found == NoEvent) found = forward ? store.EventCount() - 1 : 0;
  store.SetCurrentEvent(found);
  ctx.g.CursorTime = store.EventTime(found);
}

}  // namespace

void MoveCursorToStep(Context& ctx, int step) {
  GlobalState& g = ctx.g;
  if (ctx.store.CurrentEvent() == NoEvent) return;
  const std::int64_t pageStart = static_cast<std::int64_t>(g.PageNumber) * PageWidth(g);
  std::int64_t time = pageStart + static_cast<std::int64_t>(step) * g.Clock();
  // The page stays: a max time before the page start keeps the cursor there.
  if (time > g.MaxTime) time = std::max<std::int64_t>(g.MaxTime, pageStart);
  g.CursorTime = static_cast<std::int32_t>(time);
}

void MoveCursor(Context& ctx, bool forward, CursorMove move) {
  GlobalState& g = ctx.g;
  if (ctx.store.CurrentEvent() == NoEvent) return;
  const std::int32_t c = g.Clock();
  const std::int64_t pageStart = static_cast<std::int64_t>(g.PageNumber) * PageWidth(g);
  const std::int64_t pageLast = pageStart + static_cast<std::int64_t>(StepsPerPage - 1) * c;

  switch (move.kind) {
    case CursorMove::Kind::DataEdge:
      if (!g.EditMode) g.CursorTime = forward ? g.MaxTime : 0;
      return;
    case CursorMove::Kind::PageMargin:
      g.CursorTime = static_cast<std::int32_t>(forward ? std::min<std::int64_t>(pageLast, g.MaxTime)
                                                       : pageStart);
      return;
    case CursorMove::Kind::DataChange:
      ToDataChangeEvent(ctx, forward);
      return;
    case CursorMove::Kind::Periods:
      break;
  }
  for (int i = 0; i < move.periods; ++i) {
    if (forward) {
      if (g.CursorTime >= g.MaxTime) break;
      if (g.EditMode && g.CursorTime >= pageLast) break;
      g.CursorTime += c;
    } else {
      if (g.CursorTime <= 0) break;
      if (g.EditMode && g.CursorTime <= pageStart) break;
      // Never below time 0, even from a time between two steps.
      g.CursorTime = std::max(g.CursorTime - c, 0);
    }
  }
}

void ClockStep(Context& ctx, bool up) {
  GlobalState& g = ctx.g;
  if (up && g.ClockIndex < ClockCount) ++g.ClockIndex;
  if (!up && g.ClockIndex > 1) --g.ClockIndex;

  UpdateClockField(ctx);
  const std::int32_t c = g.Clock();

  g.CursorTime = g.CursorTime / c * c;
  AlignToPageWithoutData(ctx);
}

void PageStep(Context& ctx, bool forward) {
  GlobalState& g = ctx.g;
  const std::int64_t w = PageWidth(g);
  const std::int64_t last = g.MaxTime / w;
  const std::int64_t page = g.CursorTime / w;
  std::int64_t time = g.CursorTime;
  if (forward && page < last) time += w;
  if (time > g.MaxTime) time = g.MaxTime;
  if (!forward && w <= time) time -= w;
  g.CursorTime = static_cast<std::int32_t>(time);
  AlignToPageWithoutData(ctx);
}

}  // namespace tamrix
