// D: deletes the ports the user picks, with all their events.
#include <string>

#include "core/screen_geometry.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"
#include "widgets/popup_menu.h"

namespace tamrix {

// Offers any pending edits for write-back, then deletes picked ports from a menu rebuilt on each
// turn until nothing is picked or no ports or events remain. The write-back comes first because
// the forced refresh at the end samples the store anew; a memory shortage there ends the command
// before any deletion. Time, cursor and row are then fitted to what is left.
MessageCode DeletePorts(Context& ctx, EditState& state) {
  Store& store = ctx.store;
  GlobalState& g = ctx.g;
  if (store.CurrentPort() != nullptr) UpdateData(ctx, state);
  if (g.OutOfMemory) {
    g.OutOfMemory = false;
    return Msg::NoMemoryData;
  }
  // A copy, since the port record itself may be deleted below.
  const std::string remembered = store.CurrentPort() != nullptr ? store.CurrentPort()->Name : "";

  while (store.EventCount() > 0 && store.PortCount() > 0) {
    ctx.menu.FreeMenuItems();
    for (int i = 0; i < store.PortCount(); ++i) ctx.menu.AddMenuItem(store.PortAt(i).Name);
    PopupMenu(ctx, 6, "Select port to delete:", Geometry::QuestionX, Geometry::QuestionY);
    if (!ctx.menu.HasCursor()) break;
    const std::string name = ctx.menu.CursorText();
    ctx.menu.FreeMenuItems();
    store.FirstPort();
    while (store.CurrentPort()->Name != name && store.CurrentPortIndex() + 1 < store.PortCount()) {
      store.NextPort();
    }
    // Every event of the port, its initial event included.
    store.DeleteEventsOf(name);
    store.FirstEvent();
    store.DeletePort();
    g.Modified = true;
  }
  ctx.menu.FreeMenuItems();

  if (store.PortCount() == 0) {
    DrawDiagramBackground(ctx);
    if (store.MarkCount() > 0) {
      const std::int64_t page = static_cast<std::int64_t>(StepsPerPage) * g.Clock();
      // Rounds down to a page start: with clock 2 a page spans 500, so 1234 becomes 1000.
      g.CursorTime = static_cast<std::int32_t>(g.CursorTime / page * page);
    } else {
      g.MaxTime = 0;
      g.CursorTime = 0;
    }
  } else {
    store.FindPort(remembered);
  }
  g.EditRow = store.PortCount() > 0 ? 0 : 16;
  return RefreshDiagram(ctx, true);
}

}  // namespace tamrix
