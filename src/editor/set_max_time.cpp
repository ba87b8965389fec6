// M: a new max time, the end of the data, marked by an END OF DATA event.
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "core/tables.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr std::int32_t LatestMaxTime = 99'000'000;

// The value of the last event, which the END OF DATA event carries on.
std::uint8_t LastValue(const Store& store) {
  const std::int64_t count = store.EventCount();
  return count > 0 ? store.EventValue(count - 1) : PortRecord{}.Mask;
}

}  // namespace

MessageCode SetMaxTime(Context& ctx, EditState& state) {
  Store& store = ctx.store;
  GlobalState& g = ctx.g;
  if (store.CurrentPort() == nullptr) return Msg::Ok;
  UpdateData(ctx, state);
  if (g.OutOfMemory) {
    g.OutOfMemory = false;
    return Msg::NoMemoryData;
  }

  const std::string text =
      LineInput(ctx, "", "Enter new Max time (last " + std::to_string(g.MaxTime) + "):", 12,
                Geometry::QuestionX, Geometry::QuestionY);
  if (text.empty()) return Msg::Ok;
  const DecimalResult entry = DecimalToNumber(text);
  // A negative time would remove the initial events with everything else.
  if (entry.errorPosition != 0 || entry.value < 0 || entry.value > LatestMaxTime) {
    return Msg::InvalidMaxTime;
  }
  const std::int32_t v = entry.value;
  const std::string port = store.CurrentPort()->Name;

  MessageCode code = Msg::Ok;
  if (v < g.MaxTime) {
    const std::string answer = AskYesNo(ctx, "Are You sure to delete data?");
    ctx.menu.FreeMenuItems();
    if (answer != "Yes") return RefreshDiagram(ctx, true);
    // Every event after v, of every port; the interrupt marks stay.
    store.DeleteEventsAfter(v);
    code = store.InsertEvent(port, v, LastValue(store), EndOfDataRemark);
    g.MaxTime = v;
    state.MaxTimeChanged = true;
    const std::int64_t c = g.Clock();
    const std::int64_t cursorStepTime =
        static_cast<std::int64_t>(g.PageNumber) * StepsPerPage * c + g.CursorStep * c;
    if (cursorStepTime > v) g.CursorTime = v;
  } else {
    store.LastEvent();
    if (store.CurrentEvent() != NoEvent &&
        store.EventRemark(store.CurrentEvent()) == EndOfDataRemark) {
      store.DeleteEvent();
    }
    code = store.InsertEvent(port, v, LastValue(store), EndOfDataRemark);
    g.MaxTime = v;
    state.MaxTimeChanged = true;
  }
  if (code == Msg::Ok) code = RefreshDiagram(ctx, true);
  return code;
}

}  // namespace tamrix
