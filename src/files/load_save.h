// The Load and Save commands with their dialogs.
#pragma once

#include "core/context.h"

namespace tamrix {

MessageCode LoadFile(Context& ctx);
// The same dialog and read on another state and store (the reference run of
// a comparison); `continued` tells whether "Continue" was chosen.
MessageCode LoadFileInto(Context& ctx, GlobalState& g, Store& store, bool* continued = nullptr);
MessageCode SaveFile(Context& ctx);
// "File already exist, overwrite it ?": true for Yes.
bool AskOverwrite(Context& ctx);

}  // namespace tamrix
