// The timing diagram: the page of the cursor sampled into LevelGrid,
// RemarkGrid and InterruptSteps, drawn as sixteen traces, the interrupt row
// and the XOR cursor line.
#pragma once

#include "core/context.h"

namespace tamrix {

// The cursor line's colour (drawn in XOR over the diagram).
inline constexpr int CursorColour = Colour::LightGreen;

// Brings the diagram and the cursor fields up to date; Msg::Ok or
// Msg::NoData.
MessageCode RefreshDiagram(Context& ctx, bool force);
void DrawDiagramBackground(Context& ctx);
void DrawTrace(Context& ctx, int row);
void EraseTrace(Context& ctx, int row);
void DrawCursorLine(Context& ctx, bool eraseOld, bool drawNew);
void DrawInterruptMarks(Context& ctx);

}  // namespace tamrix
