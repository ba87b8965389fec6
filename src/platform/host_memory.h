// The machine's own memory, which the simulated heap knows nothing of.
#pragma once

#include <cstdint>

namespace tamrix {

// The physical memory of the machine in bytes (0 when it cannot be told).
std::uint64_t MachineMemoryBytes();

}  // namespace tamrix
