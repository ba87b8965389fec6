// WriteHsFile: the whole store as HSI or HSO text.
#pragma once

#include <functional>

#include "core/store.h"
#include "files/hs_format.h"
#include "platform/file_system.h"

namespace tamrix {

// Asked every few thousand lines of a long save; false abandons it.
using WritePacer = std::function<bool()>;

// Writes every event, interrupt mark (HSO) and user name of the store;
// false when a line could not be written or the pacer abandoned the save.
// Leaves the port cursor on the first port and the event and mark cursors
// on the first ones.
bool WriteHsFile(Store& store, TextOutput& output, FileKind kind,
                 const WritePacer& pacer = nullptr);

}  // namespace tamrix
