// Text and number conversions: the preparation of a file line, the reading
// of hexadecimal, binary and decimal texts with the position of an offending
// character (1-based; 0 when the whole text was accepted), and the formats
// of bytes, grouped digits and the HSO time column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace tamrix {

// Upper-cases a to z (also in `text`), expands tabs, puts a blank before
// every ";", drops leading and trailing blanks; at most 255 characters.
void NormaliseLine(std::string& text);

struct WordResult {
  std::uint16_t value;
  int errorPosition;
};
struct DecimalResult {
  std::int32_t value;
  int errorPosition;
};

// `value` is the value to leave unchanged on error.
WordResult HexToNumber(std::string_view text, std::uint16_t value = 0);
WordResult BinToNumber(std::string_view text, std::uint16_t value = 0);
DecimalResult DecimalToNumber(std::string_view text);

// Two upper-case hexadecimal digits.
std::string ByteToHex(std::uint8_t value);
std::size_t FirstFieldLength(std::string_view text);
void GroupDigits(std::string& text);
void StripHsoTime(std::string& text);

}  // namespace tamrix
