/*
 * Draws into one array of palette indices, a byte per pixel, row after row. The setters store
 * colour, fill, line style and write mode, and the drawing calls read that state, so a setter acts
 * on what is drawn after it. Lines go through RasteriseLine with a Pen built from the current
 * state; bars, text and images clip their rectangle first and then write rows directly.
 * Coordinates may lie off the screen, and sums and differences that could leave the range of int
 * are taken in long long or saturated. The palette is stored apart, so changing it leaves the
 * pixels alone.
 */
#include "platform/surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"

namespace tamrix {
namespace {

constexpr std::size_t PixelCount = static_cast<std::size_t>(ScreenWidth) * ScreenHeight;

// Saved images larger than this many times the screen in either direction
// are refused (empty image): what lies that far off-screen is never seen.
constexpr long long ImageReach = 2;

// RasteriseLine needs more than 64 bits: kFirst can reach 2^31 and minor nearly 2^32, so 2 *
// kFirst * minor can come close to 2^64.
__extension__ using Wide = __int128;

int Clamp(long long v, int lo, int hi) {
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Signed overflow is undefined, so a position moved too far stops at INT_MIN or INT_MAX instead.
int SaturatedAdd(int a, int b) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

bool OnScreen(long long x, long long y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

struct Pen {
  std::uint8_t* pixels;
  std::uint8_t colour;
  bool xorMode;
  std::uint16_t pattern;
  bool thick;
};

// Clips pixel by pixel, which the neighbours of a thick line need at the screen's edge. In XOR
// mode, plotting the same pixel twice restores it.
inline void PlotPen(const Pen& pen, long long x, long long y) {
  if (!OnScreen(x, y)) return;
  std::uint8_t& p =
      pen.pixels[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)];
  p = pen.xorMode ? static_cast<std::uint8_t>(p ^ pen.colour) : pen.colour;
}

// Bit 15 belongs to step 0 and the pattern repeats every 16 steps: DottedPattern, 0x5555, skips
// step 0 and draws step 1. As k counts from the line's first end point, clipping does not shift
// the dots.
inline bool PatternBit(std::uint16_t pattern, long long k) {
  return ((pattern >> (15 - (k & 15))) & 1u) != 0;
}

// Solid copy-mode horizontal run, clipped.
void FillRun(std::uint8_t* pixels, long long y, long long xa, long long xb, std::uint8_t colour) {
  if (y < 0 || y >= ScreenHeight) return;
  const long long lo = std::max<long long>(xa, 0);
  const long long hi = std::min<long long>(xb, ScreenWidth - 1);
  if (lo > hi) return;
  std::memset(pixels + y * ScreenWidth + lo, colour, static_cast<std::size_t>(hi - lo + 1));
}

// A line from (x1, y1) to (x2, y2), both ends included. Step k runs along the
// major axis from the first end point; the minor coordinate is k * minor /
// major rounded half up. Only the steps that can fall on the screen are
// visited, so any coordinates are cheap. A thick line adds the neighbours
// across the major axis at every step.
void RasteriseLine(const Pen& pen, long long x1, long long y1, long long x2, long long y2) {
  const long long adx = std::llabs(x2 - x1);
  const long long ady = std::llabs(y2 - y1);
  const long long sx = x2 >= x1 ? 1 : -1;
  const long long sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = adx >= ady;
  const long long major = xMajor ? adx : ady;
  const long long minor = xMajor ? ady : adx;
  const long long majorStart = xMajor ? x1 : y1;
  const long long minorStart = xMajor ? y1 : x1;
  const long long majorStep = xMajor ? sx : sy;
  const long long minorStep = xMajor ? sy : sx;
  const long long majorLimit = xMajor ? ScreenWidth : ScreenHeight;
  const bool solid = pen.pattern == SolidPattern;

  // Steps whose major coordinate lies on the screen.
  long long kFirst = 0;
  long long kLast = 0;
  // Solves 0 <= majorStart + majorStep * k < majorLimit for k. From x = -10 to 20 this gives 10 to
  // 649, and the cut to major = 30 below leaves steps 10 to 30. Leftwards from x = 700 the first
  // step is 61, at x = 639.
  if (majorStep > 0) {
    kFirst = -majorStart;
    kLast = majorLimit - 1 - majorStart;
  } else {
    kFirst = majorStart - (majorLimit - 1);
    kLast = majorStart;
  }
  kFirst = std::max<long long>(kFirst, 0);
  kLast = std::min(kLast, major);
  if (kFirst > kLast) return;

  // Straight solid copy lines are filled as runs.
  if (minor == 0 && solid && !pen.xorMode) {
    const long long a = majorStart + majorStep * kFirst;
    const long long b = majorStart + majorStep * kLast;
    const long long lo = std::min(a, b);
    const long long hi = std::max(a, b);
    for (long long off = pen.thick ? -1 : 0; off <= (pen.thick ? 1 : 0); ++off) {
      const long long across = minorStart + off;
      if (xMajor) {
        FillRun(pen.pixels, across, lo, hi, pen.colour);
      } else if (across >= 0 && across < ScreenWidth) {
        for (long long y = std::max<long long>(lo, 0);
             y <= std::min<long long>(hi, ScreenHeight - 1); ++y) {
          pen.pixels[y * ScreenWidth + across] = pen.colour;
        }
      }
    }
    return;
  }

  // Minor offset at kFirst, then kept exactly by an error term:
  // offset = floor((2 k minor + major) / (2 major)).
  const long long twoMajor = 2 * std::max<long long>(major, 1);
  // Adding major before the division rounds halves up. From (0, 0) to (4, 2) the offset starts at
  // 0 with rem 4, and y goes 0, 1, 1, 2, 2. The rounding goes away from the first end point, so
  // the same line drawn from its other end can hit different pixels; to erase an XOR line, repeat
  // it from the same end.
  const Wide num = static_cast<Wide>(2) * kFirst * minor + major;
  long long offset = static_cast<long long>(num / twoMajor);
  long long rem = static_cast<long long>(num % twoMajor);
  for (long long k = kFirst; k <= kLast; ++k) {
    if (solid || PatternBit(pen.pattern, k)) {
      const long long m = majorStart + majorStep * k;
      const long long n = minorStart + minorStep * offset;
      const long long x = xMajor ? m : n;
      const long long y = xMajor ? n : m;
      PlotPen(pen, x, y);
      if (pen.thick) {
        if (xMajor) {
          PlotPen(pen, x, y - 1);
          PlotPen(pen, x, y + 1);
        } else {
          PlotPen(pen, x - 1, y);
          PlotPen(pen, x + 1, y);
        }
      }
    }
    rem += 2 * minor;
    // minor is at most major, so a step adds at most twoMajor to rem and one subtraction brings it
    // back into range.
    if (rem >= twoMajor) {
      rem -= twoMajor;
      ++offset;
    }
  }
}

}  // namespace

Surface::Surface() : pixels_(PixelCount, 0) {}

void Surface::ClearDevice() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  x_ = 0;
  y_ = 0;
}

std::uint8_t Surface::GetPalette(int index) const {
  if (index < 0 || index >= 16) return 0;
  return palette_[static_cast<std::size_t>(index)];
}

void Surface::SetPalette(int index, std::uint8_t egaValue) {
  if (index < 0 || index >= 16) return;
  // EgaColour reads bits 0 to 5, so only those are kept.
  palette_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(egaValue & 63);
}

void Surface::SetColor(int colour) { colour_ = colour & 15; }

void Surface::SetFillStyle(FillKind kind, int colour) {
  fillKind_ = kind;
  fillColour_ = colour & 15;
}

void Surface::SetLineStyle(std::uint16_t pattern, int thickness) {
  pattern_ = pattern;
  // Line compares with 3, so 2 counts as thin and anything above 3 as thick.
  thickness_ = thickness >= 3 ? 3 : 1;
}

void Surface::SetWriteMode(WriteMode mode) { writeMode_ = mode; }

// The corners may come in any order. The write mode plays no part, and FillKind::Empty paints
// colour 0 rather than leaving the area as it was.
void Surface::Bar(int x1, int y1, int x2, int y2) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), ScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), ScreenHeight - 1);
  if (left > right || top > bottom) return;
  const auto colour = static_cast<std::uint8_t>(fillKind_ == FillKind::Empty ? 0 : fillColour_);
  for (int y = top; y <= bottom; ++y) {
    std::memset(pixels_.data() + y * ScreenWidth + left, colour,
                static_cast<std::size_t>(right - left + 1));
  }
}

void Surface::Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int upper = std::min(y1, y2);
  const int lower = std::max(y1, y2);
  Bar(left, upper, right, lower);
  Line(left, upper, right, upper);
  Line(right, upper, right, lower);
  Line(right, lower, left, lower);
  Line(left, lower, left, upper);
  if (depth <= 0) return;
  // The receding side (and optionally the top) of a box seen from the right.
  const int dx = depth;
  // The back edge rises by three quarters of the depth: a depth of 40 shifts it 40 to the right
  // and 30 up.
  const int dy = Clamp(static_cast<long long>(depth) * 3 / 4, 0, INT_MAX);
  const int backRight = SaturatedAdd(right, dx);
  const int backLower = SaturatedAdd(lower, -dy);
  const int backUpper = SaturatedAdd(upper, -dy);
  Line(right, lower, backRight, backLower);
  Line(backRight, backLower, backRight, backUpper);
  if (top) {
    Line(right, upper, backRight, backUpper);
    Line(left, upper, SaturatedAdd(left, dx), backUpper);
    Line(SaturatedAdd(left, dx), backUpper, backRight, backUpper);
  }
}

// Takes the mode as an argument, so PutPixel overwrites even while the surface is set to XOR for
// lines.
void Surface::Plot(int x, int y, int colour, WriteMode mode) {
  if (!OnScreen(x, y)) return;
  std::uint8_t& p =
      pixels_[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)];
  const auto c = static_cast<std::uint8_t>(colour & 15);
  p = mode == WriteMode::Xor ? static_cast<std::uint8_t>(p ^ c) : c;
}

void Surface::ThinLine(int x1, int y1, int x2, int y2) {
  const Pen pen{pixels_.data(), static_cast<std::uint8_t>(colour_), writeMode_ == WriteMode::Xor,
                pattern_, false};
  RasteriseLine(pen, x1, y1, x2, y2);
}

void Surface::Line(int x1, int y1, int x2, int y2) {
  if (thickness_ != 3) {
    ThinLine(x1, y1, x2, y2);
    return;
  }
  const Pen pen{pixels_.data(), static_cast<std::uint8_t>(colour_), writeMode_ == WriteMode::Xor,
                pattern_, true};
  RasteriseLine(pen, x1, y1, x2, y2);
}

void Surface::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void Surface::MoveRel(int dx, int dy) { MoveTo(SaturatedAdd(x_, dx), SaturatedAdd(y_, dy)); }

// The position moves to the end point even when it is off the screen, so a following LineTo keeps
// the true slope.
void Surface::LineTo(int x, int y) {
  Line(x_, y_, x, y);
  MoveTo(x, y);
}

void Surface::LineRel(int dx, int dy) { LineTo(SaturatedAdd(x_, dx), SaturatedAdd(y_, dy)); }

void Surface::OutTextXY(int x, int y, std::string_view text) {
  // Text wholly outside ends here, before -y is formed, which would overflow for INT_MIN. With y =
  // -3 the rows 3 to 7 of each glyph remain.
  if (y <= -8 || y >= ScreenHeight || x >= ScreenWidth) return;
  const auto& glyphs = Cp437Glyphs();
  const auto colour = static_cast<std::uint8_t>(colour_);
  const int rowFirst = std::max(0, -y);
  const int rowLast = std::min(7, ScreenHeight - 1 - y);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long long cx = static_cast<long long>(x) + 8 * static_cast<long long>(i);
    // Characters run to the right, so once one starts past the edge the rest do too; those left of
    // the screen are merely skipped.
    if (cx >= ScreenWidth) break;
    if (cx <= -8) continue;
    // Without the cast, bytes from 128 up would give a wrong index where char is signed.
    const Glyph& glyph = glyphs[static_cast<unsigned char>(text[i])];
    for (int row = rowFirst; row <= rowLast; ++row) {
      const unsigned bits = glyph[static_cast<std::size_t>(row)];
      if (bits == 0) continue;
      std::uint8_t* line = pixels_.data() + (y + row) * ScreenWidth;
      for (int col = 0; col < 8; ++col) {
        const long long px = cx + col;
        if ((bits & (0x80u >> col)) != 0 && px >= 0 && px < ScreenWidth) line[px] = colour;
      }
    }
  }
}

// Rows are rounded up to whole groups of 8 pixels at 4 bytes each, plus 6 bytes: a 10 x 5
// rectangle takes 6 + 2 * 4 * 5 = 46. An Image itself holds one byte per pixel, so this is not its
// size in memory.
std::size_t Surface::ImageSize(int x1, int y1, int x2, int y2) {
  const unsigned long long w =
      static_cast<unsigned long long>(std::llabs(static_cast<long long>(x2) - x1)) + 1;
  const unsigned long long h =
      static_cast<unsigned long long>(std::llabs(static_cast<long long>(y2) - y1)) + 1;
  return static_cast<std::size_t>(6 + (w + 7) / 8 * 4 * h);
}

Image Surface::GetImage(int x1, int y1, int x2, int y2) const {
  const long long left = std::min(x1, x2);
  const long long upper = std::min(y1, y2);
  // Pixels right of or below the screen are never put back, so they are not kept.
  const long long right = std::min<long long>(std::max(x1, x2), ScreenWidth - 1);
  const long long lower = std::min<long long>(std::max(y1, y2), ScreenHeight - 1);
  Image image;
  if (left > right || upper > lower) return image;
  const long long w = right - left + 1;
  const long long h = lower - upper + 1;
  // Tested before the pixels are allocated, since a far negative corner could ask for a huge
  // buffer. From x = -700 to 639 the width is 1340, over the limit of 1280, and the image stays
  // empty.
  if (w > ImageReach * ScreenWidth || h > ImageReach * ScreenHeight) return image;
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  // Off-screen pixels left of or above the screen read as 0.
  image.pixels.assign(static_cast<std::size_t>(w * h), 0);
  const long long srcLeft = std::max<long long>(left, 0);
  for (long long y = std::max<long long>(upper, 0); y <= lower; ++y) {
    // A rectangle wholly left of the screen keeps its size and its zeros.
    if (srcLeft > right) break;
    std::memcpy(image.pixels.data() + (y - upper) * w + (srcLeft - left),
                pixels_.data() + y * ScreenWidth + srcLeft,
                static_cast<std::size_t>(right - srcLeft + 1));
  }
  return image;
}

void Surface::PutImage(int x, int y, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return;
  const long long w = image.width;
  const long long h = image.height;
  // An image whose buffer is shorter than its stated size is ignored, as the loop below would read
  // past its end.
  if (image.pixels.size() < static_cast<std::size_t>(w * h)) return;
  const long long left = std::max<long long>(x, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + w - 1, ScreenWidth - 1);
  const long long top = std::max<long long>(y, 0);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + h - 1, ScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (long long row = top; row <= bottom; ++row) {
    // Skips what is cut off at the left and top: with x = -3 each row starts at the image's column
    // 3.
    const std::uint8_t* src = image.pixels.data() + (row - y) * w + (left - x);
    std::uint8_t* dst = pixels_.data() + row * ScreenWidth + left;
    // The fields of Image are public, so the mask keeps the surface's indices within 0 to 15.
    for (long long i = 0; i <= right - left; ++i) dst[i] = static_cast<std::uint8_t>(src[i] & 15);
  }
}

int Surface::GetPixel(int x, int y) const {
  if (!OnScreen(x, y)) return 0;
  return pixels_[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)];
}

void Surface::PutPixel(int x, int y, int colour) { Plot(x, y, colour, WriteMode::Copy); }

// Bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add 0x55 in the same order. The
// value 20 sets bits 2 and 4, which gives 0xAA5500.
std::uint32_t EgaColour(std::uint8_t value) {
  auto bit = [value](int n) -> std::uint32_t { return (value >> n) & 1u; };
  const std::uint32_t red = 0xAA * bit(2) + 0x55 * bit(5);
  const std::uint32_t green = 0xAA * bit(1) + 0x55 * bit(4);
  const std::uint32_t blue = 0xAA * bit(0) + 0x55 * bit(3);
  return red << 16 | green << 8 | blue;
}

}  // namespace tamrix
