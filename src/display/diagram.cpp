/*
 * Turns the cursor time into a page and a step and repaints as little as that requires. A change
 * of page, clock period or port, or a forced call, leads to a full redraw: background, sampling of
 * the page, traces, interrupt marks. Otherwise the cursor line moves and the fields are updated
 * from the tables already filled. The LastDrawn values and LastCursorStep carry what is on the
 * screen from one refresh to the next.
 */
#include "display/diagram.h"

#include <algorithm>
#include <string>

#include "core/screen_geometry.h"
#include "display/diagram_sampling.h"
#include "display/screen_frame.h"
#include "display/status_fields.h"

namespace tamrix {

namespace {

// The steps at which a trace differs from the reference run: a colour no
// trace, grid or mark uses in either scheme, and one that prints.
constexpr int DifferenceColour = Colour::Magenta;

using Geometry::CursorBottom;
using Geometry::CursorTop;
using Geometry::HighLevelHeight;
using Geometry::InterruptRow;
using Geometry::LowLevelY;
using Geometry::RowBaseline;
using Geometry::StepX;
using Geometry::TraceLeft;
using Geometry::TraceRight;
constexpr int GridLeft = Geometry::DiagramLeft;
constexpr int GridRight = Geometry::DiagramRight;

// The trace rows that have a bit to show: 0..7 for CurrentPort, 8..15 for
// the port after it.
bool RowHasBit(Context& ctx, int row) {
  // With HighBit 3 on both ports, rows 0..3 and 8..11 pass; rows 4..7 fail, because the second
  // port starts at row 8 whatever the width of the first.
  const PortRecord* first = ctx.store.CurrentPort();
  if (first == nullptr) return false;
  if (row <= first->HighBit) return true;
  const PortRecord* second = ctx.store.PortAfterCurrent();
  return second != nullptr && row >= 8 && row - 8 <= second->HighBit;
}

void DrawRowLabels(Context& ctx) {
  Surface& screen = ctx.screen;
  const PortRecord* first = ctx.store.CurrentPort();
  const PortRecord* second = first != nullptr ? ctx.store.PortAfterCurrent() : nullptr;
  // Rows count from 1 here but from 0 in DrawTrace. Bit numbers restart for the second port, so j
  // = 9 is labelled "0:".
  for (int j = 1; j <= Geometry::RowCount; ++j) {
    const int y = RowBaseline(j);
    screen.SetColor(ctx.g.Colours.GridColour);
    screen.SetLineStyle(DottedPattern, 1);
    screen.Line(GridLeft, y, GridRight, y);

    const PortRecord* port = j <= 8 ? first : second;
    screen.SetColor(Colour::White);
    if (port != nullptr)
      screen.OutTextXY(18, y - 9, port->PinNames[static_cast<std::size_t>((j - 1) % 8)]);
    const std::string bitLabel{static_cast<char>('0' + (j - 1) % 8), ':'};
    screen.OutTextXY(74, y - 9, bitLabel);
  }
}

// Fills the band of a trace row under the steps where it differs from the
// reference run, one bar per run of differing steps.
void DrawDifferences(Context& ctx, int row) {
  const DiagramTables& tables = ctx.diagram;
  if (!tables.ReferenceSampled) return;
  Surface& screen = ctx.screen;
  screen.SetFillStyle(FillKind::Solid, DifferenceColour);
  const int yLow = LowLevelY(row);
  // The header has no increment because the body moves i past each run. For differences at steps 3
  // to 5, first is 3 and i stops at 6, which gives one bar from StepX(3) to StepX(5) + 1.
  for (int i = 0; i < StepsPerPage;) {
    if (!RowDiffers(tables, i, row)) {
      ++i;
      continue;
    }
    const int first = i;
    while (i < StepsPerPage && RowDiffers(tables, i, row)) ++i;
    // The margin line at the first step's edge stays.
    screen.Bar(std::max(StepX(first), TraceLeft + 1), yLow - HighLevelHeight, StepX(i - 1) + 1,
               yLow);
  }
}

void DrawTicks(Context& ctx) {
  Surface& screen = ctx.screen;
  screen.SetColor(ctx.g.Colours.GridColour);
  screen.SetLineStyle(SolidPattern, 1);
  for (int n = 0; n <= 25; ++n) {
    const int x = TraceLeft + 20 * n;
    for (int j = 1; j <= InterruptRow; ++j) screen.Line(x, RowBaseline(j) - 1, x, RowBaseline(j));
  }
}

}  // namespace

MessageCode RefreshDiagram(Context& ctx, bool force) {
  GlobalState& g = ctx.g;
  Store& store = ctx.store;
  DiagramTables& tables = ctx.diagram;

  const bool hasData = store.CurrentPort() != nullptr && store.CurrentEvent() != NoEvent;
  if (!hasData) {
    ClearValueFields(ctx);
    // Interrupt marks can be shown without events, so the return needs an empty mark list too. It
    // leaves the cursor, the page and the LastDrawn values untouched.
    if (store.MarkCount() == 0) return Msg::NoData;
  }

  // Page arithmetic needs 64 bits: at the longest period in ClockTable a page spans 250 *
  // 5,000,000 us, so the start of page 2 is already past the 32-bit range.
  const std::int64_t clock = g.Clock();
  // A time before 0 has no step on any page.
  const std::int64_t cursorTime = g.CursorTime < 0 ? 0 : g.CursorTime;
  std::int64_t page = (cursorTime / clock) / StepsPerPage;
  const bool portChanged = hasData && store.CurrentPort()->Name != tables.LastDrawnPort;
  bool full =
      force || g.ClockIndex != tables.LastDrawnClock || page != tables.LastDrawnPage || portChanged;

  // The cursor stands on the grid point at or after CursorTime, which itself
  // goes back to the grid point at or before it.
  std::int64_t pageStart = page * StepsPerPage * clock;
  // At clock 10, time 2503 lies on page 1, which starts at 2500: step is 0 and gridTime 2500, then
  // step becomes 1 because 2503 is later.
  std::int64_t step = (cursorTime - pageStart) / clock;
  const std::int64_t gridTime = pageStart + step * clock;
  if (cursorTime > gridTime) ++step;
  // Rounding up can leave the page: at clock 10, time 2495 gives step 249, then 250, which is step
  // 0 of page 1.
  if (step == StepsPerPage) {
    step = 0;
    ++page;
    // The tables on display must belong to the page the cursor went to.
    if (page != tables.LastDrawnPage) full = true;
  }
  g.CursorStep = static_cast<std::uint16_t>(step);
  g.PageNumber = static_cast<std::int32_t>(page);
  g.CursorTime = static_cast<std::int32_t>(gridTime);

  if (full) {
    tables.LastDrawnPage = g.PageNumber;
    tables.LastDrawnClock = g.ClockIndex;
    if (hasData) tables.LastDrawnPort = store.CurrentPort()->Name;

    DrawDiagramBackground(ctx);
    // Computed again because page may have moved on by one above.
    pageStart = clock * page * StepsPerPage;
    // With RedrawFromSamples set, the tables are drawn as they stand; SamplePage would clear them
    // first.
    if (!g.RedrawFromSamples) SamplePage(ctx, pageStart, hasData);
    int lastRow = 0;
    if (hasData) {
      const PortRecord* second = store.PortAfterCurrent();
      lastRow = second != nullptr ? 8 + second->HighBit : store.CurrentPort()->HighBit;
    }
    // The range can include rows without a bit, such as 4..7 when the first port's HighBit is 3;
    // DrawTrace skips those itself.
    for (int row = 0; row <= lastRow; ++row) DrawTrace(ctx, row);
    DrawInterruptMarks(ctx);
  }

  UpdateCursorFields(ctx);
  // After a full redraw the old cursor line went with the background.
  DrawCursorLine(ctx, !full, true);
  const auto& remarks = tables.RemarkGrid[g.CursorStep];
  ShowRemark(ctx, remarks[0], remarks[1]);
  if (hasData) {
    const auto& levels = tables.LevelGrid[g.CursorStep];
    int firstValue = 0;
    int secondValue = 0;
    // Puts the bits back together, lowest row first: levels of 1 in rows 0 and 2 give 1 + 4 = 5.
    for (int k = 0; k < 8; ++k) {
      firstValue += levels[static_cast<std::size_t>(k)] << k;
      secondValue += levels[static_cast<std::size_t>(8 + k)] << k;
    }
    UpdatePortFields(ctx, static_cast<std::uint8_t>(firstValue),
                     static_cast<std::uint8_t>(secondValue));
  }
  return Msg::Ok;
}

void DrawDiagramBackground(Context& ctx) {
  Surface& screen = ctx.screen;
  const ColourScheme& colours = ctx.g.Colours;
  screen.SetWriteMode(WriteMode::Copy);
  screen.SetColor(Colour::White);
  screen.SetLineStyle(SolidPattern, 3);
  screen.SetFillStyle(FillKind::Solid, colours.DiagramColour);
  screen.Bar3D(Geometry::ScreenLeft + 1, Geometry::DiagramTop, Geometry::ScreenRight - 1,
               Geometry::DiagramBottom, 0, false);

  DrawRowLabels(ctx);

  screen.SetColor(Colour::White);
  screen.OutTextXY(GridLeft, 245, "Interrupt:");
  screen.SetColor(colours.GridColour);
  screen.SetLineStyle(DottedPattern, 1);
  screen.Line(GridLeft, RowBaseline(InterruptRow), GridRight, RowBaseline(InterruptRow));

  DrawTicks(ctx);

  screen.SetColor(colours.MarkColour);
  screen.SetLineStyle(SolidPattern, 1);
  screen.Line(TraceLeft, CursorTop, TraceLeft, 257);

  UpdateClockField(ctx);
  UpdateMemoryField(ctx);
}

void DrawTrace(Context& ctx, int row) {
  if (row < 0 || row >= Geometry::RowCount || !RowHasBit(ctx, row)) return;
  Surface& screen = ctx.screen;
  const GlobalState& g = ctx.g;
  int colour = Colour::White;
  if (g.EditMode) colour = row == g.EditRow ? g.Colours.AlertColour : g.Colours.GridColour;
  screen.SetWriteMode(WriteMode::Copy);
  // Has to come before the trace, since its solid bars would cover the line.
  DrawDifferences(ctx, row);
  screen.SetColor(colour);
  screen.SetLineStyle(SolidPattern, 1);

  const auto& grid = ctx.diagram.LevelGrid;
  const auto r = static_cast<std::size_t>(row);
  const int yLow = LowLevelY(row);
  int level = grid[0][r];
  screen.MoveTo(TraceLeft, yLow - HighLevelHeight * level);
  for (int i = 0; i < StepsPerPage; ++i) {
    const int p = grid[static_cast<std::size_t>(i)][r];
    // The horizontal line is drawn at the old level up to the step of the change, and the vertical
    // edge follows. The last step is included so that a closing stretch without a change is drawn
    // too.
    if (p != level || i == StepsPerPage - 1)
      screen.LineTo(StepX(i), yLow - HighLevelHeight * level);
    if (p != level) {
      screen.LineRel(0, p != 0 ? -HighLevelHeight : HighLevelHeight);
      level = p;
    }
  }
  // Without these two pixels a change at the last step would show only its edge, not the new
  // level.
  screen.LineRel(2, 0);
}

void EraseTrace(Context& ctx, int row) {
  ctx.screen.SetFillStyle(FillKind::Solid, ctx.g.Colours.DiagramColour);
  // Starts one pixel to the right of TraceLeft so that the margin line stays.
  ctx.screen.Bar(TraceLeft + 1, LowLevelY(row) - HighLevelHeight, TraceRight, LowLevelY(row));
}

void DrawCursorLine(Context& ctx, bool eraseOld, bool drawNew) {
  Surface& screen = ctx.screen;
  GlobalState& g = ctx.g;
  screen.SetWriteMode(WriteMode::Xor);
  screen.SetColor(CursorColour);
  screen.SetLineStyle(SolidPattern, 1);
  // XOR removes a line by drawing it a second time. Erasing when no line stands at LastCursorStep
  // would therefore leave a stray one, which is why a full redraw passes false here.
  if (eraseOld) {
    const int x = StepX(g.LastCursorStep);
    screen.Line(x, CursorTop, x, CursorBottom);
  }
  if (drawNew) {
    const int x = StepX(g.CursorStep);
    screen.Line(x, CursorTop, x, CursorBottom);
    g.LastCursorStep = static_cast<std::uint8_t>(g.CursorStep);
  }
  // EraseTrace sets no write mode of its own, so XOR must not remain set.
  screen.SetWriteMode(WriteMode::Copy);
}

void DrawInterruptMarks(Context& ctx) {
  Surface& screen = ctx.screen;
  screen.SetWriteMode(WriteMode::Copy);
  screen.SetColor(ctx.g.Colours.MarkColour);
  screen.SetLineStyle(SolidPattern, 1);
  for (int i = 0; i < StepsPerPage; ++i) {
    if (!ctx.diagram.InterruptSteps[static_cast<std::size_t>(i)]) continue;
    screen.Line(StepX(i), 244, StepX(i), CursorBottom);
    screen.Line(StepX(i) + 1, 244, StepX(i) + 1, CursorBottom);
  }
}

}  // namespace tamrix
