#include "platform/host_memory.h"

#include <malloc.h>
#include <unistd.h>

namespace tamrix {

std::uint64_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void TuneAllocator() {
  // Both are hints: an allocator that does not take them works as before.
  static_cast<void>(mallopt(M_ARENA_MAX, 1));
  static_cast<void>(mallopt(M_TOP_PAD, 64 << 20));
}

}  // namespace tamrix
