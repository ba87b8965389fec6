/*
 * Draws on in-memory surfaces and compares the resulting pixels, palette entries and images with
 * rules worked out independently of the drawing code. Where a shape is checked over the whole
 * screen, a lambda maps a coordinate to its expected colour and Mismatches applies it to every
 * pixel, so a stray pixel fails as well as a lost one. Where drawing must be undone or have no
 * effect, Snapshot copies the pixels before and after. Colour, fill style, line style, write mode
 * and current position stay set on a surface between calls, so setters come before the drawing
 * they affect, and table-driven tests start each case with a fresh surface.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/font.h"

namespace tamrix {
namespace {

// Copies the pixel buffer, one byte per pixel, so the result stays unchanged while the surface is
// drawn on. The two pointers select the vector's range constructor, which needs the whole screen
// to be contiguous.
std::vector<std::uint8_t> Snapshot(const Surface& s) {
  return {s.Pixels(), s.Pixels() + ScreenWidth * ScreenHeight};
}

// Every pixel gets a colour that depends on its place, so a shifted or lost
// pixel shows.
void PaintGradient(Surface& s) {
  // Colours step by 7 across and 3 down, modulo 16: (1,0) gets 7 and (0,1) gets 3. Direct
  // neighbours therefore always differ, and the pattern repeats every 16 pixels along a row or
  // column.
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) s.PutPixel(x, y, (x * 7 + y * 3) % 16);
  }
}

// Lists the pixels whose colour differs from `expected`, at most a few.
std::string Mismatches(const Surface& s, const std::function<int(int, int)>& expected) {
  // An empty result means that the whole screen matches, which is why callers compare it with "".
  std::string out;
  int count = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const int want = expected(x, y);
      // The counter advances only for pixels that differ, because && skips it otherwise. The first
      // eight are listed; later ones are counted but add no text.
      if (s.GetPixel(x, y) != want && count++ < 8) {
        out += "(" + std::to_string(x) + "," + std::to_string(y) +
               ")=" + std::to_string(s.GetPixel(x, y)) + " want " + std::to_string(want) + " ";
      }
    }
  }
  return out;
}

// All four edges are inclusive. The corners must be ordered, since x1 > x2 or y1 > y2 makes the
// result false for every point.
bool Inside(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

TEST(SurfaceTest, StartsBlackWithDefaultPalette) {
  Surface s;
  // The comparison is of colour indices, so black here means index 0 in every pixel, whatever the
  // palette holds.
  EXPECT_EQ(Mismatches(s, [](int, int) { return 0; }), "");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.GetPalette(i), DefaultPalette[i]) << i;
}

// Two opposite corners in either order; the test sorts them before working out what to expect.
struct BoxCase {
  int x1, y1, x2, y2;
};

// The boxes of the screen frame: a filled rectangle with a 3-pixel outline
// that is each 1-pixel edge widened by one pixel on both sides.
TEST(SurfaceTest, Bar3DThickOutlineAndFill) {
  // The second box is the first with its corners swapped. In the last one the widened edges reach
  // column 0, column 639 and row 349, so the outline just fits on the screen.
  const BoxCase cases[] = {{10, 20, 30, 40}, {30, 40, 10, 20}, {1, 1, 638, 18}, {1, 260, 638, 348}};
  for (const auto& c : cases) {
    Surface s;
    s.SetColor(15);
    s.SetFillStyle(FillKind::Solid, 4);
    s.SetLineStyle(SolidPattern, 3);
    s.Bar3D(c.x1, c.y1, c.x2, c.y2, 0, false);
    const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
    const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
    auto expected = [&](int x, int y) {
      // Edges are widened across their direction but not lengthened. For the box at (10,20), pixel
      // (9,20) belongs to the left edge, while (9,19) belongs to neither edge.
      const bool horizontal = x >= l && x <= r && (std::abs(y - t) <= 1 || std::abs(y - b) <= 1);
      const bool vertical = y >= t && y <= b && (std::abs(x - l) <= 1 || std::abs(x - r) <= 1);
      // The outline is tested before the fill because its inner row and column lie inside the box:
      // (11,21) in the first case must be 15, not 4.
      if (horizontal || vertical) return 15;
      return Inside(x, y, l, t, r, b) ? 4 : 0;
    };
    EXPECT_EQ(Mismatches(s, expected), "") << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // The outer corner pixel lies on neither widened edge.
    if (l > 0 && t > 0) {
      EXPECT_EQ(s.GetPixel(l - 1, t - 1), 0);
    }
  }
}

TEST(SurfaceTest, Bar3DThinOutlineUsesLineStyle) {
  Surface s;
  s.SetColor(9);
  s.SetFillStyle(FillKind::Solid, 2);
  s.SetLineStyle(SolidPattern, 1);
  s.Bar3D(5, 5, 20, 12, 0, false);
  // At thickness 1 the outline is the border of the box itself, which leaves columns 6 to 19 and
  // rows 6 to 11 for the fill colour.
  auto expected = [](int x, int y) {
    if (!Inside(x, y, 5, 5, 20, 12)) return 0;
    return (x == 5 || x == 20 || y == 5 || y == 12) ? 9 : 2;
  };
  EXPECT_EQ(Mismatches(s, expected), "");
}

TEST(SurfaceTest, Bar3DWithDepthDrawsTheReceedingSide) {
  Surface s;
  s.SetColor(15);
  s.SetFillStyle(FillKind::Solid, 1);
  // Depth 8 moves the back of the side 8 to the right and 8 * 3 / 4 = 6 up: the right edge goes
  // from 150 to 158, the bottom from 140 to 134 and the top from 100 to 94.
  s.Bar3D(100, 100, 150, 140, 8, false);
  EXPECT_EQ(s.GetPixel(158, 134), 15);  // back corner of the side, 8 * 3 / 4 higher
  EXPECT_EQ(s.GetPixel(158, 94), 15);   // top of the back edge
  EXPECT_EQ(s.GetPixel(120, 94), 0);    // no top face
  // Drawn over the first box with the last argument true, which adds the top face and so its back
  // edge along row 94.
  s.Bar3D(100, 100, 150, 140, 8, true);
  EXPECT_EQ(s.GetPixel(120, 94), 15);
}

TEST(SurfaceTest, BarFillsOnlyWithFillColourAndEmptyMeansBlack) {
  Surface s;
  PaintGradient(s);
  s.SetColor(15);
  s.SetFillStyle(FillKind::Solid, 6);
  s.Bar(50, 60, 40, 55);           // reversed corners
  s.SetWriteMode(WriteMode::Xor);  // bars always copy
  // The same area is filled again: XOR of 6 over 6 would leave 0, so a remaining 6 shows that the
  // write mode has no effect.
  s.Bar(50, 60, 40, 55);
  s.SetFillStyle(FillKind::Empty, 6);
  // Equal corners fill one pixel. The gradient has 1000 % 16 = 8 there, so the expected 0 is a
  // real change, and the fill colour 6 must not appear.
  s.Bar(100, 100, 100, 100);
  auto expected = [](int x, int y) {
    if (Inside(x, y, 40, 55, 50, 60)) return 6;
    if (x == 100 && y == 100) return 0;
    return (x * 7 + y * 3) % 16;
  };
  EXPECT_EQ(Mismatches(s, expected), "");
}

// The direction from the first point to the second matters here, because the pattern is counted
// from the first.
struct PatternCase {
  const char* name;
  std::uint16_t pattern;
  int x1, y1, x2, y2;
};

// Pixel k from the first end point is drawn when bit 15 - k mod 16 is set.
TEST(SurfaceTest, UserPatternCountsFromTheFirstEndPoint) {
  // "dotted left" and "dotted up" span an odd number of steps, so counting from the wrong end
  // would light exactly the other pixels. The pattern 0x8000 lights one pixel in sixteen: from x =
  // 100 leftwards that is 100, 84, 68, 52, 36 and 20.
  const PatternCase cases[] = {
      {"dotted right", DottedPattern, 10, 30, 60, 30},
      {"dotted left", DottedPattern, 61, 30, 10, 30},
      {"dotted down", DottedPattern, 40, 5, 40, 100},
      {"dotted up", DottedPattern, 40, 100, 40, 5},
      {"nibbles", 0xF0F0, 10, 30, 60, 30},
      {"single", 0x8000, 100, 200, 10, 200},
      {"dotted steep", DottedPattern, 20, 20, 30, 60},
  };
  for (const auto& c : cases) {
    // A solid line between the same points tells where each step lies across the major axis, so
    // this test need not repeat the rounding rule for sloped lines.
    Surface reference;
    reference.SetColor(12);
    reference.Line(c.x1, c.y1, c.x2, c.y2);
    Surface s;
    s.SetColor(12);
    s.SetLineStyle(c.pattern, 1);
    s.Line(c.x1, c.y1, c.x2, c.y2);
    // Walk the solid line from its first end point, along its major axis.
    const bool xMajor = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
    const int length = xMajor ? std::abs(c.x2 - c.x1) : std::abs(c.y2 - c.y1);
    const int step = (xMajor ? c.x2 - c.x1 : c.y2 - c.y1) >= 0 ? 1 : -1;
    int drawn = 0;
    for (int k = 0; k <= length; ++k) {
      const int m = (xMajor ? c.x1 : c.y1) + step * k;
      // Stays -1 if the solid line has no pixel at this step, which the assertion below turns into
      // a failure before the value is used as a coordinate.
      int found = -1;
      for (int n = 0; n < (xMajor ? ScreenHeight : ScreenWidth); ++n) {
        const int x = xMajor ? m : n, y = xMajor ? n : m;
        if (reference.GetPixel(x, y) != 0) found = n;
      }
      ASSERT_GE(found, 0) << c.name << " k=" << k;
      const int x = xMajor ? m : found, y = xMajor ? found : m;
      // With 0xF0F0, steps 0 to 3 are drawn, 4 to 7 are left out and 8 to 11 are drawn again; step
      // 16 starts over at bit 15.
      const bool want = ((c.pattern >> (15 - k % 16)) & 1) != 0;
      EXPECT_EQ(s.GetPixel(x, y), want ? 12 : 0) << c.name << " k=" << k;
      drawn += want;
    }
    int total = 0;
    for (auto p : Snapshot(s)) total += p != 0;
    // Equal totals rule out pixels away from the solid line, which the walk above never looks at.
    EXPECT_EQ(total, drawn) << c.name;
  }
}

TEST(SurfaceTest, DottedGridLineSetsEveryOtherPixelFromTheSecond) {
  Surface s;
  s.SetColor(8);
  s.SetLineStyle(DottedPattern, 1);
  s.Line(10, 30, 629, 30);
  // The phase is fixed as well as the spacing: x = 10 stays black, x = 11 is the first pixel set.
  for (int x = 10; x <= 629; ++x) EXPECT_EQ(s.GetPixel(x, 30), (x - 10) % 2 == 1 ? 8 : 0) << x;
}

struct LineCase {
  int x1, y1, x2, y2;
};

// One pixel per step of the major axis, both end points, no gaps.
TEST(SurfaceTest, LinesAreConnectedAndIncludeBothEnds) {
  // Covers both directions of a line, an exact diagonal, a single point and a line that moves one
  // column in 297 rows.
  const LineCase cases[] = {{0, 0, 4, 2},     {4, 2, 0, 0},    {10, 10, 13, 40},
                            {13, 40, 10, 10}, {100, 5, 20, 9}, {5, 5, 25, 25},
                            {30, 5, 10, 25},  {7, 7, 7, 7},    {200, 3, 201, 300}};
  for (const auto& c : cases) {
    Surface s;
    s.SetColor(3);
    s.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(s.GetPixel(c.x1, c.y1), 3);
    EXPECT_EQ(s.GetPixel(c.x2, c.y2), 3);
    const bool xMajor = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
    int total = 0;
    for (auto p : Snapshot(s)) total += p != 0;
    // The line from (0,0) to (4,2) has 1 + 4 = 5 pixels, and the single point has 1 + 0.
    EXPECT_EQ(total, 1 + std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
    // Along the major axis each line of pixels holds exactly one pixel, and
    // neighbours differ by at most one across.
    int previous = -1;
    const int lo = xMajor ? std::min(c.x1, c.x2) : std::min(c.y1, c.y2);
    const int hi = xMajor ? std::max(c.x1, c.x2) : std::max(c.y1, c.y2);
    for (int m = lo; m <= hi; ++m) {
      int count = 0, at = -1;
      for (int n = 0; n < (xMajor ? ScreenHeight : ScreenWidth); ++n) {
        if (s.GetPixel(xMajor ? m : n, xMajor ? n : m) != 0) {
          ++count;
          at = n;
        }
      }
      ASSERT_EQ(count, 1) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " m=" << m;
      if (previous >= 0) {
        EXPECT_LE(std::abs(at - previous), 1);
      }
      previous = at;
    }
  }
}

TEST(SurfaceTest, ThickStraightLinesAreThreePixelsWide) {
  Surface s;
  s.SetColor(5);
  s.SetLineStyle(SolidPattern, 3);
  s.Line(20, 50, 80, 50);
  s.Line(200, 10, 200, 90);
  auto expected = [](int x, int y) {
    // The width goes to both sides of the line, rows 49 to 51, while the ends stay at columns 20
    // and 80.
    if (Inside(x, y, 20, 49, 80, 51)) return 5;
    if (Inside(x, y, 199, 10, 201, 90)) return 5;
    return 0;
  };
  EXPECT_EQ(Mismatches(s, expected), "");
}

TEST(SurfaceTest, XorLineDrawnTwiceLeavesTheScreenUnchanged) {
  Surface s;
  PaintGradient(s);
  const auto before = Snapshot(s);
  s.SetWriteMode(WriteMode::Xor);
  s.SetColor(10);
  const LineCase lines[] = {
      {90, 19, 90, 254}, {0, 100, 639, 100}, {3, 4, 300, 200}, {-50, 10, 700, 340}};
  for (int thickness : {1, 3}) {
    for (std::uint16_t pattern : {SolidPattern, DottedPattern}) {
      s.SetLineStyle(pattern, thickness);
      for (const auto& l : lines) {
        s.Line(l.x1, l.y1, l.x2, l.y2);
        // Without this check, a line that draws nothing would pass the restore check below.
        EXPECT_NE(Snapshot(s), before);
        s.Line(l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(Snapshot(s), before) << thickness << " " << pattern << " " << l.x1;
      }
    }
  }
  // One XOR pass flips exactly the colour bits.
  s.SetLineStyle(SolidPattern, 1);
  // Drawing twice restores a pixel even if one pass touches it several times, so a single pass is
  // checked too. At (90,40) the gradient is 750 % 16 = 14, and 14 ^ 10 gives 4.
  s.Line(90, 19, 90, 254);
  EXPECT_EQ(s.GetPixel(90, 40), ((90 * 7 + 40 * 3) % 16) ^ 10);
  EXPECT_EQ(s.GetPixel(91, 40), (91 * 7 + 40 * 3) % 16);
}

TEST(SurfaceTest, TextIsTransparentAndDrawsOnlyGlyphPixels) {
  Surface s;
  s.SetFillStyle(FillKind::Solid, 2);
  s.Bar(0, 0, 639, 349);
  s.SetColor(14);
  s.SetWriteMode(WriteMode::Xor);  // text always copies
  // Five characters of 8 pixels, so the text covers columns 100 to 139. XOR would turn 14 over 2
  // into 12, which the comparison would show.
  const std::string text = "A\xDB\x18 g";
  s.OutTextXY(100, 50, text);
  const auto& glyphs = Cp437Glyphs();
  auto expected = [&](int x, int y) {
    if (y < 50 || y >= 58 || x < 100 || x >= 100 + 8 * static_cast<int>(text.size())) return 2;
    // The cast is needed where char is signed: 0xDB would otherwise be a negative index.
    const auto& g = glyphs[static_cast<unsigned char>(text[(x - 100) / 8])];
    // The highest bit of a glyph row is its leftmost pixel. Clear bits must leave the background
    // colour 2.
    return (g[y - 50] & (0x80 >> ((x - 100) % 8))) != 0 ? 14 : 2;
  };
  EXPECT_EQ(Mismatches(s, expected), "");
  // The solid block covers its whole cell.
  for (int y = 50; y < 58; ++y) {
    for (int x = 108; x < 116; ++x) EXPECT_EQ(s.GetPixel(x, y), 14);
  }
}

struct RectCase {
  const char* name;
  int x1, y1, x2, y2;
};

TEST(SurfaceTest, GetImagePutImageRestoresExactly) {
  const RectCase cases[] = {
      {"inside", 100, 100, 300, 200},
      {"reversed", 300, 200, 100, 100},
      {"whole screen", 0, 0, 639, 349},
      {"right bottom edge", 500, 300, 639, 349},
      {"past right bottom", 600, 320, 700, 400},
      {"past left top", -20, -10, 30, 40},
      {"single pixel", 639, 349, 639, 349},
  };
  for (const auto& c : cases) {
    Surface s;
    PaintGradient(s);
    const auto before = Snapshot(s);
    const Image image = s.GetImage(c.x1, c.y1, c.x2, c.y2);
    // Painting over the rectangle makes sure that the later match comes from PutImage and not from
    // untouched pixels.
    s.SetFillStyle(FillKind::Solid, 9);
    s.Bar(c.x1, c.y1, c.x2, c.y2);
    // The image goes back to the smaller corner as requested, even when that is off the screen.
    // For (-20,-10) its pixels must therefore line up with the requested rectangle, not with its
    // first visible pixel.
    s.PutImage(std::min(c.x1, c.x2), std::min(c.y1, c.y2), image);
    EXPECT_EQ(Snapshot(s), before) << c.name;
  }
}

TEST(SurfaceTest, GetImageHoldsTheRectangleRowByRow) {
  Surface s;
  PaintGradient(s);
  // Both corners count: 17 - 10 + 1 = 8 columns and 22 - 20 + 1 = 3 rows. The last index, 23, is
  // row 2 * 8 + column 7.
  const Image image = s.GetImage(10, 20, 17, 22);
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 3);
  ASSERT_EQ(image.pixels.size(), 24u);
  EXPECT_EQ(image.pixels[0], s.GetPixel(10, 20));
  EXPECT_EQ(image.pixels[23], s.GetPixel(17, 22));
  // Put elsewhere, it shows the same pixels there.
  Surface t;
  t.PutImage(400, 300, image);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(t.GetPixel(400 + x, 300 + y), s.GetPixel(10 + x, 20 + y));
  }
}

TEST(SurfaceTest, PutImageIgnoresBrokenImages) {
  Surface s;
  PaintGradient(s);
  const auto before = Snapshot(s);
  Image broken;
  broken.width = 100;
  broken.height = 100;
  // The size claims 10000 pixels but only 10 are present, so drawing it would read past the end of
  // the vector.
  broken.pixels.assign(10, 5);
  s.PutImage(0, 0, broken);
  s.PutImage(10, 10, Image{});
  EXPECT_EQ(Snapshot(s), before);
}

struct SizeCase {
  int x1, y1, x2, y2;
  std::size_t bytes;
};

TEST(SurfaceTest, ImageSizeCountsFourPlanesOfWholeBytes) {
  // Each row takes whole bytes in each of four planes, plus 6 for the image. Columns 0 to 7 fit
  // one byte and 0 to 8 need two; 100 to 260 is 161 pixels, hence 21 bytes.
  const SizeCase cases[] = {
      {0, 0, 0, 0, 6 + 4},
      {0, 0, 7, 0, 6 + 4},
      {0, 0, 8, 0, 6 + 8},
      {8, 3, 0, 0, 6 + 8 * 4},
      {0, 0, 639, 349, 6 + 80 * 4 * 350},
      {100, 100, 260, 158, 6 + 21 * 4 * 59},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Surface::ImageSize(c.x1, c.y1, c.x2, c.y2), c.bytes) << c.x1 << "," << c.x2;
  }
  // Absurd rectangles give a huge figure that no heap can hold, not an overflow.
  EXPECT_GT(Surface::ImageSize(INT_MIN, INT_MIN, INT_MAX, INT_MAX), std::size_t{1} << 40);
}

// Partly visible operations draw the visible part; invisible ones draw
// nothing; no arguments make them touch memory outside the screen.
TEST(SurfaceTest, DrawingIsClippedToTheScreen) {
  Surface s;
  s.SetColor(7);
  s.SetFillStyle(FillKind::Solid, 7);
  s.Line(-100, 10, 100, 10);
  s.Bar(-10, -10, 5, 5);
  s.Bar(630, 340, 900, 900);
  auto expected = [](int x, int y) {
    if (y == 10 && x <= 100) return 7;
    if (Inside(x, y, 0, 0, 5, 5) || Inside(x, y, 630, 340, 639, 349)) return 7;
    return 0;
  };
  EXPECT_EQ(Mismatches(s, expected), "");

  // A separate surface that must stay black throughout, so one visible pixel from any call below
  // fails the check.
  Surface off;
  off.SetColor(15);
  off.SetFillStyle(FillKind::Solid, 15);
  for (int thickness : {1, 3}) {
    off.SetLineStyle(SolidPattern, thickness);
    // Two pixels off, so that the widened lines stay off the screen too.
    off.Line(-5, -5, -100, 300);
    off.Line(642, 0, 700, 349);
    off.Line(0, -2, 639, -2);
    off.Line(0, 351, 639, 351);
    off.Line(-2, 0, -2, 349);
  }
  // Back to thin lines, because a 3-pixel edge at column 640 would reach the visible column 639.
  off.SetLineStyle(SolidPattern, 1);
  off.Bar(-10, -10, -1, 349);
  off.Bar(INT_MIN, INT_MIN, INT_MIN + 5, INT_MAX);
  off.Bar3D(640, 0, INT_MAX, 349, 0, false);
  // A glyph cell is 8 pixels wide, so from -8 it ends at column -1, just off the screen.
  off.OutTextXY(-8, 100, "A");
  off.OutTextXY(640, 100, "A");
  off.OutTextXY(100, -8, "A");
  off.OutTextXY(100, 350, "A");
  off.OutTextXY(INT_MAX, INT_MAX, "AAAA");
  off.OutTextXY(INT_MIN, 10, "AAAA");
  off.PutPixel(-1, 0, 15);
  off.PutPixel(640, 349, 15);
  off.PutImage(640, 0, off.GetImage(0, 0, 10, 10));
  off.PutImage(INT_MIN, INT_MIN, off.GetImage(0, 0, 10, 10));
  off.PutImage(INT_MAX, INT_MAX, off.GetImage(0, 0, 10, 10));
  EXPECT_EQ(Mismatches(off, [](int, int) { return 0; }), "");
  EXPECT_EQ(off.GetPixel(-1, 0), 0);
  EXPECT_EQ(off.GetPixel(0, INT_MAX), 0);
  // Whatever size such a request is cut to, the pixel count must agree with the image's own width
  // and height. The cast keeps the product out of int.
  EXPECT_EQ(off.GetImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX).pixels.size(),
            static_cast<std::size_t>(off.GetImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX).width) *
                off.GetImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX).height);
}

TEST(SurfaceTest, ClippedTextShowsTheVisiblePartOfItsGlyphs) {
  Surface s;
  s.SetColor(11);
  // The two solid cells span columns -4 to 11 and rows 346 to 353, of which columns 0 to 11 and
  // rows 346 to 349 are visible.
  s.OutTextXY(-4, 346, "\xDB\xDB");
  auto expected = [](int x, int y) { return (x < 12 && y >= 346) ? 11 : 0; };
  EXPECT_EQ(Mismatches(s, expected), "");
}

TEST(SurfaceTest, HugeCoordinatesKeepTheLineExact) {
  Surface s;
  s.SetColor(1);
  // Each coordinate difference is 4294967294, beyond the range of int, and the screen is reached
  // only after about two thousand million steps, so any drift in the clipping would show.
  s.Line(INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX);  // slope exactly 1
  EXPECT_EQ(Mismatches(s, [](int x, int y) { return x == y ? 1 : 0; }), "");
}

TEST(SurfaceTest, LineToAndLineRelMoveTheCurrentPosition) {
  Surface s;
  s.SetColor(13);
  s.MoveTo(10, 10);
  s.LineTo(20, 10);
  EXPECT_EQ(s.GetX(), 20);
  EXPECT_EQ(s.GetY(), 10);
  s.LineRel(0, 5);
  EXPECT_EQ(s.GetX(), 20);
  EXPECT_EQ(s.GetY(), 15);
  s.MoveRel(-15, 10);  // moves without drawing
  EXPECT_EQ(s.GetX(), 5);
  EXPECT_EQ(s.GetY(), 25);
  // Starts at (5,25), where MoveRel left the position; the way there from (20,15) must stay
  // undrawn.
  s.LineRel(3, 0);
  auto expected = [](int x, int y) {
    if (y == 10 && x >= 10 && x <= 20) return 13;
    if (x == 20 && y >= 10 && y <= 15) return 13;
    if (y == 25 && x >= 5 && x <= 8) return 13;
    return 0;
  };
  EXPECT_EQ(Mismatches(s, expected), "");
  s.MoveTo(INT_MAX - 1, 0);
  s.MoveRel(10, 0);  // saturates instead of wrapping
  EXPECT_EQ(s.GetX(), INT_MAX);
  // Clearing also returns the current position to the origin.
  s.ClearDevice();
  EXPECT_EQ(s.GetX(), 0);
  EXPECT_EQ(s.GetY(), 0);
}

TEST(SurfaceTest, PaletteRegistersHoldEgaValues) {
  Surface s;
  s.SetPalette(3, 7);
  s.SetPalette(8, 0);
  s.SetPalette(15, 0xFF);  // only six bits exist
  s.SetPalette(16, 5);     // no such register
  s.SetPalette(-1, 5);
  EXPECT_EQ(s.GetPalette(3), 7);
  EXPECT_EQ(s.GetPalette(8), 0);
  EXPECT_EQ(s.GetPalette(15), 63);
  EXPECT_EQ(s.GetPalette(16), 0);
  EXPECT_EQ(s.GetPalette(7), 7);
  std::array<std::uint8_t, 16> all{};
  all[1] = 9;
  // Replaces all sixteen registers, so register 3 loses the 7 set above.
  s.SetAllPalette(all);
  EXPECT_EQ(s.GetPalette(1), 9);
  EXPECT_EQ(s.GetPalette(3), 0);
}

TEST(SurfaceTest, EgaColourMixesPrimaryAndSecondaryBits) {
  // Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55. Value 20 is bits 2 and 4:
  // red 0xAA and green 0x55, so 0xAA5500.
  const std::pair<std::uint8_t, std::uint32_t> cases[] = {
      {0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},  {7, 0xAAAAAA},
      {20, 0xAA5500}, {56, 0x555555}, {57, 0x5555FF}, {62, 0xFFFF55}, {63, 0xFFFFFF},
  };
  for (const auto& [value, rgb] : cases) EXPECT_EQ(EgaColour(value), rgb) << int{value};
}

}  // namespace
}  // namespace tamrix
