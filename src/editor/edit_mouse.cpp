// A click on the diagram in edit mode: the trace row under the pointer
// becomes the selected row, as PgDn and PgUp select rows, and the cursor
// goes to the step under it.
#include "core/screen_geometry.h"
#include "display/cursor_moves.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"

namespace tamrix {
namespace {

// Rows 0..7 are the bits of the current port, 8..15 those of the port
// after it; only rows of a port on display can be selected.
bool RowShown(Context& ctx, int row) {
  if (row < 0 || row >= Geometry::RowCount) return false;
  const PortRecord* first = ctx.store.CurrentPort();
  if (row < 8) return first != nullptr && row <= first->HighBit;
  const PortRecord* second = ctx.store.PortAfterCurrent();
  return second != nullptr && row - 8 <= second->HighBit;
}

}  // namespace

void SelectEditRow(Context& ctx, int row) {
  const int old = ctx.g.EditRow;
  DrawCursorLine(ctx, true, false);
  ctx.g.EditRow = static_cast<std::uint8_t>(row);
  DrawTrace(ctx, old);
  DrawCursorLine(ctx, false, true);
  DrawCursorLine(ctx, true, false);
  DrawTrace(ctx, ctx.g.EditRow);
  DrawCursorLine(ctx, false, true);
}

MessageCode EditClick(Context& ctx, int step, int row) {
  if (ctx.store.CurrentPort() == nullptr) return Msg::Ok;
  if (RowShown(ctx, row) && row != ctx.g.EditRow) SelectEditRow(ctx, row);
  if (step >= 0) MoveCursorToStep(ctx, step);
  // The page stays, so this moves the cursor line and shows the step's
  // remark without sampling the store again.
  return RefreshDiagram(ctx, false);
}

}  // namespace tamrix
