// What bounds the memory of this process, and the share of it that the
// simulated heap takes when no size is given: a file that does not fit
// the machine should stop with "Not enough memory", not make it swap.
#pragma once

#include <cstdint>

namespace tamrix {

// Each limit in bytes, 0 where there is none or it cannot be told.
struct MemoryLimits {
  std::uint64_t physical = 0;      // the machine's physical memory
  std::uint64_t addressSpace = 0;  // the process's address space (RLIMIT_AS)
  std::uint64_t data = 0;          // its data segment (RLIMIT_DATA)
  std::uint64_t cgroup = 0;        // its control group and the groups above it
};

// Half of the smallest limit; DefaultHeapSize when none is known.
std::uint64_t HeapShare(const MemoryLimits& limits);

}  // namespace tamrix
