// N and B: the last Find once more, forward from the step after the cursor
// or backward to the last fitting event before the cursor's step.
#pragma once

#include "core/context.h"

namespace tamrix {

// 0 when found (the caller refreshes the diagram), 142 when not, 161
// before any Find, 137 or 138 without data or ports. The port found
// becomes the current one unless it is shown in the lower half.
MessageCode FindAgain(Context& ctx, bool forward);

}  // namespace tamrix
