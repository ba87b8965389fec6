// The view-mode command loop and the cursor movements it shares with the
// edit mode.
#pragma once

#include "core/context.h"

namespace tamrix {

void ViewLoop(Context& ctx);
// count: 1..253 clock periods; 0 start or end of the data; 254 the previous
// or next data change; 255 the left or right margin of the page.
void MoveCursor(Context& ctx, bool forward, int count);
void ClockStep(Context& ctx, bool up);
void PageStep(Context& ctx, bool forward);

}  // namespace tamrix
