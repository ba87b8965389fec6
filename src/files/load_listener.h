// How a load shows its reading on the screen: the line counter on the
// message line at the display's pace, each broken line reported with its
// number and text until a key is pressed (Esc or a close request stops the
// read), a close request between frames stops it too, and the diagram's
// background repainted once the data is in.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"
#include "files/hs/hs_reader.h"

namespace tamrix {

class ScreenReadListener final : public ReadListener {
 public:
  explicit ScreenReadListener(Context& ctx) : ctx_(ctx) {}

  bool Progress(std::int32_t line) override;
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override;
  void End(std::int32_t line, bool finished) override;

 private:
  void DrawLineCounter(std::int32_t line);

  Context& ctx_;
};

// ReadHsFile into the context's store, reporting on its screen.
MessageCode ReadHsFileOnScreen(Context& ctx, TextInput& file, FileKind kind, bool continuing,
                               const ReaderOptions& options = ReaderOptions{});
// The same into another state and store, still reporting on the context's
// screen.
MessageCode ReadHsFileOnScreen(Context& ctx, GlobalState& g, Store& store, TextInput& file,
                               FileKind kind, bool continuing);

}  // namespace tamrix
