// HSI and HSO files: the kind from the name, the reader and the writer.
#pragma once

#include <string_view>

#include "core/context.h"
#include "platform/file_system.h"

namespace tamrix {

enum class FileKind { Hsi, Hso };

// The kind from the three characters after the first "." of the name part;
// nothing (148) when they are neither HSI nor HSO.
bool FileKindOf(std::string_view name, FileKind& kind);

// Reads one data block of an opened file into the store; 0, 129, 135, 136.
MessageCode ReadHsFile(Context& ctx, TextInput& file, FileKind kind, bool continuing);

// Writes the whole store; false when a line could not be written.
bool WriteHsFile(Context& ctx, TextOutput& output, FileKind kind);

}  // namespace tamrix
