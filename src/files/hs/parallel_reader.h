// The reader for files that can be read in blocks: worker threads cut the
// file into chunks and parse their common lines (stage one) while the
// calling thread takes the lines in file order (stage two), putting the
// parsed ones into the store in bulk and giving every other line to the
// per-line reader. The result, the reports and their order are those of
// the line-by-line reader.
#pragma once

#include "core/tables.h"
#include "files/hs/stage2_line_rules.h"
#include "platform/file_system.h"

namespace tamrix {

MessageCode ReadInParallel(ReaderCore& reader, const BlockInput& input, bool continuing);

}  // namespace tamrix
