#include "view/bitmask_input.h"

#include <string>

#include "platform/keyboard.h"
#include "widgets/dialog_box.h"

namespace tamrix {
namespace {

constexpr std::string_view Title = "Enter bitmask:";
// The box of a line input with this title: 16 cells of 8 pixels.
constexpr int BoxWidth = 8 * (static_cast<int>(Title.size()) + 2);
constexpr int BoxHeight = 34;

void DrawPattern(Context& ctx, const std::string& pattern, int cursor, int x, int y) {
  Surface& s = ctx.screen;
  const int mark = ctx.g.Colours.MarkColour;
  for (int cell = 1; cell <= static_cast<int>(pattern.size()); ++cell) {
    const int cx = x + 8 * cell + 8;
    const bool under = cell == cursor;
    // Text is transparent: the cell is filled first, so no old character stays.
    s.SetFillStyle(FillKind::Solid, under ? mark : Colour::Black);
    s.Bar(cx, y + 22, cx + 7, y + 29);
    s.SetColor(under ? Colour::Black : mark);
    s.OutTextXY(cx, y + 22, pattern.substr(static_cast<std::size_t>(cell - 1), 1));
  }
}

}  // namespace

std::string BitmaskInput(Context& ctx, int highBit, int x, int y) {
  const int cells = highBit + 1;
  std::string pattern(static_cast<std::size_t>(cells), 'x');
  int cursor = cells;
  SaveUnder saved(ctx, x, y, x + BoxWidth, y + BoxHeight);
  if (!saved.Saved()) return pattern;
  DrawDialogFrame(ctx, x + 1, y + 1, x + BoxWidth - 1, y + BoxHeight - 1);
  DrawDialogText(ctx, x + 8, y + 10, Title, ctx.g.Colours.ValueColour,
                 static_cast<int>(Title.size()));

  for (;;) {
    DrawPattern(ctx, pattern, cursor, x, y);
    const Key key = ReadWholeKey(ctx.keyboard);
    if (key.close) {
      ctx.g.CloseRequested = true;  // as the other dialogs do
      return {};
    }
    // Extended and ordinary codes share one code space: K is Left, M is Right.
    const int code = key.code;
    if (code == KeyEnter) break;
    if (code == '0' || code == '1' || code == 'x') {
      pattern[static_cast<std::size_t>(cursor - 1)] = static_cast<char>(code);
      if (cursor > 1) --cursor;
    } else if (code == ExtendedKey::Left) {
      if (cursor > 1) --cursor;
    } else if (code == ExtendedKey::Right) {
      if (cursor < cells) ++cursor;
    }
  }
  saved.Restore();
  return pattern;
}

}  // namespace tamrix
