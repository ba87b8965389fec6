#include "display/help_screen.h"

#include "display/diagram.h"
#include "display/help_texts.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"

namespace tamrix {

namespace {

constexpr int White = 15;
constexpr int Red = 4;
constexpr int Black = 0;

}  // namespace

void DrawHelpScreen(Context& ctx) {
  Surface& screen = ctx.screen;
  const GlobalState& g = ctx.g;
  const ScreenLayout& layout = g.Layout;
  screen.SetWriteMode(WriteMode::Copy);
  screen.SetColor(White);
  screen.SetFillStyle(FillKind::Solid, g.Monochrome ? Black : Red);
  screen.SetLineStyle(SolidPattern, 3);
  screen.Bar3D(layout.ScreenLeft + 1, layout.ScreenTop + 1, layout.ScreenRight - 1,
               layout.ScreenBottom - 1, 0, false);
  screen.SetLineStyle(SolidPattern, 1);

  for (const HelpLine& line : g.EditMode ? EditHelp : ViewHelp) {
    screen.SetColor(g.Monochrome ? White : line.Colour);
    screen.OutTextXY(line.Column * 8, line.Row * layout.LineHeight, line.Text);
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

  const ScreenLayout& layout = ctx.g.Layout;
  WriteText(ctx, layout.ScreenLeft + 152, layout.LineHeight - 6, ctx.g.FileName,
            ctx.g.Colours.AccentColour);
  return code;
}

}  // namespace tamrix
