// The screen as the printer's bit image: one printed line per strip of 8
// screen columns, from the rightmost strip to the leftmost, each a column
// byte per screen row with the strip's rightmost pixel on the top pin.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/surface.h"

namespace tamrix {

inline constexpr int PrintLines = ScreenWidth / 8;  // 80 strips
inline constexpr int PrintColumns = ScreenHeight;   // 350 column bytes a line

// Which palette indices print as a dot: black, the diagram fill (1), the
// menu-bar fill (3) and colour 6 leave the paper white.
inline constexpr std::array<bool, 16> PrintDotTable = {false, false, true, false, true, true,
                                                       false, true,  true, true,  true, true,
                                                       true,  true,  true, true};

// The column bytes of printed line `line` (80 down to 1), which covers the
// screen columns 8 * line - 8 .. 8 * line - 1: byte y stands for screen row
// y, its bit k for the pixel (8 * line - 8 + k, y). Read from the screen
// buffer directly.
void BuildPrintStrip(const Surface& screen, int line, std::span<std::uint8_t, PrintColumns> out);

// The same pixel by pixel through GetPixel: the plain form the fast one is
// checked against.
void BuildPrintStripByPixels(const Surface& screen, int line,
                             std::span<std::uint8_t, PrintColumns> out);

}  // namespace tamrix
