// The fixed texts of the two help screens, drawn line by line in table order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamrix {

struct HelpLine {
  std::int16_t Column;  // x = Column * 8
  std::int16_t Row;     // y = Row * LineHeight
  std::uint8_t Colour;  // colour in the colour scheme
  std::string_view Text;
};

inline constexpr std::size_t HelpLineCount = 22;

extern const std::array<HelpLine, HelpLineCount> ViewHelp;
extern const std::array<HelpLine, HelpLineCount> EditHelp;

}  // namespace tamrix
