// Key scripts: every character types itself, "{Name}" types a named key,
// "{{" a "{", "{Ahead}" marks the next key as typed ahead and "{Shot PATH}"
// writes the screen as a PNG at that point.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

struct ScriptItem {
  enum class Kind { Key, Shot };
  Kind kind = Kind::Key;
  bool extended = false;  // an extended key: 0 then code
  int code = 0;
  bool ahead = false;  // typed ahead
  std::string path;    // Shot
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

// Parses a script; on a malformed script returns nothing and sets `error`.
std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string& error);

}  // namespace tamrix
