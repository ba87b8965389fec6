// The machine's own memory, which the simulated heap knows nothing of.
#pragma once

#include <cstdint>

#include "platform/memory_limits.h"

namespace tamrix {

// The physical memory of the machine in bytes (0 when it cannot be told).
std::uint64_t MachineMemoryBytes();

// The machine's memory and the limits set on this process: its resource
// limits and the memory limit of its control group (version 2, and the
// memory hierarchy of version 1) and of every group above it.
MemoryLimits ProcessMemoryLimits();

// Sets the machine's allocator up for the program: the blocks of a large
// file are taken by many reader threads at once, and each small growth of
// an allocator's memory takes the address-space lock that their page
// faults wait on. One arena that grows in large steps spares them that.
// A step refused near the process's memory limit is given up for steps of
// the size asked, so that memory runs out only when it really does: then
// std::bad_alloc is thrown, never an abort. Called once, before any thread is started.
void TuneAllocator();

}  // namespace tamrix
