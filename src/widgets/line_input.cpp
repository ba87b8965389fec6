#include "widgets/line_input.h"

#include <string>

#include "widgets/dialog_box.h"

namespace tamrix {
namespace {

constexpr int FirstPrintable = 32;
constexpr int LastPrintable = 126;

// The edit line of one open input box. Character i of the text lies in cell
// i (x + 8 * i); the cells of the prompt's width are those inside the frame,
// and nothing is drawn beyond them, so that an over-long default cannot
// spill past the saved area.
class EditLine {
 public:
  EditLine(Context& ctx, int x, int y, int cells) : ctx_(ctx), x_(x), y_(y), cells_(cells) {}

  void Redraw(const std::string& text) {
    Write(1, std::string(static_cast<std::size_t>(cells_), SolidBlock), 0);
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
    DrawDialogText(ctx_, x_ + 8 * cell, y_ + 22, chars, colour, cells_ - cell + 1);
  }

  Context& ctx_;
  int x_;
  int y_;
  int cells_;
};

}  // namespace

std::string LineInput(Context& ctx, std::string_view defaultText, std::string_view prompt,
                      int maxLength, int x, int y) {
  std::string text(defaultText);
  const int width = static_cast<int>(prompt.size()) + 2;
  SaveUnder saved(ctx, x, y, x + 8 * width, y + 34);
  if (!saved.Saved()) return text;

  DrawDialogFrame(ctx, x + 1, y + 1, x + 8 * width - 1, y + 33);
  DrawDialogText(ctx, x + 8, y + 10, prompt, ctx.g.Colours.ValueColour, width - 2);
  EditLine line(ctx, x, y, static_cast<int>(prompt.size()));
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
