// An unsigned decimal number as text, as the command line and the files of
// the system give sizes in bytes.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tamrix {

// Digits only, at least one; nothing for any other character or a number
// beyond 64 bits.
inline std::optional<std::uint64_t> ParseDecimalBytes(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (Max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace tamrix
