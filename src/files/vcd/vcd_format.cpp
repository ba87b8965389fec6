#include "files/vcd/vcd_format.h"

#include "platform/ascii.h"

namespace tamrix {
namespace {

// The character that a backslash and the letter stand for in C (n: a line
// end); 0 for none.
char LetterEscape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '\\':
    case '"':
    case '\'':
    case '?':
      return c;
    default:
      return 0;
  }
}

}  // namespace

std::string VcdIdentifier(std::uint32_t n) {
  // Bijective numbering: every length is used before the next one starts.
  std::string code;
  std::uint64_t rest = std::uint64_t{n} + 1;
  while (rest > 0) {
    --rest;
    code.insert(code.begin(), static_cast<char>(VcdFirstCodeChar + rest % VcdCodeChars));
    rest /= VcdCodeChars;
  }
  return code;
}

void AppendVcdString(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte >= static_cast<unsigned char>(VcdFirstCodeChar) &&
               byte <= static_cast<unsigned char>(VcdLastCodeChar)) {
      out += c;
    } else {
      out += "\\x";
      out += HexDigits[byte >> 4];
      out += HexDigits[byte & 15];
    }
  }
}

std::string DecodeVcdString(std::string_view token) {
  std::string text;
  text.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    const std::size_t left = token.size() - i - 1;  // after the backslash
    if (c != '\\' || left == 0) {
      text += c;
      continue;
    }
    const char next = token[i + 1];
    if (next == 'x' && left >= 3 && HexDigitValue(token[i + 2]) >= 0 &&
        HexDigitValue(token[i + 3]) >= 0) {
      text += static_cast<char>(HexDigitValue(token[i + 2]) * 16 + HexDigitValue(token[i + 3]));
      i += 3;
    } else if (next >= '0' && next <= '7') {
      // Up to three octal digits, as long as the value fits a byte.
      int value = 0;
      std::size_t digits = 0;
      for (; digits < 3 && digits < left; ++digits) {
        const int digit = token[i + 1 + digits] - '0';
        if (digit < 0 || digit > 7 || value * 8 + digit > 255) break;
        value = value * 8 + digit;
      }
      text += static_cast<char>(value);
      i += digits;
    } else if (const char letter = LetterEscape(next); letter != 0) {
      text += letter;
      ++i;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace tamrix
