// Screenshots that the X server itself takes of a window (`xwd -id`), read
// back as colours to compare with the program's own screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix::testing {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row-major 0xRRGGBB

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Reads an X window dump of a true-colour window with 32 bits a pixel (what
// a 24-bit X server writes); false with `error` for anything else.
bool ReadWindowDump(const std::string& path, RgbPicture& picture, std::string& error);

}  // namespace tamrix::testing
