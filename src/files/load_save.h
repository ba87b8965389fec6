// The Load and Save commands with their dialogs.
#pragma once

#include <string>

#include "core/context.h"

namespace tamrix {

MessageCode LoadFile(Context& ctx);
// The same dialog and read on another state and store (the reference run of
// a comparison); `continued` tells whether "Continue" was chosen.
MessageCode LoadFileInto(Context& ctx, GlobalState& g, Store& store, bool* continued = nullptr);
MessageCode SaveFile(Context& ctx);

// The list of the files that match a wildcard pattern, as Load shows it
// ("Select file:"): Chosen with the chosen file (the pattern's directory
// and the name, in upper case); None after Esc or "No files"; OutOfMemory
// when the list does not fit in the heap.
enum class FileChoice { Chosen, None, OutOfMemory };
FileChoice ChooseFile(Context& ctx, const std::string& pattern, std::string& chosen);
// "File already exist, overwrite it ?": true for Yes.
bool AskOverwrite(Context& ctx);

}  // namespace tamrix
