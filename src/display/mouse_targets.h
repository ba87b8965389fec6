// What a mouse action means to the command loops: the command of a key (a
// word of the menu bar, the wheel), or a click on the diagram.
#pragma once

#include <string_view>

#include "display/screen_frame.h"
#include "platform/keyboard.h"

namespace tamrix {

struct MouseTarget {
  enum class Kind { None, Key, Diagram };
  Kind kind = Kind::None;
  Key key;        // Kind::Key: the key whose command runs
  int step = -1;  // Kind::Diagram: the step under the pointer, or -1
  int row = -1;   // Kind::Diagram: the trace row under the pointer, or -1
};

// The command key of the menu word at a pixel of the bar that shows `text`:
// the word's first capital, or 0 off every word. Words are parted by two
// blanks, so "User names" is one word.
char MenuKeyAt(std::string_view text, int x, int y);

// A click on the menu bar acts as the key of its word, one on the diagram
// puts the cursor there (and in edit mode selects a row); a notch of the
// wheel is Tab or Shift-Tab, with Ctrl held Down or Up, which only the view
// mode takes (they set bits in edit mode). Anything else means nothing.
// `viewMenu` is the view menu's text as it stands (ViewMenuTextOf).
MouseTarget MouseTargetOf(const MouseAction& action, bool editMode,
                          std::string_view viewMenu = ViewMenuText);

}  // namespace tamrix
