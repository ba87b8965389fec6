// Asks the system to back a large buffer with huge pages where it can, so
// that filling it takes a few page faults instead of one per 4 KiB.
#pragma once

#include <cstddef>

namespace tamrix {

void AdviseLargePages(void* data, std::size_t bytes);

}  // namespace tamrix
