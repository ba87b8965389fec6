// What the pop-up menu and the line input share: the saved screen area
// under a dialog box, its frame, and the reading of a dialog key.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/surface.h"

namespace tamrix {

// Saves the rectangle (x1, y1) - (x2, y2) when the heap can hold its image
// and keeps the heap bytes taken while it lives; puts the image back and
// gives the bytes back on Restore (or on destruction).
class SaveUnder {
 public:
  SaveUnder(Context& ctx, int x1, int y1, int x2, int y2);
  ~SaveUnder();
  SaveUnder(const SaveUnder&) = delete;
  SaveUnder& operator=(const SaveUnder&) = delete;

  // False when the heap was too short: nothing was saved, nothing may be drawn.
  bool Saved() const { return saved_; }
  void Restore();

 private:
  Context& ctx_;
  int x_;
  int y_;
  std::uint64_t bytes_ = 0;
  bool saved_ = false;
  Image image_;
};

// The filled box of a dialog: outline in AlertColour 3 pixels thick on a
// solid black fill.
void DrawDialogFrame(Context& ctx, int x1, int y1, int x2, int y2);

// Text at (x, y) in a colour, cut to `cells` characters so that it never
// leaves the saved area of its box.
void DrawDialogText(Context& ctx, int x, int y, std::string_view text, int colour, int cells);

// The last pixel column of `cells` characters written from x.
constexpr int TextRight(int x, int cells) { return x + 8 * cells - 1; }
// How many whole characters written from x end on or before the column `right`.
constexpr int CellsUpTo(int x, int right) { return (right - x + 1) / 8; }

// Code of a dialog key: a close request reads as Esc; an extended key
// gives its extended code (the menu) or 0 (the line input).
int ReadDialogKey(Context& ctx, bool extendedAsCode);

}  // namespace tamrix
