// Up and Down: the selected bit of the working copy set to a level.
#include "display/cursor_moves.h"
#include "display/diagram.h"
#include "editor/edit_commands.h"
#include "editor/edit_grid.h"

namespace tamrix {

MessageCode SetBit(Context& ctx, const EditState& state, int level) {
  GlobalState& g = ctx.g;
  auto& grid = ctx.diagram.LevelGrid;
  const int s = g.CursorStep;
  const std::size_t b = g.EditRow;
  const auto v = static_cast<std::uint8_t>(level);
  const std::int64_t t = EditedWindow(g).StepTime(s);
  g.GridChanged = true;

  if (grid[static_cast<std::size_t>(s)][b] == v) {
    MoveCursor(ctx, true, Periods(1));
    return RefreshDiagram(ctx, false);
  }
  // Continual: up to the bit's next change on the page. Only the cursor
  // step's time is held against the max time.
  if (state.Continual && t < g.MaxTime) {
    for (int k = s; k < StepsPerPage && grid[static_cast<std::size_t>(k)][b] == 1 - v; ++k) {
      grid[static_cast<std::size_t>(k)][b] = v;
    }
  }
  grid[static_cast<std::size_t>(s)][b] = v;
  // After the end of the data the bit holds to the end of the page.
  if (t >= g.MaxTime) {
    for (int k = s; k < StepsPerPage; ++k) grid[static_cast<std::size_t>(k)][b] = v;
  }
  DrawCursorLine(ctx, true, false);
  EraseTrace(ctx, static_cast<int>(b));
  DrawTrace(ctx, static_cast<int>(b));
  DrawCursorLine(ctx, false, true);
  // A Local change is a pulse one step wide; the cursor stands on the next.
  if (!state.Continual) MoveCursor(ctx, true, Periods(1));
  return RefreshDiagram(ctx, false);
}

}  // namespace tamrix
