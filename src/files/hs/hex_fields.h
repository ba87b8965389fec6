// Port numbers and values of HSI/HSO lines read as hexadecimal.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversions.h"

namespace tamrix {

// What HexToNumber reads, free of error; the usual texts of one to four
// digits (no weight overflows yet) are read here.
inline bool ReadHex(std::string_view text, std::uint16_t& value) {
  if (text.empty() || text.size() > 4) {
    const WordResult result = HexToNumber(text);
    value = result.value;
    return result.errorPosition == 0;
  }
  unsigned sum = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return false;
    }
    sum = sum * 16 + digit;
  }
  value = static_cast<std::uint16_t>(sum);
  return true;
}

}  // namespace tamrix
