// The edit-mode command loop: edits the page on display until Q or Esc.
#pragma once

#include "core/context.h"

namespace tamrix {

// Runs the edit mode on the page on display and returns the MessageCode of
// its last command. When a close request ended it, GlobalState's
// CloseRequested is set on return, so that the view loop quits as after Q.
MessageCode EditLoop(Context& ctx);

}  // namespace tamrix
