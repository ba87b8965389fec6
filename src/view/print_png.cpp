#include "view/print_png.h"

#include <memory>
#include <string>

#include "display/screen_frame.h"
#include "platform/png_image.h"

namespace tamrix {
namespace {

constexpr std::string_view PictureExtension = ".PNG";

// The command loop blanks the message line when it reads a key; the picture
// shows what the user saw before P.
void ShowMessageLineAgain(Context& ctx) {
  if (ctx.g.RemarkShown) {
    const auto& remarks = ctx.diagram.RemarkGrid[ctx.g.CursorStep];
    ShowRemark(ctx, remarks[0], remarks[1]);
  } else {
    const std::string message = ctx.g.LastMessage;
    ShowMessage(ctx, message);
  }
}

}  // namespace

bool NamesPicture(std::string_view device) {
  return device.size() > PictureExtension.size() &&
         device.substr(device.size() - PictureExtension.size()) == PictureExtension;
}

MessageCode WriteScreenPicture(Context& ctx, std::string_view device) {
  ShowMessageLineAgain(ctx);
  std::string bytes;
  std::string error;
  if (!EncodePng(ctx.screen, bytes, error)) return Msg::PrintIoError;
  // A text output replaces a file only once it is complete, as a save does.
  std::unique_ptr<TextOutput> out = ctx.files.CreateText(device);
  if (!out) return Msg::PrinterCannotOpen;
  if (!out->WriteBytes(bytes) || !out->Commit()) return Msg::PrintIoError;
  return Msg::Ok;
}

}  // namespace tamrix
