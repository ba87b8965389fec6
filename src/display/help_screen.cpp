#include "display/help_screen.h"

#include "core/screen_geometry.h"
#include "display/diagram.h"
#include "display/help_texts.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"

namespace tamrix {

void DrawHelpScreen(Context& ctx) {
  Surface& screen = ctx.screen;
  const GlobalState& g = ctx.g;
  screen.SetWriteMode(WriteMode::Copy);
  screen.SetColor(Colour::White);
  screen.SetFillStyle(FillKind::Solid, g.Monochrome ? Colour::Black : Colour::Red);
  screen.SetLineStyle(SolidPattern, 3);
  screen.Bar3D(Geometry::ScreenLeft + 1, Geometry::ScreenTop + 1, Geometry::ScreenRight - 1,
               Geometry::ScreenBottom - 1, 0, false);
  screen.SetLineStyle(SolidPattern, 1);

  for (const HelpLine& line : g.EditMode ? EditHelp : ViewHelp) {
    screen.SetColor(g.Monochrome ? Colour::White : line.Colour);
    screen.OutTextXY(line.Column * Geometry::CharWidth, line.Row * Geometry::LineHeight, line.Text);
  }
}

MessageCode ShowHelp(Context& ctx) {
  ctx.screen.ClearDevice();
  DrawHelpScreen(ctx);
  // Any key closes the help, an extended one or a close request as well;
  // the key itself is not a command.
  (void)ReadWholeKey(ctx.keyboard);

  DrawScreenFrame(ctx);
  DrawDiagramBackground(ctx);
  // The kept tables hold what was on display, unsaved edits included.
  ctx.g.RedrawFromSamples = true;
  const MessageCode code = RefreshDiagram(ctx, true);
  ctx.g.RedrawFromSamples = false;

  WriteText(ctx, Geometry::FileNameX, Geometry::MenuTextY, ctx.g.FileName,
            ctx.g.Colours.AccentColour);
  return code;
}

}  // namespace tamrix
