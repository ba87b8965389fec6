// Helpers of the display tests: compare a screen rectangle with a text
// rendered on a scratch surface, count colours, and build stores.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/context.h"
#include "platform/surface.h"

namespace tamrix::testing {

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

// Adds an event of `port` (created when new) at its place in time order.
inline void Append(Store& store, std::string_view port, std::int32_t time, std::uint8_t value,
                   std::string_view remark = "\x18") {
  store.AddPort(port);
  store.InsertEvent(port, time, value, remark);
}

}  // namespace tamrix::testing
