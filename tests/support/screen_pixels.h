// The screen in tests, as pixels or on the surface itself: regions of it,
// texts as they show on a background, colours found, the fields of the
// status panel and the cursor line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversions.h"
#include "platform/surface.h"

namespace tamrix::testing {

using Pixels = std::vector<std::uint8_t>;

inline Pixels ScreenPixels(const Surface& screen) {
  return Pixels(screen.Pixels(), screen.Pixels() + ScreenWidth * ScreenHeight);
}

// Fills the screen with a pattern of all 16 colours, so that a restore that
// is off by one pixel or one colour shows.
inline void PaintPattern(Surface& screen) {
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) screen.PutPixel(x, y, (x * 7 + y * 13 + x / 5) % 16);
  }
}

inline Pixels Region(const Pixels& screen, int x1, int y1, int x2, int y2) {
  Pixels out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x)
      out.push_back(screen[static_cast<std::size_t>(y * ScreenWidth + x)]);
  }
  return out;
}

// The rectangle as it looks filled with `background` and `text` written at
// (tx, ty) in `foreground`.
inline Pixels TextOn(int x1, int y1, int x2, int y2, int tx, int ty, std::string_view text,
                     int foreground, int background) {
  Surface s;
  s.SetFillStyle(FillKind::Solid, background);
  s.Bar(x1, y1, x2, y2);
  s.SetColor(foreground);
  s.OutTextXY(tx, ty, text);
  return Region(ScreenPixels(s), x1, y1, x2, y2);
}

inline int CountColour(const Pixels& screen, int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (std::uint8_t p : Region(screen, x1, y1, x2, y2)) n += p == colour;
  return n;
}

// True when the two screens differ only inside the rectangle.
inline bool SameOutside(const Pixels& a, const Pixels& b, int x1, int y1, int x2, int y2) {
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
      const auto i = static_cast<std::size_t>(y * ScreenWidth + x);
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

// The value field as written: blanked rectangle, text at its place.
inline Pixels FieldShowing(int x1, int y1, int x2, int y2, int tx, int ty, std::string_view text,
                           int colour) {
  return TextOn(x1, y1, x2, y2, tx, ty, text, colour, 0);
}

inline std::string TimeText(std::int32_t time) {
  std::string text = std::to_string(time);
  GroupDigits(text);
  return text + " us";
}

inline Pixels AbsShowing(std::int32_t time) {
  return FieldShowing(40, 287, 152, 295, 40, 288, TimeText(time), 14);
}
inline Pixels AbsField(const Pixels& s) { return Region(s, 40, 287, 152, 295); }
inline Pixels RelShowing(std::int32_t time) {
  return FieldShowing(40, 299, 152, 307, 40, 300, TimeText(time), 11);
}
inline Pixels RelField(const Pixels& s) { return Region(s, 40, 299, 152, 307); }
inline Pixels PageShowing(std::int32_t page) {
  return FieldShowing(496, 275, 576, 283, 496, 276, std::to_string(page), 10);
}
inline Pixels PageField(const Pixels& s) { return Region(s, 496, 275, 576, 283); }
inline Pixels PositionShowing(int step) {
  return FieldShowing(88, 311, 112, 319, 88, 312, std::to_string(step), 15);
}
inline Pixels PositionField(const Pixels& s) { return Region(s, 88, 311, 112, 319); }
inline Pixels ClockShowing(std::string_view text) {
  return FieldShowing(264, 276, 360, 283, 264, 276, text, 12);
}
inline Pixels ClockField(const Pixels& s) { return Region(s, 264, 276, 360, 283); }
inline Pixels MemoryShowing(std::string_view text) {
  return FieldShowing(496, 288, 632, 295, 496, 288, text, 10);
}
inline Pixels MemoryField(const Pixels& s) { return Region(s, 496, 288, 632, 295); }
inline Pixels MessageShowing(std::string_view text, int colour = 11) {
  return FieldShowing(72, 263, 632, 271, 80, 264, text, colour);
}
inline Pixels MessageField(const Pixels& s) { return Region(s, 72, 263, 632, 271); }

// The cursor line (XOR colour 10 over the diagram fill, or over the left
// margin line at step 0) stands at this step: y = 32 lies between the first
// two traces.
inline bool CursorLineAt(const Pixels& s, int step) {
  const int x = 90 + 2 * step;
  const int under = step == 0 ? 14 : 1;
  return s[static_cast<std::size_t>(32 * ScreenWidth + x)] == (under ^ 10) &&
         s[static_cast<std::size_t>(32 * ScreenWidth + x + 1)] == 1;
}

// True when the rectangle x..right, y..y+7 of the screen shows exactly `text`
// drawn at (x, y) in `colour` over `background`.
inline bool ShowsText(const Surface& screen, int x, int y, int right, std::string_view text,
                      int colour, int background) {
  Surface scratch;
  scratch.SetFillStyle(FillKind::Solid, background);
  scratch.Bar(x, y, right, y + 7);
  scratch.SetColor(colour);
  scratch.OutTextXY(x, y, text);
  for (int py = y; py <= y + 7; ++py) {
    for (int px = x; px <= right; ++px) {
      if (screen.GetPixel(px, py) != scratch.GetPixel(px, py)) return false;
    }
  }
  return true;
}

// The colours found in a rectangle (inclusive corners).
inline std::set<int> ColoursIn(const Surface& screen, int x1, int y1, int x2, int y2) {
  std::set<int> colours;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) colours.insert(screen.GetPixel(x, y));
  }
  return colours;
}

inline int CountColour(const Surface& screen, int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += screen.GetPixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

}  // namespace tamrix::testing
