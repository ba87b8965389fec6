// The load and quit flows of the view loop, with their question about
// unsaved data.
#pragma once

#include "core/context.h"

namespace tamrix {

inline constexpr std::string_view ModifiedQuestion = "File has been modified, save it ?";

// What a pass does after its command.
struct PassOutcome {
  MessageCode code = 0;
  bool showMessage = true;  // false: the command's own text stays on the line
  bool quit = false;        // the pass ends as after Q
};

// L: asks to save modified data, then loads.
PassOutcome LoadFlow(Context& ctx);

// Q (or a close request): true when the loop ends. `code` becomes the
// save's code when the data was saved or the save failed.
bool QuitFlow(Context& ctx, MessageCode& code);

}  // namespace tamrix
