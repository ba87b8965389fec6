// The program's icon: a small picture of its own diagram (a menu bar, logic
// traces on the diagram's colour inside its white frame, the cursor line),
// drawn with the screen's operations in the screen's colours.
#pragma once

#include "platform/surface.h"

namespace tamrix {

// The icon's width and height in pixels.
inline constexpr int WindowIconSize = 48;

// The icon as palette indices of the default palette.
Image WindowIcon();

}  // namespace tamrix
