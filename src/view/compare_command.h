// Comparing the current data with a reference run: C asks for the run (the
// next one of the same file, or another file) or ends the comparison, and
// ] and [ move the cursor to the next and the previous difference.
#pragma once

#include "core/context.h"

namespace tamrix {

// The menu bar after the reference came or went.
void RedrawViewMenu(Context& ctx);

// C. The code of the load, or of the refresh after it; ending the
// comparison gives that of the refresh.
MessageCode CompareCommand(Context& ctx);

// ] (forward) and [ (backward) on the displayed ports: 0 (the caller
// refreshes), 142 when there is none, 137 without data, 144 while no
// reference is shown.
MessageCode StepToDifference(Context& ctx, bool forward);

}  // namespace tamrix
