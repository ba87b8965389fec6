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
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    sum = sum * 16 + static_cast<unsigned>(digit);
  }
  value = static_cast<std::uint16_t>(sum);
  return true;
}

}  // namespace tamrix
