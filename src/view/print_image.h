// P: the screen as an Epson ESC/P bit image, to a printer or into a file.
#pragma once

#include "core/context.h"

namespace tamrix {

// Msg::Ok, Msg::Aborted, Msg::NoData, Msg::NoPorts, Msg::PrinterCannotOpen,
// Msg::PrintIoError (write failed) or Msg::PrintTerminated (stopped with
// Esc).
MessageCode PrintImage(Context& ctx);

}  // namespace tamrix
