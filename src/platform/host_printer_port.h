// The ready state of a parallel printer port on Linux.
#pragma once

#include <string>

namespace tamrix::host {

// For a parallel-port device of the lp driver: bit 7 of its status register
// (set = ready). Anything else (a file, a missing path, a tty) is ready.
bool ParallelPortReady(const std::string& path);

}  // namespace tamrix::host
