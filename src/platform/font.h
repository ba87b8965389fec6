// The 8 x 8 glyphs of the PC character set (code page 437 order), generated
// at build time from the installed console font.
#pragma once

#include <array>
#include <cstdint>

namespace tamrix {

using Glyph = std::array<std::uint8_t, 8>;  // one byte per row, bit 7 = leftmost pixel

const std::array<Glyph, 256>& Cp437Glyphs();

// The glyph of a whole cell filled: what blanks a text field on the bar.
inline constexpr char SolidBlock = '\xDB';

}  // namespace tamrix
