/*
 * Takes the tightest known memory bound as the base of the heap size, skipping zeros: 8 GiB, 0, 2
 * GiB and 0 give 1 GiB.
 */
#include "platform/memory_limits.h"

#include <algorithm>
#include <initializer_list>

#include "platform/heap.h"

namespace tamrix {

std::uint64_t HeapShare(const MemoryLimits& limits) {
  std::uint64_t smallest = 0;
  for (const std::uint64_t limit :
       {limits.physical, limits.addressSpace, limits.data, limits.cgroup}) {
    if (limit != 0) smallest = smallest == 0 ? limit : std::min(smallest, limit);
  }
  return smallest == 0 ? DefaultHeapSize : smallest / 2;
}

}  // namespace tamrix
