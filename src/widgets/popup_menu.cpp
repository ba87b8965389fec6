#include "widgets/popup_menu.h"

#include <algorithm>
#include <string>

#include "core/screen_geometry.h"
#include "platform/keyboard.h"
#include "widgets/dialog_box.h"

namespace tamrix {
namespace {

constexpr int MaxMenuLines = 20;

// The longest item text of the list, in characters.
int LongestItem(const MenuItemList& menu) {
  std::size_t longest = 0;
  for (int i = 0; i < menu.Count(); ++i) longest = std::max(longest, menu.Text(i).size());
  return static_cast<int>(longest);
}

// The geometry of one open menu and its drawing. The title decides the
// box; an item longer than the box is still drawn whole and runs over its
// right-hand edge, so the saved area reaches as far as the longest item.
class MenuBox {
 public:
  MenuBox(Context& ctx, int lines, int width, int longestItem, int x, int y)
      : ctx_(ctx),
        lines_(lines),
        width_(width),
        x_(x),
        y_(y),
        savedRight_(std::max(Right(), TextRight(TextX(), longestItem))) {}

  int Right() const { return x_ + 8 * width_; }
  int SavedRight() const { return savedRight_; }
  int SavedBottom() const { return y_ + 12 * lines_ + 34; }

  void DrawFrame(std::string_view title) {
    DrawDialogFrame(ctx_, x_ + 1, y_ + 1, Right() - 1, y_ + 12 * lines_ + 21);
    DrawDialogText(ctx_, TextX(), y_ + 10, title, ctx_.g.Colours.ValueColour, TextCells());
  }

  // The whole page that holds item `first` (0-based) on line 1.
  void DrawPage(int first, int highlighted) {
    Blank(x_ + 3, y_ + 20, Right() - 3, y_ + 12 * lines_ + 20);
    const int count = ctx_.menu.Count();
    for (int line = 1; line <= lines_ && first + line - 1 < count; ++line) {
      const int item = first + line - 1;
      if (item == highlighted) {
        DrawHighlighted(line, item);
      } else {
        DrawPlain(line, item);
      }
    }
  }

  void DrawHighlighted(int line, int item) {
    ctx_.screen.SetFillStyle(FillKind::Solid, ctx_.g.Colours.MarkColour);
    ctx_.screen.Bar(x_ + 5, BarTop(line), Right() - 5, BarTop(line) + 10);
    DrawItemText(line, item, 0);
  }

  void DrawPlain(int line, int item) { DrawItemText(line, item, ctx_.g.Colours.MarkColour); }

  void Unhighlight(int line, int item) {
    Blank(x_ + 5, BarTop(line), Right() - 5, BarTop(line) + 10);
    DrawPlain(line, item);
  }

 private:
  int BarTop(int line) const { return y_ + 12 * line + 8; }
  int TextX() const { return x_ + 8; }
  // What the saved area covers, so that the restore takes every pixel drawn.
  int TextCells() const { return CellsUpTo(TextX(), savedRight_); }

  void DrawItemText(int line, int item, int colour) {
    DrawDialogText(ctx_, TextX(), y_ + 12 * line + 10, ctx_.menu.Text(item), colour, TextCells());
  }

  void Blank(int x1, int y1, int x2, int y2) {
    ctx_.screen.SetFillStyle(FillKind::Solid, Colour::Black);
    ctx_.screen.Bar(x1, y1, x2, y2);
  }

  Context& ctx_;
  int lines_;
  int width_;
  int x_;
  int y_;
  int savedRight_;
};

// Moves the cursor `steps` items towards the first or the last item,
// stopping at the end of the list.
void MoveBy(MenuItemList& menu, int steps, bool towardsLast) {
  for (int i = 0; i < steps; ++i) {
    if (towardsLast) {
      menu.MenuNext();
    } else {
      menu.MenuPrevious();
    }
  }
}

}  // namespace

bool PopupMenu(Context& ctx, int lines, std::string_view title, int x, int y) {
  MenuItemList& menu = ctx.menu;
  if (lines <= 0 || lines > MaxMenuLines || menu.Empty()) return false;
  menu.MenuFirst();

  const int width = static_cast<int>(title.size()) + 2;
  MenuBox box(ctx, lines, width, LongestItem(menu), x, y);
  SaveUnder saved(ctx, x, y, box.SavedRight(), box.SavedBottom());
  if (!saved.Saved()) return false;
  box.DrawFrame(title);

  int previousPage = 0;
  int previousLine = 1;
  int code = 0;
  do {
    const int cursor = menu.Cursor();
    const int page = cursor / lines + 1;
    const int line = cursor % lines + 1;
    if (page != previousPage) {
      box.DrawPage((page - 1) * lines, cursor);
    } else if (line != previousLine) {
      box.DrawHighlighted(line, cursor);
      // The item of the line left is as many items from the cursor as the
      // two lines are apart (below it after a move up, above after a move down).
      box.Unhighlight(previousLine, cursor + previousLine - line);
    }
    previousPage = page;
    previousLine = line;

    code = ReadDialogKey(ctx, true);
    switch (code) {
      case ExtendedKey::Up:
        menu.MenuPrevious();
        break;
      case ExtendedKey::Down:
        menu.MenuNext();
        break;
      case ExtendedKey::PgUp:
        MoveBy(menu, lines, false);
        break;
      case ExtendedKey::PgDn:
        MoveBy(menu, lines, true);
        break;
      default:
        break;
    }
  } while (code != KeyEnter && code != KeyEsc);

  if (code == KeyEsc) menu.FreeMenuItems();
  saved.Restore();
  return true;
}

std::string AskYesNo(Context& ctx, std::string_view question) {
  ctx.menu.FreeMenuItems();
  ctx.menu.AddMenuItem("Yes");
  ctx.menu.AddMenuItem("No");
  PopupMenu(ctx, 2, question, Geometry::QuestionX, Geometry::QuestionY);
  return ctx.menu.CursorText();
}

}  // namespace tamrix
