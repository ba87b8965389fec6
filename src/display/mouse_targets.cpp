/*
 * Translates a mouse action into something the command loops can act on. The wheel becomes a key
 * at once; a click is tried first as a menu word through MenuKeyAt, then as a place on the
 * diagram. An action that fits neither comes back as the default target of kind None.
 */
#include "display/mouse_targets.h"

#include "core/screen_geometry.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"

namespace tamrix {
namespace {

MouseTarget KeyTarget(bool extended, int code) {
  MouseTarget target;
  target.kind = MouseTarget::Kind::Key;
  target.key.extended = extended;
  target.key.code = code;
  return target;
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Two blanks side by side (or an end of the text) part two words.
bool WordBreak(std::string_view text, std::size_t blank) {
  // The end tests come first, which keeps both neighbour reads inside the text.
  return blank == 0 || blank + 1 >= text.size() || text[blank - 1] == ' ' || text[blank + 1] == ' ';
}

}  // namespace

char MenuKeyAt(std::string_view text, int x, int y) {
  const int cell = Geometry::MenuCellAt(x, y);
  if (cell < 1 || static_cast<std::size_t>(cell) > text.size()) return 0;
  std::size_t at = static_cast<std::size_t>(cell - 1);
  // A single blank belongs to its word: in ViewMenuText a click on "names" walks back across the
  // blank and returns U, while "file:" has no capital and gives 0.
  if (text[at] == ' ' && WordBreak(text, at)) return 0;
  while (at > 0 && !(text[at - 1] == ' ' && WordBreak(text, at - 1))) --at;
  for (; at < text.size() && !(text[at] == ' ' && WordBreak(text, at)); ++at) {
    if (IsCapital(text[at])) return text[at];
  }
  return 0;
}

MouseTarget MouseTargetOf(const MouseAction& action, bool editMode, std::string_view viewMenu) {
  if (action.kind == MouseAction::Kind::Wheel) {
    if (!action.ctrl) {
      return action.up ? KeyTarget(true, ExtendedKey::ShiftTab) : KeyTarget(false, KeyTab);
    }
    if (editMode) return {};
    return KeyTarget(true, action.up ? ExtendedKey::Up : ExtendedKey::Down);
  }
  const char menuKey = MenuKeyAt(editMode ? EditMenuText : viewMenu, action.x, action.y);
  if (menuKey != 0) return KeyTarget(false, menuKey);
  MouseTarget target;
  target.step = Geometry::StepAt(action.x, action.y);
  if (editMode) target.row = Geometry::TraceRowAt(action.x, action.y);
  if (target.step >= 0 || target.row >= 0) target.kind = MouseTarget::Kind::Diagram;
  return target;
}

}  // namespace tamrix
