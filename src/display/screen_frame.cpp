/*
 * Draws the fixed parts of the screen and the texts that change within them. DrawScreenFrame
 * clears everything and lays down bars, panel lines, labels and menu; the other functions then
 * overwrite single places in that picture. The file-name field and the message line are painted
 * over in a background colour before new text goes in, as a short text would otherwise leave the
 * tail of a longer one. LastMessage and RemarkShown in the global state record what was put on the
 * message line.
 */
#include "display/screen_frame.h"

#include <string>

#include "core/screen_geometry.h"
#include "platform/font.h"

namespace tamrix {

namespace {

struct Label {
  int x;
  int y;
  std::string_view text;
};

// The white labels of the status panel, row by row.
constexpr Label PanelLabels[] = {
    {0, 264, " Message:"},      {0, 276, " Cursor at time:"},
    {160, 276, " Clock [us]:"}, {416, 276, " Page  :"},
    {0, 288, " Abs:"},          {160, 288, " Port No.:"},
    {288, 288, " Port No.:"},   {416, 288, " Memory:"},
    {0, 300, " Rel:"},          {160, 300, " Name:"},
    {288, 300, " Name:"},       {0, 312, " Position:"},
    {160, 312, " Dec:"},        {288, 312, " Dec:"},
    {160, 324, " Hex:"},        {288, 324, " Hex:"},
    {160, 336, " Bin:"},        {288, 336, " Bin:"},
};

// Each horizontal line runs 3 pixels above a label row (273 above the row at 276, 321 above the
// one at 324), and the verticals at 160, 288 and 416 are the label columns, so moving a label
// means moving its lines too.
void DrawPanelLines(Surface& screen) {
  screen.Line(0, 273, 639, 273);
  screen.Line(160, 285, 639, 285);
  screen.Line(416, 297, 639, 297);
  screen.Line(0, 321, 160, 321);
  screen.Line(160, 273, 160, 349);
  screen.Line(288, 285, 288, 349);
  screen.Line(416, 273, 416, 349);
}

}  // namespace

void DrawScreenFrame(Context& ctx) {
  Surface& screen = ctx.screen;
  const ColourScheme& colours = ctx.g.Colours;
  const std::string menuText = ctx.g.EditMode ? std::string(EditMenuText) : ViewMenuTextOf(ctx);

  // This also wipes the diagram, the file name and the field values; the caller has to draw them
  // again, as ShowHelp does for the diagram and the name.
  screen.ClearDevice();
  screen.SetWriteMode(WriteMode::Copy);
  screen.SetColor(Colour::White);
  screen.SetLineStyle(SolidPattern, 3);
  screen.SetFillStyle(FillKind::Solid, colours.BarColour);
  screen.Bar3D(1, 1, 638, 18, 0, false);
  screen.SetFillStyle(FillKind::Solid, colours.DiagramColour);
  screen.Bar3D(Geometry::ScreenLeft + 1, Geometry::DiagramTop, Geometry::ScreenRight - 1,
               Geometry::DiagramBottom, 0, false);
  // ClearMessageLine and the blanking of the value fields erase with black, so another panel
  // colour would leave black boxes behind.
  screen.SetFillStyle(FillKind::Solid, Colour::Black);
  screen.Bar3D(1, 260, 638, 348, 0, false);

  screen.SetLineStyle(SolidPattern, 1);
  DrawPanelLines(screen);

  screen.SetColor(Colour::White);
  for (const Label& label : PanelLabels) screen.OutTextXY(label.x, label.y, label.text);
  screen.SetColor(colours.MarkColour);
  screen.OutTextXY(0, 324, "  Microcontroller:");
  screen.OutTextXY(0, 336, "    * * 8051 * *  ");

  screen.SetColor(Colour::White);
  DrawMenuText(ctx, menuText);
}

std::string ViewMenuTextOf(const Context& ctx, bool withLabel) {
  if (ctx.reference == nullptr) return std::string(ViewMenuText);
  // The file-name field stays where it is; the edit menu's mask covers
  // everything from "vs" on.
  std::string label = withLabel ? ctx.reference->Label : std::string();
  // Cuts a long label and pads a short one, so the words behind it stand at the same cells with or
  // without the label.
  label.resize(Geometry::FileNameCells, ' ');
  return std::string("Load  Save  file: ") + std::string(Geometry::FileNameCells, ' ') + "  vs " +
         label + " Edit Print Find Help User Quit";
}

void DrawMenuText(Context& ctx, std::string_view text) {
  const ColourScheme& colours = ctx.g.Colours;
  // A text that starts with a solid block is a mask: its blocks erase in the
  // bar colour.
  const int base =
      !text.empty() && text.front() == SolidBlock ? colours.BarColour : colours.BarTextColour;
  // Cells count from 1, as in MenuKeyAt: text[0] is drawn at x = CharWidth. Characters go out one
  // at a time because the colour can change with each.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool capital = c >= 'A' && c <= 'Z';
    ctx.screen.SetColor(capital ? colours.AccentColour : base);
    ctx.screen.OutTextXY(Geometry::CharWidth * static_cast<int>(i + 1), Geometry::MenuTextY,
                         std::string_view(&text[i], 1));
  }
}

void ShowFileName(Context& ctx, std::string_view name) {
  ShowFileNameIn(ctx, name, ctx.g.Colours.BarColour, ctx.g.Colours.AccentColour);
}

void ShowFileNameIn(Context& ctx, std::string_view name, int background, int foreground) {
  // Covers the full width of the field; the name drawn over it is not cut to FileNameCells here.
  WriteText(ctx, Geometry::FileNameX, Geometry::MenuTextY,
            std::string(Geometry::FileNameCells, SolidBlock), background);
  WriteText(ctx, Geometry::FileNameX, Geometry::MenuTextY, name, foreground);
  ctx.display.SetTitle(name);
}

void ClearMessageLine(Context& ctx) {
  ctx.screen.SetFillStyle(FillKind::Solid, Colour::Black);
  ctx.screen.Bar(Geometry::MessageBlankLeft, Geometry::MessageBlankTop, Geometry::MessageBlankRight,
                 Geometry::MessageBlankBottom);
}

void WriteMessageLine(Context& ctx, std::string_view text, int colour) {
  ClearMessageLine(ctx);
  WriteMessageText(ctx, 0, text, colour);
}

void WriteMessageText(Context& ctx, std::size_t column, std::string_view text, int colour) {
  WriteText(ctx, Geometry::MessageX + Geometry::CharWidth * static_cast<int>(column),
            Geometry::MessageY, text, colour);
}

void ShowMessage(Context& ctx, std::string_view text) {
  // The copy is complete before the assignment, so text may be a view of LastMessage itself.
  ctx.g.LastMessage = std::string(text.substr(0, MessageLength));
  WriteMessageLine(ctx, ctx.g.LastMessage, ctx.g.Colours.MessageColour);
}

// Remarks "start" and "stop" show as "* start"; with only the second one the line reads "stop".
// When both are empty the line is left as it is and RemarkShown stays false.
void ShowRemark(Context& ctx, std::string_view first, std::string_view second) {
  ctx.g.RemarkShown = false;
  if (first.empty() && second.empty()) return;
  // The star tells that the second port has a remark at this step as well.
  std::string remark = !first.empty() && !second.empty() ? "* " : "";
  remark += !first.empty() ? first : second;
  // The star and its blank count towards the length.
  if (remark.size() > RemarkLength) remark.resize(RemarkLength);
  WriteMessageLine(ctx, remark, ctx.g.Colours.RemarkColour);
  ctx.g.RemarkShown = true;
}

void WriteText(Context& ctx, int x, int y, std::string_view text, int colour) {
  ctx.screen.SetColor(colour);
  ctx.screen.OutTextXY(x, y, text);
}

}  // namespace tamrix
