/*
 * Turns the text of a key script into a list of items: keys, mouse actions and screen shots, in
 * the order written. One pass over the text takes a plain character as a key, and hands what
 * stands between braces to the first form that fits: the ahead mark, a shot, a click, a wheel
 * turn, then the table of named keys. The ahead mark makes no item; it waits in a flag until the
 * next key or mouse item takes it. The first mistake ends the parse with a message and no script.
 */
#include "platform/key_script.h"

#include <array>
#include <charconv>

#include "platform/keyboard.h"

namespace tamrix {
namespace {

struct NamedKey {
  std::string_view name;
  bool extended;
  int code;
};

// Names match exactly, case included. The size has to equal the number of entries: a spare one
// would have an empty name, which "{}" would then match.
constexpr std::array<NamedKey, 32> NamedKeys = {{
    {"Enter", false, 13},
    {"Esc", false, 27},
    {"Tab", false, 9},
    {"Backspace", false, 8},
    {"CtrlY", false, 25},
    {"ShiftTab", true, ExtendedKey::ShiftTab},
    {"Left", true, ExtendedKey::Left},
    {"Right", true, ExtendedKey::Right},
    {"Up", true, ExtendedKey::Up},
    {"Down", true, ExtendedKey::Down},
    {"Home", true, ExtendedKey::Home},
    {"End", true, ExtendedKey::End},
    {"PgUp", true, ExtendedKey::PgUp},
    {"PgDn", true, ExtendedKey::PgDn},
    {"Ins", true, ExtendedKey::Ins},
    {"Del", true, ExtendedKey::Del},
    {"CtrlLeft", true, ExtendedKey::CtrlLeft},
    {"CtrlRight", true, ExtendedKey::CtrlRight},
    {"CtrlHome", true, ExtendedKey::CtrlHome},
    {"CtrlEnd", true, ExtendedKey::CtrlEnd},
    {"CtrlPgUp", true, ExtendedKey::CtrlPgUp},
    {"CtrlPgDn", true, ExtendedKey::CtrlPgDn},
    {"F1", true, ExtendedKey::F1},
    {"F2", true, ExtendedKey::F1 + 1},
    {"F3", true, ExtendedKey::F1 + 2},
    {"F4", true, ExtendedKey::F1 + 3},
    {"F5", true, ExtendedKey::F1 + 4},
    {"F6", true, ExtendedKey::F1 + 5},
    {"F7", true, ExtendedKey::F1 + 6},
    {"F8", true, ExtendedKey::F1 + 7},
    {"F9", true, ExtendedKey::F1 + 8},
    {"F10", true, ExtendedKey::F1 + 9},
}};

constexpr std::string_view ShotPrefix = "Shot";
constexpr std::string_view AheadName = "Ahead";
// The blank at the end is part of the prefix, so "{Click}" alone falls through to the key table
// and is reported as an unknown key.
constexpr std::string_view ClickPrefix = "Click ";
constexpr std::string_view WheelPrefix = "Wheel ";
constexpr std::string_view CtrlWheelPrefix = "CtrlWheel ";
// More notches in one item than any wheel turns at once; the bound keeps a
// script's items few.
constexpr int MaxNotches = 1000;
// A click is checked against these, but its error message spells out both numbers itself.
constexpr int ScreenWidthPixels = 640;
constexpr int ScreenHeightPixels = 350;

// Removes spaces only, not tabs; blanks inside the text stay, so a shot path may contain them.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "{Shot PATH}": the name is "Shot" followed by a blank and the path.
bool IsShot(std::string_view name) {
  // The blank is required after the prefix, so "{Shotgun}" is looked up as a key. A bare "{Shot}"
  // is accepted here so that the parser can report the absent path.
  return name == ShotPrefix ||
         (name.size() > ShotPrefix.size() && name.substr(0, ShotPrefix.size()) == ShotPrefix &&
          name[ShotPrefix.size()] == ' ');
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr cuts the count to the text's length, so a text shorter than the prefix compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// A whole decimal number, with an optional minus sign, between blanks.
std::optional<int> WholeNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that doesn't fit, so the end is checked too: "12a" is
  // refused, as is a number too large for int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "X,Y" of a click: a pixel of the screen.
std::optional<MouseAction> ParseClick(std::string_view where) {
  // The first comma splits the pair. "10, 20" gives 10 and 20, while "1,2,3" fails because "2,3"
  // is no whole number.
  const std::size_t comma = where.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int> x = WholeNumber(where.substr(0, comma));
  const std::optional<int> y = WholeNumber(where.substr(comma + 1));
  // Pixels count from 0: x may be 639 but not 640, y 349 but not 350.
  if (!x || !y || *x < 0 || *x >= ScreenWidthPixels || *y < 0 || *y >= ScreenHeightPixels) {
    return std::nullopt;
  }
  MouseAction action;
  action.kind = MouseAction::Kind::Click;
  action.x = *x;
  action.y = *y;
  return action;
}

}  // namespace

std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string& error) {
  KeyScript script;
  // Set by "{Ahead}" and cleared by the next key or mouse item; aheadAt keeps the mark's position
  // for the error messages.
  bool ahead = false;
  std::size_t aheadAt = 0;

  auto addKey = [&](bool extended, int code) {
    ScriptItem item;
    item.extended = extended;
    item.code = code;
    item.ahead = ahead;
    ahead = false;
    script.items.push_back(std::move(item));
  };
  auto addMouse = [&](const MouseAction& action) {
    ScriptItem item;
    item.kind = ScriptItem::Kind::Mouse;
    item.mouse = action;
    item.ahead = ahead;
    ahead = false;
    script.items.push_back(std::move(item));
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\0') {
      // The console announces an extended key with a 0: a typed NUL would
      // take the key after it as an extended code.
      error = "NUL character at position " + std::to_string(i + 1);
      return std::nullopt;
    }
    if (c != '{') {
      // Through unsigned char, so that a byte above 127 gives a code from 128 to 255 and not a
      // negative one where char is signed.
      addKey(false, static_cast<unsigned char>(c));
      ++i;
      continue;
    }
    // A doubled brace stands for one typed "{": "{{Enter}" types the seven characters "{Enter}". A
    // "}" outside braces needs no doubling.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      addKey(false, '{');
      i += 2;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = "unclosed \"{\" at position " + std::to_string(i + 1);
      return std::nullopt;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    if (name == AheadName) {
      ahead = true;
      aheadAt = i + 1;
    } else if (IsShot(name)) {
      // A shot takes no ahead mark; refusing it here keeps the mark from passing silently to the
      // item after the shot.
      if (ahead) {
        error = "{Ahead} before a {Shot} at position " + std::to_string(aheadAt);
        return std::nullopt;
      }
      const std::string_view path = TrimBlanks(name.substr(ShotPrefix.size()));
      if (path.empty()) {
        error = "{Shot} without a path at position " + std::to_string(i + 1);
        return std::nullopt;
      }
      ScriptItem item;
      item.kind = ScriptItem::Kind::Shot;
      item.path = std::string(path);
      script.items.push_back(std::move(item));
    } else if (StartsWith(name, ClickPrefix)) {
      const std::optional<MouseAction> click = ParseClick(name.substr(ClickPrefix.size()));
      if (!click) {
        error = "{Click X,Y} needs a pixel of the 640 x 350 screen at position " +
                std::to_string(i + 1);
        return std::nullopt;
      }
      addMouse(*click);
    } else if (StartsWith(name, WheelPrefix) || StartsWith(name, CtrlWheelPrefix)) {
      const bool ctrl = StartsWith(name, CtrlWheelPrefix);
      const std::optional<int> notches =
          WholeNumber(name.substr(ctrl ? CtrlWheelPrefix.size() : WheelPrefix.size()));
      // The range is checked before the count is negated below, so the negation cannot overflow.
      if (!notches || *notches == 0 || *notches > MaxNotches || *notches < -MaxNotches) {
        error = "{" + std::string(ctrl ? "CtrlWheel" : "Wheel") + " N} needs N from -" +
                std::to_string(MaxNotches) + " to " + std::to_string(MaxNotches) +
                ", not 0, at position " + std::to_string(i + 1);
        return std::nullopt;
      }
      // One item a notch, as the window reports them; a typed-ahead mark
      // belongs to the first.
      MouseAction notch;
      notch.kind = MouseAction::Kind::Wheel;
      notch.up = *notches < 0;
      notch.ctrl = ctrl;
      // "{Wheel -3}" adds three items with up set. addMouse clears the ahead flag on the first, so
      // the other two go without it.
      for (int n = 0; n < (*notches < 0 ? -*notches : *notches); ++n) addMouse(notch);
    } else {
      const NamedKey* found = nullptr;
      for (const NamedKey& key : NamedKeys) {
        if (key.name == name) found = &key;
      }
      if (found == nullptr) {
        error = "unknown key {" + std::string(name) + "} at position " + std::to_string(i + 1);
        return std::nullopt;
      }
      addKey(found->extended, found->code);
    }
    // Goes on after the closing brace; the doubled brace has already moved on by itself.
    i = close + 1;
  }
  // A mark still pending here has no item to belong to.
  if (ahead) {
    error = "{Ahead} at the end of the script (position " + std::to_string(aheadAt) + ")";
    return std::nullopt;
  }
  return script;
}

}  // namespace tamrix
