// Port numbers and values of HSI/HSO lines read as hexadecimal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// The port names "00" to "FF", by number: how the store names the port of a
// bulk record or of a line read by number.
inline std::span<const std::string_view> PortNamesByNumber() {
  static constexpr std::array<char, 512> texts = [] {
    std::array<char, 512> t{};
    for (std::size_t i = 0; i < 256; ++i) {
      t[2 * i] = HexDigits[i >> 4];
      t[2 * i + 1] = HexDigits[i & 15];
    }
    return t;
  }();
  static constexpr std::array<std::string_view, 256> names = [] {
    std::array<std::string_view, 256> n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = std::string_view(texts.data() + 2 * i, 2);
    return n;
  }();
  return names;
}

}  // namespace tamrix
