/*
 * Fills the shared menu with the port names, runs the popup, and turns the chosen text back into a
 * pointer into the store.
 */
#include "view/port_menu.h"

#include <string>

#include "core/screen_geometry.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr int PortMenuLines = 6;

}  // namespace

PortChoice ChoosePort(Context& ctx) {
  Store& store = ctx.store;
  PortChoice choice;
  ctx.menu.FreeMenuItems();
  for (int i = 0; i < store.PortCount(); ++i) ctx.menu.AddMenuItem(store.PortAt(i).Name);
  choice.shown =
      PopupMenu(ctx, PortMenuLines, "Select port:", Geometry::QuestionX, Geometry::QuestionY);
  // Cursor state and text are read before FreeMenuItems empties the list they refer to.
  const bool chosen = ctx.menu.HasCursor();
  const std::string name = ctx.menu.CursorText();
  ctx.menu.FreeMenuItems();
  if (!chosen) return choice;
  for (int i = 0; i < store.PortCount() && choice.port == nullptr; ++i) {
    if (store.PortAt(i).Name == name) choice.port = &store.PortAt(i);
  }
  return choice;
}

}  // namespace tamrix
