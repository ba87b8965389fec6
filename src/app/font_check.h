// The check that the built-in 8 x 8 glyph table can be used for drawing.
#pragma once

#include <array>
#include <string>

#include "platform/font.h"

namespace tamrix {

// True when the table draws what the screen relies on: a blank space, a
// solid block (219), visible letters, digits and arrows (24, 25); otherwise
// false with the reason.
bool GlyphTableUsable(const std::array<Glyph, 256>& glyphs, std::string& reason);

}  // namespace tamrix
