// The view-mode command loop.
#pragma once

#include "core/context.h"

namespace tamrix {

void ViewLoop(Context& ctx);

}  // namespace tamrix
