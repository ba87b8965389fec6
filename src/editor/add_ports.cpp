// A: adds the numbered ports the user picks, one per choice.
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

bool HasPort(Store& store, std::string_view name) {
  for (int i = 0; i < store.PortCount(); ++i) {
    if (store.PortAt(i).Name == name) return true;
  }
  return false;
}

}  // namespace

MessageCode AddPorts(Context& ctx, EditState& state) {
  Store& store = ctx.store;
  GlobalState& g = ctx.g;
  // The lower half of the display is about to show a new port.
  if (store.CurrentPort() != nullptr && store.PortAfterCurrent() == nullptr) {
    UpdateData(ctx, state);
  }
  if (g.OutOfMemory) {
    g.OutOfMemory = false;
    return Msg::NoMemoryData;
  }
  const bool wasEmpty = store.CurrentPort() == nullptr;
  const bool wasLast = !wasEmpty && store.PortAfterCurrent() == nullptr;
  const std::string remembered = wasEmpty ? std::string() : store.CurrentPort()->Name;

  for (;;) {
    ctx.menu.FreeMenuItems();
    for (int n = 0; n <= g.MaxPortNumber; ++n) {
      const std::string name = ByteToHex(static_cast<std::uint8_t>(n));
      if (!HasPort(store, name)) ctx.menu.AddMenuItem(name);
    }
    PopupMenu(ctx, 6, "Select port to add:", Geometry::QuestionX, Geometry::QuestionY);
    if (!ctx.menu.HasCursor()) break;
    store.AddPort(ctx.menu.CursorText());
    if (g.OutOfMemory) break;
  }
  ctx.menu.FreeMenuItems();

  MessageCode code = Msg::Ok;
  if (wasEmpty) {
    g.EditRow = 0;
    store.FirstPort();
    code = RefreshDiagram(ctx, true);
  } else if (wasLast) {
    g.EditRow = 0;
    store.FindPort(remembered);
    code = RefreshDiagram(ctx, true);
  } else {
    // The new ports stand behind the displayed pair: nothing to redraw.
    store.FindPort(remembered);
  }
  if (g.OutOfMemory) {
    g.OutOfMemory = false;
    return Msg::NoMemoryPort;
  }
  return code;
}

}  // namespace tamrix
