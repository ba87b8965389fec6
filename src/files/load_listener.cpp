/*
 * Shows a running read on the context's screen and turns keys and close requests into a decision:
 * Progress and BrokenLine return false to end the read. Each ReadHsFileOnScreen creates a listener
 * for one call and passes it to ReadHsFile.
 */
#include "files/load_listener.h"

#include <charconv>
#include <string>

#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"

namespace tamrix {

void ScreenReadListener::DrawLineCounter(std::int32_t line) {
  char buffer[16];
  // The buffer holds even the 11 characters of -2147483648, so the conversion cannot fail. No
  // terminator is written, hence the length taken from ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, line);
  WriteMessageLine(ctx_, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
                   ctx_.g.Colours.MessageColour);
}

bool ScreenReadListener::Progress(std::int32_t line) {
  // Between frames nothing is drawn, and a close request waits for the next due frame.
  if (!ctx_.display.FrameDue()) return true;
  DrawLineCounter(line);
  ctx_.display.Present(ctx_.screen);
  // A close request (the window's close button, SIGINT, SIGTERM) stops the
  // read as Esc at a broken line does. It stays pending, so that the view
  // loop then takes it as Q.
  return !ctx_.keyboard.ClosePending();
}

bool ScreenReadListener::BrokenLine(MessageCode code, std::int32_t line, std::string_view text) {
  const GlobalState& g = ctx_.g;
  std::string report = g.Messages[static_cast<std::size_t>(code)];
  report += std::to_string(line);
  report += ": ";
  // Cut first, so that the subtraction below cannot go under zero; a full report leaves room 0 and
  // no text is shown.
  if (report.size() > MessageLength) report.resize(MessageLength);
  ShowMessage(ctx_, report);
  const std::size_t room = MessageLength - report.size();
  if (room > 0 && !text.empty()) {
    WriteMessageText(ctx_, report.size(), text.substr(0, room), g.Colours.MarkColour);
  }
  ctx_.display.Present(ctx_.screen);
  const Key key = ReadWholeKey(ctx_.keyboard);
  ClearMessageLine(ctx_);
  return !(key.close || (!key.extended && key.code == KeyEsc));
}

void ScreenReadListener::End(std::int32_t line, bool finished) {
  DrawLineCounter(line);
  if (finished) DrawDiagramBackground(ctx_);
}

MessageCode ReadHsFileOnScreen(Context& ctx, TextInput& file, FileKind kind, bool continuing,
                               const ReaderOptions& options) {
  ScreenReadListener listener(ctx);
  return ReadHsFile(ctx.g, ctx.store, file, kind, continuing, listener, options);
}

MessageCode ReadHsFileOnScreen(Context& ctx, GlobalState& g, Store& store, TextInput& file,
                               FileKind kind, bool continuing) {
  // The data goes to `g` and `store`, while messages and colours still come from the context's own
  // state.
  ScreenReadListener listener(ctx);
  return ReadHsFile(g, store, file, kind, continuing, listener);
}

}  // namespace tamrix
