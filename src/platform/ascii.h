// The small ASCII helpers of the text formats, the file and device names
// and the keys. Inline: the readers call them for every character.
#pragma once

#include <string>
#include <string_view>

namespace tamrix {

// The end of the text of a DOS text file; what follows it is not read.
inline constexpr char CtrlZ = 26;

// The digits of hexadecimal numbers, by value.
inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

// The value of a hexadecimal digit in either case, or -1.
[[gnu::always_inline]] inline constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Upper case of the letters a to z only, whatever the locale.
[[gnu::always_inline]] inline constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void UpperCase(std::string& text) {
  for (char& c : text) c = UpperCase(c);
}

inline std::string UpperCased(std::string_view text) {
  std::string upper(text);
  UpperCase(upper);
  return upper;
}

}  // namespace tamrix
