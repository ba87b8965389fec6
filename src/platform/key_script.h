// Key scripts: every character types itself, "{Name}" types a named key,
// "{{" a "{", "{Ahead}" marks the next key as typed ahead and "{Shot PATH}"
// writes the screen as a PNG at that point. "{Click X,Y}" clicks the left
// mouse button on a screen pixel, "{Wheel N}" and "{CtrlWheel N}" turn the
// wheel N notches (towards the user when N is positive), without or with
// Ctrl held.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace tamrix {

struct ScriptItem {
  enum class Kind { Key, Shot, Mouse };
  Kind kind = Kind::Key;
  bool extended = false;  // an extended key: 0 then code
  int code = 0;
  bool ahead = false;  // typed ahead
  std::string path;    // Shot
  MouseAction mouse;   // Mouse
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

// Parses a script; on a malformed script returns nothing and sets `error`.
std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string& error);

}  // namespace tamrix
