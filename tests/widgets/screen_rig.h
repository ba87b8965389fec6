// A program context whose keyboard keeps a copy of the screen at every
// waiting read, so that tests see what a dialog showed while it waited.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/surface.h"
#include "support/test_context.h"

namespace tamrix::testing {

using Pixels = std::vector<std::uint8_t>;

inline Pixels ScreenPixels(const Surface& screen) {
  return Pixels(screen.Pixels(), screen.Pixels() + ScreenWidth * ScreenHeight);
}

class SnapshotKeyboard : public Keyboard {
 public:
  SnapshotKeyboard(std::string_view keys, const Surface& screen)
      : inner(ScriptOrThrow(keys)), screen_(screen) {}
  int ReadKey() override {
    shots.push_back(ScreenPixels(screen_));
    return inner.ReadKey();
  }
  int ReadNext() override { return inner.ReadNext(); }
  int PollKey() override { return inner.PollKey(); }

  ScriptKeyboard inner;
  std::vector<Pixels> shots;  // the screen at each waiting read

 private:
  const Surface& screen_;
};

struct ScreenRig {
  explicit ScreenRig(std::string_view keys = "", std::uint64_t heapSize = DefaultHeapSize)
      : keyboard(keys, screen),
        files(MakeHostFileSystem()),
        heap(heapSize),
        ctx(Platform{screen, keyboard, display, *files, heap}) {}

  Surface screen;
  SnapshotKeyboard keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
};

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

}  // namespace tamrix::testing
