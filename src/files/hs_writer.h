// WriteHsFile: the whole store as HSI or HSO text.
#pragma once

#include "core/store.h"
#include "files/hs_format.h"
#include "platform/file_system.h"

namespace tamrix {

// Writes every event, interrupt mark (HSO) and user name of the store;
// false when a line could not be written. Leaves the port cursor on the
// first port and the event and mark cursors on the first ones.
bool WriteHsFile(Store& store, TextOutput& output, FileKind kind);

}  // namespace tamrix
