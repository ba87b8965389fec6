#include "display/window_icon.h"

#include <array>

#include "core/tables.h"
#include "display/diagram.h"

namespace tamrix {
namespace {

constexpr int Last = WindowIconSize - 1;
constexpr int BarBottom = 7;      // the menu bar's last row
constexpr int FrameTop = 9;       // the diagram's frame below it
constexpr int CursorX = 30;       // the cursor line's column
constexpr int TraceHeight = 6;    // a high level above a low one
constexpr int FirstLowY = 20;     // the first trace's low level
constexpr int TraceSpacing = 11;  // one trace under the other
constexpr int TraceLeft = 5;
constexpr int TraceRight = Last - 5;

// Where each of the three traces changes level, from the left; every trace
// starts low.
constexpr std::array<std::array<int, 4>, 3> Edges = {{
    {9, 17, 25, 33},
    {13, 21, 29, 37},
    {7, 23, 27, 35},
}};

void DrawTraceOf(Surface& icon, int lowY, const std::array<int, 4>& edges) {
  int y = lowY;
  icon.MoveTo(TraceLeft, y);
  for (const int x : edges) {
    icon.LineTo(x, y);
    y = y == lowY ? lowY - TraceHeight : lowY;
    icon.LineTo(x, y);
  }
  icon.LineTo(TraceRight, y);
}

}  // namespace

Image WindowIcon() {
  const ColourScheme& colours = ColourSchemeColour;
  Surface icon;
  icon.SetWriteMode(WriteMode::Copy);
  icon.SetFillStyle(FillKind::Solid, colours.BarColour);
  icon.Bar(0, 0, Last, BarBottom);
  icon.SetColor(colours.BarTextColour);
  icon.SetLineStyle(SolidPattern, 1);
  // Three words of the menu bar, too small for letters.
  for (const int x : {3, 18, 33}) icon.Line(x, 3, x + 10, 3);
  icon.SetColor(Colour::White);
  icon.SetLineStyle(SolidPattern, 3);
  icon.SetFillStyle(FillKind::Solid, colours.DiagramColour);
  icon.Bar3D(1, FrameTop, Last - 1, Last - 1, 0, false);
  icon.SetLineStyle(SolidPattern, 1);
  for (std::size_t i = 0; i < Edges.size(); ++i) {
    DrawTraceOf(icon, FirstLowY + static_cast<int>(i) * TraceSpacing, Edges[i]);
  }
  // The cursor line is drawn over the traces, as on the screen.
  icon.SetColor(CursorColour);
  icon.Line(CursorX, FrameTop + 3, CursorX, Last - 3);
  return icon.GetImage(0, 0, Last, Last);
}

}  // namespace tamrix
