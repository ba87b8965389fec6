// The help screens of the view and the edit mode.
#pragma once

#include "core/context.h"

namespace tamrix {

void DrawHelpScreen(Context& ctx);
// The H command of both loops: shows the help, waits for a key, rebuilds the
// screen from the kept tables; returns the refresh code.
MessageCode ShowHelp(Context& ctx);

}  // namespace tamrix
