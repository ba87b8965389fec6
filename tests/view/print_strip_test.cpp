#include "view/print_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace tamrix {
namespace {

using Strip = std::array<std::uint8_t, PrintColumns>;

// Screens of random colours, of few colours in runs and of single pixels:
// the strips read from the buffer are the strips read pixel by pixel.
TEST(PrintStripTest, BufferReadAgreesWithPixelReads) {
  std::mt19937 random(8051);
  for (int round = 0; round < 12; ++round) {
    Surface screen;
    const int kind = round % 3;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const int colour = kind == 0   ? static_cast<int>(random() % 16)
                           : kind == 1 ? static_cast<int>((x / 13 + y / 7 + round) % 4)
                                       : (random() % 997 == 0 ? 15 : 0);
        screen.PutPixel(x, y, colour);
      }
    }
    for (int line = 1; line <= PrintLines; ++line) {
      Strip fast{};
      Strip plain{};
      BuildPrintStrip(screen, line, fast);
      BuildPrintStripByPixels(screen, line, plain);
      ASSERT_EQ(fast, plain) << "round " << round << " line " << line;
    }
  }
}

// The rightmost pixel of a strip is the top pin (bit 7), the row is the
// column byte; colours that leave the paper white give no dot.
TEST(PrintStripTest, PixelsLandOnTheirPins) {
  Surface screen;
  screen.ClearDevice();
  screen.PutPixel(639, 0, 15);   // line 80, column 0, bit 7
  screen.PutPixel(632, 349, 2);  // line 80, column 349, bit 0
  screen.PutPixel(8, 100, 4);    // line 2, column 100, bit 0
  screen.PutPixel(9, 100, 3);    // the menu-bar fill: no dot
  screen.PutPixel(10, 100, 6);   // colour 6: no dot
  screen.PutPixel(11, 100, 1);   // the diagram fill: no dot
  Strip last{};
  Strip second{};
  BuildPrintStrip(screen, 80, last);
  BuildPrintStrip(screen, 2, second);
  EXPECT_EQ(last[0], 0x80);
  EXPECT_EQ(last[349], 0x01);
  EXPECT_EQ(second[100], 0x01);
  EXPECT_EQ(std::count(last.begin(), last.end(), 0), PrintColumns - 2);
  EXPECT_EQ(std::count(second.begin(), second.end(), 0), PrintColumns - 1);
}

}  // namespace
}  // namespace tamrix
