// F: moves the cursor to the next event at which a chosen port takes a
// decimal or hexadecimal value or fits a bit pattern.
#pragma once

#include "core/context.h"

namespace tamrix {

// Msg::Ok when found or when the port menu was left; Msg::NoData,
// Msg::NoPorts, Msg::InvalidPortValue or Msg::NotFound.
MessageCode FindCommand(Context& ctx);

}  // namespace tamrix
