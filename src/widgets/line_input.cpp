#include "widgets/line_input.h"

#include <algorithm>
#include <string>

#include "widgets/dialog_box.h"

namespace tamrix {
namespace {

constexpr int FirstPrintable = 32;
constexpr int LastPrintable = 126;

// The edit line of one open input box. Character i of the text lies in cell
// i (x + 8 * i), the cursor in the cell after the last character. A redraw
// blanks the cells of the prompt's width, those inside the frame; a default
// longer than that is still drawn whole and runs over the frame, up to the
// column `right` that the saved area reaches.
class EditLine {
 public:
  EditLine(Context& ctx, int x, int y, int blanked, int right)
      : ctx_(ctx), x_(x), y_(y), blanked_(blanked), right_(right) {}

  void Redraw(const std::string& text) {
    Write(1, std::string(static_cast<std::size_t>(blanked_), SolidBlock), 0);
    Write(1, text + "_", ctx_.g.Colours.MarkColour);
  }

  // After the last character was removed: blanks it and the old cursor.
  void Removed(const std::string& text) {
    const int cell = static_cast<int>(text.size()) + 1;
    Write(cell, std::string(2, SolidBlock), 0);
    Write(cell, "_", ctx_.g.Colours.MarkColour);
  }

  // After a character was appended: it takes the old cursor's place.
  void Appended(const std::string& text) {
    const int cell = static_cast<int>(text.size());
    Write(cell, std::string(1, SolidBlock), 0);
    Write(cell, std::string(1, text.back()) + "_", ctx_.g.Colours.MarkColour);
  }

 private:
  void Write(int cell, const std::string& chars, int colour) {
    const int at = x_ + 8 * cell;
    DrawDialogText(ctx_, at, y_ + 22, chars, colour, CellsUpTo(at, right_));
  }

  Context& ctx_;
  int x_;
  int y_;
  int blanked_;
  int right_;
};

// The last column the edit line can reach: the longest text it can show
// (the default, or maxLength characters typed) and the cursor after it.
int EditLineRight(int x, std::size_t defaultLength, int maxLength) {
  const int longest = std::max(static_cast<int>(defaultLength), maxLength);
  return TextRight(x + 8, longest + 1);
}

}  // namespace

std::string LineInput(Context& ctx, std::string_view defaultText, std::string_view prompt,
                      int maxLength, int x, int y) {
  std::string text(defaultText);
  const int width = static_cast<int>(prompt.size()) + 2;
  const int right = std::max(x + 8 * width, EditLineRight(x, text.size(), maxLength));
  SaveUnder saved(ctx, x, y, right, y + 34);
  if (!saved.Saved()) return text;

  DrawDialogFrame(ctx, x + 1, y + 1, x + 8 * width - 1, y + 33);
  DrawDialogText(ctx, x + 8, y + 10, prompt, ctx.g.Colours.ValueColour, width - 2);
  EditLine line(ctx, x, y, static_cast<int>(prompt.size()), right);
  line.Redraw(text);

  int code = 0;
  do {
    code = ReadDialogKey(ctx, false);
    if (code == KeyBackspace) {
      if (!text.empty()) {
        text.pop_back();
        line.Removed(text);
      }
    } else if (code >= FirstPrintable && code <= LastPrintable) {
      if (static_cast<int>(text.size()) < maxLength) {
        text.push_back(static_cast<char>(code));
        line.Appended(text);
      }
    } else if (code == KeyCtrlY || code == KeyEsc) {
      text.clear();
      line.Redraw(text);
    }
  } while (code != KeyEnter && code != KeyEsc);

  saved.Restore();
  return text;
}

}  // namespace tamrix
