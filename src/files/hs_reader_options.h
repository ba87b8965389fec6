// ReadHsFile with the choices that only comparisons of its two ways of
// reading a line need.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "files/hs_file.h"
#include "platform/file_system.h"

namespace tamrix {

struct ReaderOptions {
  // Off: every line is normalised before it is parsed, as the common
  // shapes are otherwise read straight from the raw text.
  bool fastLines = true;
  // When set, counts the lines that were read straight from the raw text.
  std::int64_t* fastLineCount = nullptr;
};

MessageCode ReadHsFile(Context& ctx, TextInput& file, FileKind kind, bool continuing,
                       const ReaderOptions& options);

}  // namespace tamrix
