// G: puts the cursor at a typed time.
#pragma once

#include "core/context.h"

namespace tamrix {

// 0 when the cursor was moved (the caller refreshes the diagram), 27 for
// Esc or an empty entry, 160 for a text that is no time of a file, 137
// without data; the cursor stays unless the code is 0.
MessageCode GoToTime(Context& ctx);

}  // namespace tamrix
