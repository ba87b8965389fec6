/*
 * Packs eight neighbouring pixels of each screen row into one printer byte, either by walking the
 * pixel buffer or through GetPixel.
 */
#include "view/print_strip.h"

namespace tamrix {

void BuildPrintStrip(const Surface& screen, int line, std::span<std::uint8_t, PrintColumns> out) {
  const std::uint8_t* row = screen.Pixels() + 8 * (line - 1);
  for (int y = 0; y < PrintColumns; ++y, row += ScreenWidth) {
    unsigned bits = 0;
    // The mask keeps the index within the table's 16 entries.
    for (int k = 0; k < 8; ++k) bits |= unsigned{PrintDotTable[row[k] & 0x0Fu]} << k;
    out[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(bits);
  }
}

void BuildPrintStripByPixels(const Surface& screen, int line,
                             std::span<std::uint8_t, PrintColumns> out) {
  for (int y = 0; y < PrintColumns; ++y) {
    std::uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) {
      if (PrintDotTable[static_cast<std::size_t>(screen.GetPixel(8 * line - 8 + k, y) & 0x0F)]) {
        byte = static_cast<std::uint8_t>(byte | (1u << k));
      }
    }
    out[static_cast<std::size_t>(y)] = byte;
  }
}

}  // namespace tamrix
