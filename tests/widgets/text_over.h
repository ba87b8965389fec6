// Text of a dialog that runs past its box: what the screen shows where the
// text is drawn over what was there before.
#pragma once

#include <string_view>

#include "platform/surface.h"
#include "support/screen_pixels.h"

namespace tamrix::testing {

// The screen `under` with `text` written over it at (x, y) in `colour`;
// the pixels between the glyphs keep what `under` had.
inline Pixels TextOver(const Pixels& under, int x, int y, std::string_view text, int colour) {
  Surface s;
  for (int py = 0; py < ScreenHeight; ++py) {
    for (int px = 0; px < ScreenWidth; ++px)
      s.PutPixel(px, py, under[static_cast<std::size_t>(py * ScreenWidth + px)]);
  }
  s.SetColor(colour);
  s.OutTextXY(x, y, text);
  return ScreenPixels(s);
}

}  // namespace tamrix::testing
