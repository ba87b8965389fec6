// P with a file name that ends in .PNG: the screen as a picture instead of
// the printer's byte stream.
#pragma once

#include <string_view>

#include "core/context.h"

namespace tamrix {

// Whether `device` (upper case) names a picture rather than a printer.
bool NamesPicture(std::string_view device);

// Writes the screen as it stood when P was pressed (the message line shows
// again what it showed then) into `device`, replacing an old file only
// when complete: 0, 150 when it cannot be created, 151 when it cannot be
// written.
MessageCode WriteScreenPicture(Context& ctx, std::string_view device);

}  // namespace tamrix
