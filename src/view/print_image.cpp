#include "view/print_image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"
#include "view/print_png.h"
#include "view/print_strip.h"
#include "view/stop_request.h"
#include "widgets/dialog_box.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr int DeviceInputLength = 28;
constexpr int MarginBlanks = 6;
// ESC K n1 n2: a bit image of n1 + 256 * n2 columns.
constexpr std::uint8_t ColumnsLow = PrintColumns % 256;
constexpr std::uint8_t ColumnsHigh = PrintColumns / 256;

// A printed line as it is written: the CR LF that ends the line before it
// (so that each line is one write, and a line stopped with Esc has none),
// the margin, the ESC K header and the column bytes.
constexpr std::size_t LineEndBytes = 2;
constexpr std::size_t HeaderBytes = MarginBlanks + 4;
using LineBuffer = std::array<std::uint8_t, LineEndBytes + HeaderBytes + PrintColumns>;

bool IsParallelPrinter(Context& ctx, const std::string& name) {
  const std::optional<std::string> device = ctx.files.DeviceOf(name);
  return device == "PRN" || device == "LPT1";
}

class PrintJob {
 public:
  PrintJob(Context& ctx, ByteOutput& out) : ctx_(ctx), out_(out) {}

  bool WriteSetUp() {
    const PrinterCodes& p = ctx_.g.Printer;
    const std::uint8_t setUp[] = {p.PrnCancel, p.PrnEscape,      p.PrnReset,
                                  p.PrnEscape, p.PrnLineSpacing, p.PrnSpacingValue,
                                  p.PrnEscape, p.PrnApplySpacing};
    return out_.Write(setUp, sizeof setUp);
  }

  // Strip `line` with its header, after the previous line's CR LF.
  bool WriteLine(int line, bool afterLine) {
    const PrinterCodes& p = ctx_.g.Printer;
    std::size_t n = 0;
    if (afterLine) {
      buffer_[n++] = p.PrnCarriageReturn;
      buffer_[n++] = p.PrnLineFeed;
    }
    for (int i = 0; i < MarginBlanks; ++i) buffer_[n++] = p.PrnMarginFill;
    buffer_[n++] = p.PrnEscape;
    buffer_[n++] = p.PrnBitImage;
    buffer_[n++] = ColumnsLow;
    buffer_[n++] = ColumnsHigh;
    BuildPrintStrip(ctx_.screen, line,
                    std::span<std::uint8_t, PrintColumns>(&buffer_[n], PrintColumns));
    return out_.Write(buffer_.data(), n + PrintColumns);
  }

  // The last line's CR LF and the form feed.
  bool WriteEnd() {
    const PrinterCodes& p = ctx_.g.Printer;
    const std::uint8_t end[] = {p.PrnCarriageReturn, p.PrnLineFeed, p.PrnFormFeed};
    return out_.Write(end, sizeof end);
  }

 private:
  Context& ctx_;
  ByteOutput& out_;
  LineBuffer buffer_{};
};

// The question for a printer that is not ready; true to go on.
bool PrintAnyway(Context& ctx) { return AskYesNo(ctx, "Printer off line. Cancel ?") == "No"; }

MessageCode Print(Context& ctx, ByteOutput& out) {
  PrintJob job(ctx, out);
  if (!job.WriteSetUp()) return Msg::PrintIoError;
  // The message is on the screen while it is read, so it is printed too.
  WriteMessageLine(ctx, ctx.g.Messages[Msg::Printing] + ",    press Esc to terminate",
                   ctx.g.Colours.MessageColour);
  ctx.display.Present(ctx.screen);
  for (int line = PrintLines; line >= 1; --line) {
    if (!job.WriteLine(line, line != PrintLines)) return Msg::PrintIoError;
    if (ctx.display.FrameDue()) ctx.display.Present(ctx.screen);
    if (StopRequested(ctx.keyboard)) return Msg::PrintTerminated;
  }
  return job.WriteEnd() ? Msg::Ok : Msg::PrintIoError;
}

}  // namespace

MessageCode PrintImage(Context& ctx) {
  GlobalState& g = ctx.g;
  if (ctx.store.EventCount() == 0 || ctx.store.CurrentEvent() == NoEvent) return Msg::NoData;
  if (ctx.store.CurrentPort() == nullptr) return Msg::NoPorts;

  g.PrintDevice = LineInput(ctx, g.PrintDevice, "Enter output device/filename:", DeviceInputLength,
                            Geometry::PrintInputX, Geometry::PrintInputY);
  UpperCase(g.PrintDevice);
  // The screen itself cannot take the picture.
  if (g.PrintDevice.empty() || g.PrintDevice == "CON") return Msg::Aborted;
  if (NamesPicture(g.PrintDevice)) return WriteScreenPicture(ctx, g.PrintDevice);

  std::unique_ptr<ByteOutput> out = ctx.files.CreateBytes(g.PrintDevice);
  if (!out) return Msg::PrinterCannotOpen;
  if (IsParallelPrinter(ctx, g.PrintDevice) && !ctx.files.PrinterReady() && !PrintAnyway(ctx)) {
    static_cast<void>(out->Close());
    return Msg::Aborted;
  }
  const MessageCode code = Print(ctx, *out);
  // Bytes still buffered leave on closing: a failure there is a failed write.
  const bool closed = out->Close();
  return code == Msg::Ok && !closed ? Msg::PrintIoError : code;
}

}  // namespace tamrix
