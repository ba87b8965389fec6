#include "view/go_to_time.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/screen_geometry.h"
#include "view/time_entry.h"
#include "widgets/line_input.h"

namespace tamrix {
namespace {

constexpr std::string_view GoToPrompt = "Go to time (us, ms, s; +/- from cursor):";
// Room for the HSO time column and for "+99 000 000 us".
constexpr int GoToInputLength = 14;

}  // namespace

MessageCode GoToTime(Context& ctx) {
  // Without events no cursor move moves anything.
  if (ctx.store.EventCount() == 0 || ctx.store.CurrentEvent() == NoEvent) return Msg::NoData;
  const std::string text = LineInput(ctx, "", GoToPrompt, GoToInputLength,
                                     Geometry::PortValueInputX, Geometry::PortValueInputY);
  const TimeEntry entry = ReadTimeEntry(text, ctx.g.CursorTime);
  if (entry.kind == TimeEntryKind::Empty) return Msg::Aborted;
  if (entry.kind == TimeEntryKind::Invalid) return Msg::InvalidGoTime;
  // Past the end of the data the cursor stops at its end, as Ctrl-End does.
  ctx.g.CursorTime = std::min(entry.time, ctx.g.MaxTime);
  return Msg::Ok;
}

}  // namespace tamrix
