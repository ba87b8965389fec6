/*
 * Turns identifiers, remark texts and names into forms that hold no blanks or control characters,
 * so that each stays one token in a VCD file. Only the string escaping can be undone, by
 * DecodeVcdString. The functions share no state and can be called in any order.
 */
#include "files/vcd_format.h"

namespace tamrix {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string VcdIdentifier(std::uint32_t n) {
  // Bijective numbering: every length is used before the next one starts.
  std::string code;
  std::uint64_t rest = std::uint64_t{n} + 1;
  while (rest > 0) {
    // Taking one off before each digit lets the first character count as a digit too: n =
    // VcdCodeChars leaves 0 and then 0, which gives two first characters.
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
    // The doubled backslash is tried first, so \\x41 gives the text \x41 and not a backslash
    // before A. An incomplete escape is kept as it stands.
    if (token[i] == '\\' && i + 1 < token.size() && token[i + 1] == '\\') {
      text += '\\';
      ++i;
    } else if (token[i] == '\\' && i + 3 < token.size() && token[i + 1] == 'x' &&
               HexValue(token[i + 2]) >= 0 && HexValue(token[i + 3]) >= 0) {
      text += static_cast<char>(HexValue(token[i + 2]) * 16 + HexValue(token[i + 3]));
      i += 3;
    } else {
      text += token[i];
    }
  }
  return text;
}

std::string VcdName(std::string_view name) {
  std::string token(name);
  for (char& c : token) {
    const auto byte = static_cast<unsigned char>(c);
    // Different names can become equal here: "A B" and "A_B" both give A_B.
    if (byte <= ' ' || byte >= 127) c = '_';
  }
  if (!token.empty() && token[0] == '$') token[0] = '_';
  return token;
}

}  // namespace tamrix
