#include "view/user_names.h"

#include <string>

#include "core/screen_geometry.h"
#include "display/diagram.h"
#include "view/port_menu.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

// Each menu of the chain is left with Esc, which goes one level back. A menu
// that the heap cannot show would answer its first item again and again
// without asking; the command then ends instead of trapping the user.
enum class Leave { Back, NoMemory };

// The pin menu of a port, anew each time.
Leave EditPinNames(Context& ctx, PortRecord& port) {
  for (;;) {
    ctx.menu.FreeMenuItems();
    for (int bit = 0; bit <= port.HighBit; ++bit) ctx.menu.AddMenuItem(std::to_string(bit));
    const bool shown = PopupMenu(
        ctx, port.HighBit + 1, "Select pin of port " + port.Name + " to edit:", Geometry::QuestionX,
        Geometry::QuestionY);
    if (!shown) {
      ctx.menu.FreeMenuItems();
      return Leave::NoMemory;
    }
    if (!ctx.menu.HasCursor()) {
      ctx.menu.FreeMenuItems();
      return Leave::Back;
    }
    const std::string pin = ctx.menu.CursorText();
    std::string& name = port.PinNames[static_cast<std::size_t>(ctx.menu.Cursor())];
    // Esc gives the empty text, which clears the name; either way the data
    // counts as changed.
    name = LineInput(ctx, name, "Pin name (Port " + port.Name + ", Pin " + pin + "):",
                     static_cast<int>(PinNameLength), Geometry::NameInputX, Geometry::NameInputY);
    ctx.g.Modified = true;
    ctx.menu.FreeMenuItems();
  }
}

// The item menu of a port, anew each time.
Leave EditPort(Context& ctx, PortRecord& port) {
  for (;;) {
    ctx.menu.FreeMenuItems();
    ctx.menu.AddMenuItem("Port name");
    ctx.menu.AddMenuItem("Pin names");
    if (!PopupMenu(ctx, 3, "Select item(s) of port " + port.Name + " to edit:", Geometry::QuestionX,
                   Geometry::QuestionY)) {
      ctx.menu.FreeMenuItems();
      return Leave::NoMemory;
    }
    if (!ctx.menu.HasCursor()) return Leave::Back;
    if (ctx.menu.Cursor() == 0) {
      port.UserName =
          LineInput(ctx, port.UserName,
                    "Port name (Port " + port.Name + "): ", static_cast<int>(UserNameLength),
                    Geometry::NameInputX, Geometry::NameInputY);
      ctx.g.Modified = true;
      ctx.menu.FreeMenuItems();
    } else if (EditPinNames(ctx, port) == Leave::NoMemory) {
      return Leave::NoMemory;
    }
  }
}

}  // namespace

MessageCode UserNamesCommand(Context& ctx) {
  if (ctx.store.EventCount() == 0 || ctx.store.CurrentEvent() == NoEvent) return Msg::NoData;
  if (ctx.store.CurrentPort() == nullptr) return Msg::NoPorts;
  for (;;) {
    const PortChoice choice = ChoosePort(ctx);
    if (choice.port == nullptr) return Msg::Ok;
    if (EditPort(ctx, *choice.port) == Leave::NoMemory || !choice.shown) {
      // Names given before the menus ran short still label the rows.
      static_cast<void>(RefreshDiagram(ctx, true));
      return Msg::NoMemory;
    }
  }
}

}  // namespace tamrix
