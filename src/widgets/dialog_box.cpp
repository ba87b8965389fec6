/*
 * A dialog first saves the screen under it with SaveUnder, draws its frame and text only if that
 * worked, then reads keys until it closes and restores the screen. The heap is charged for the
 * saved image until the restore.
 */
#include "widgets/dialog_box.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace tamrix {

SaveUnder::SaveUnder(Context& ctx, int x1, int y1, int x2, int y2) : ctx_(ctx), x_(x1), y_(y1) {
  const std::uint64_t size = Surface::ImageSize(x1, y1, x2, y2);
  if (size > ctx_.heap.LargestFreeBlock() || !ctx_.heap.Allocate(size)) return;
  bytes_ = size;
  image_ = ctx_.screen.GetImage(x1, y1, x2, y2);
  saved_ = true;
}

SaveUnder::~SaveUnder() { Restore(); }

void SaveUnder::Restore() {
  // The destructor comes here too, so after an explicit call the second one must do nothing.
  if (!saved_) return;
  ctx_.screen.SetWriteMode(WriteMode::Copy);
  ctx_.screen.PutImage(x_, y_, image_);
  ctx_.heap.Release(bytes_);
  image_ = Image{};
  bytes_ = 0;
  saved_ = false;
}

void DrawDialogFrame(Context& ctx, int x1, int y1, int x2, int y2) {
  Surface& s = ctx.screen;
  s.SetWriteMode(WriteMode::Copy);
  s.SetColor(ctx.g.Colours.AlertColour);
  s.SetLineStyle(SolidPattern, 3);
  s.SetFillStyle(FillKind::Solid, Colour::Black);
  s.Bar3D(x1, y1, x2, y2, 0, false);
  s.SetLineStyle(SolidPattern, 1);
}

void DrawDialogText(Context& ctx, int x, int y, std::string_view text, int colour, int cells) {
  if (cells <= 0) return;
  const auto shown = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cells));
  ctx.screen.SetColor(colour);
  ctx.screen.OutTextXY(x, y, text.substr(0, shown));
}

int ReadDialogKey(Context& ctx, bool extendedAsCode) {
  const Key key = ReadWholeKey(ctx.keyboard);
  if (key.close) {
    ctx.g.CloseRequested = true;
    return KeyEsc;
  }
  // As 0, an extended key cannot be mistaken for a character with the same code.
  if (key.extended) return extendedAsCode ? key.code : 0;
  return key.code;
}

}  // namespace tamrix
