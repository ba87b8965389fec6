// *: all eight bits of a port in the working copy, from a typed value.
#include <optional>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"
#include "editor/edit_grid.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

// The typed value, or nothing when it is not a number of 0..255. An empty
// text (also after Esc) is no number in either format.
std::optional<std::uint8_t> ReadPortValue(Context& ctx, bool decimal) {
  if (decimal) {
    const std::string text = LineInput(ctx, "", "Enter Port Value (0..255):", 3,
                                       Geometry::PortValueInputX, Geometry::PortValueInputY);
    const DecimalResult r = DecimalToNumber(text);
    if (text.empty() || r.errorPosition != 0 || r.value < 0 || r.value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(r.value);
  }
  const std::string text = LineInput(ctx, "", "Enter Port Value (00 .. FF):", 3,
                                     Geometry::PortValueInputX, Geometry::PortValueInputY);
  const WordResult r = HexToNumber(text);
  if (text.empty() || r.errorPosition != 0 || r.value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(r.value);
}

}  // namespace

MessageCode GlobalPortChange(Context& ctx, const EditState& state) {
  Store& store = ctx.store;
  GlobalState& g = ctx.g;
  if (store.CurrentPort() == nullptr) return Msg::NoPorts;

  ctx.menu.FreeMenuItems();
  ctx.menu.AddMenuItem("Decimal value");
  ctx.menu.AddMenuItem("Hex value");
  PopupMenu(ctx, 2, "Select input format: ", Geometry::QuestionX, Geometry::QuestionY);
  if (!ctx.menu.HasCursor()) return Msg::Aborted;
  const bool decimal = ctx.menu.CursorText() == "Decimal value";
  ctx.menu.FreeMenuItems();

  const std::optional<std::uint8_t> typed = ReadPortValue(ctx, decimal);
  if (!typed) return Msg::InvalidPortValue;
  const bool second = g.EditRow >= 8 && store.PortAfterCurrent() != nullptr;
  const PortRecord& port = second ? *store.PortAfterCurrent() : *store.CurrentPort();
  const auto value = static_cast<std::uint8_t>(*typed & port.Mask);
  const int base = g.EditRow < 8 ? 0 : 8;

  DrawCursorLine(ctx, true, false);
  const int s = g.CursorStep;
  if (!state.Continual) {
    SetGridValue(ctx.diagram, s, base, value);
  } else {
    // On while the port keeps the value it had at the cursor.
    const std::uint8_t old = GridValue(ctx.diagram, s, base);
    for (int k = s; k < StepsPerPage && GridValue(ctx.diagram, k, base) == old; ++k) {
      SetGridValue(ctx.diagram, k, base, value);
    }
  }
  for (int row = base; row < base + 8; ++row) {
    EraseTrace(ctx, row);
    DrawTrace(ctx, row);
  }
  // In XOR mode this draws the line back; the refresh moves it to the cursor.
  DrawCursorLine(ctx, true, false);
  const MessageCode code = RefreshDiagram(ctx, false);
  g.GridChanged = true;
  return code;
}

}  // namespace tamrix
