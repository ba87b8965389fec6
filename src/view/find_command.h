// F: moves the cursor to the next event at which a chosen port takes a
// decimal or hexadecimal value or fits a bit pattern.
#pragma once

#include "core/context.h"

namespace tamrix {

// 0 when found or when the port menu was left; 137, 138, 141 or 142.
MessageCode FindCommand(Context& ctx);

}  // namespace tamrix
