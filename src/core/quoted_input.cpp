/*
 * Builds the quote in one pass; the limit counts bytes of input, so forty escaped bytes grow to
 * 160 characters before the cut mark.
 */
#include "core/quoted_input.h"

#include "core/conversions.h"

namespace tamrix {

std::string QuotedInput(std::string_view text, std::size_t length) {
  const std::string_view shown = text.substr(0, length);
  std::string quoted;
  quoted.reserve(shown.size() + QuotedInputCut.size());
  for (char c : shown) {
    // With a signed char, 0xE9 would be negative and the shift below would index outside
    // HexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) {
      quoted += "\\x";
      quoted += HexDigits[byte >> 4];
      quoted += HexDigits[byte & 15];
    } else {
      quoted += c;
    }
  }
  if (shown.size() < text.size()) quoted += QuotedInputCut;
  return quoted;
}

}  // namespace tamrix
