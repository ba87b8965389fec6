// The bit-pattern editor of the find command.
#pragma once

#include <string>

#include "core/context.h"

namespace tamrix {

// Edits a pattern of highBit + 1 cells, each "0", "1" or "x" (either level),
// the leftmost cell standing for bit highBit, in a box at (x, y). Starts as
// all "x" with the cursor on bit 0; typing fills from bit 0 towards the high
// bit; Left / Right (and K / M) move the cursor; only Enter ends it, Esc is
// ignored. Returns the all-"x" pattern at once when the screen under the box
// cannot be saved, and an empty text when the user asked to close the
// program.
std::string BitmaskInput(Context& ctx, int highBit, int x, int y);

}  // namespace tamrix
