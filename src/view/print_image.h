// P: the screen as an Epson ESC/P bit image, to a printer or into a file.
#pragma once

#include "core/context.h"

namespace tamrix {

// 0, 27, 137, 138, 150 (cannot open), 151 (write failed) or 152 (stopped
// with Esc).
MessageCode PrintImage(Context& ctx);

}  // namespace tamrix
