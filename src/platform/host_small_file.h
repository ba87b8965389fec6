// A small file read whole, such as a key script: only a regular file, and
// only up to a limit, so that a device or a huge file cannot keep the
// program reading or fill its memory.
#pragma once

#include <cstddef>
#include <string>

namespace tamrix {

// The whole content of the regular file at `path` into `text`; false with
// `error` when it is not a regular file, is larger than `limit` bytes or
// cannot be read.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text,
                   std::string& error);

}  // namespace tamrix
