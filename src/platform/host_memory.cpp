#include "platform/host_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "platform/cgroup_text.h"
#include "platform/host_small_file.h"

namespace tamrix {
namespace {

// Far more than the mount table of any machine or container.
constexpr std::size_t ProcTextLimit = 4 << 20;

std::string ProcText(const std::string& path) {
  std::string text;
  std::string error;
  return ReadSmallFile(path, ProcTextLimit, text, error) ? text : std::string();
}

std::uint64_t ResourceLimit(int resource) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// The smallest memory limit of the process's group and the groups above
// it, in either version of the hierarchy; 0 when none is set.
std::uint64_t CgroupMemoryLimit() {
  struct Hierarchy {
    const char* controller;
    const char* limitFile;
  };
  const std::string groups = ProcText("/proc/self/cgroup");
  const std::string mounts = ProcText("/proc/self/mountinfo");
  std::uint64_t smallest = 0;
  for (const Hierarchy& h :
       {Hierarchy{"", "memory.max"}, Hierarchy{"memory", "memory.limit_in_bytes"}}) {
    const auto path = CgroupPath(groups, h.controller);
    const auto mount = CgroupMountOf(mounts, h.controller);
    if (!path || !mount) continue;
    for (const std::string& dir : CgroupDirectories(*mount, *path)) {
      const std::uint64_t limit = ParseCgroupLimit(ProcText(dir + "/" + h.limitFile));
      if (limit != 0) smallest = smallest == 0 ? limit : std::min(smallest, limit);
    }
  }
  return smallest;
}

// Whether the allocator still grows by the large step of TuneAllocator.
std::atomic<bool> largeGrowthSteps{false};

// Called by operator new when the allocator gave nothing. Near the process's
// memory limit the large step can be refused where the block alone still
// fits: from then on the allocator grows by what is asked, and the
// allocation is tried again. When even that fails, the caller hears of it.
void OnAllocationRefused() {
  if (largeGrowthSteps.exchange(false)) {
    static_cast<void>(mallopt(M_TOP_PAD, 0));
    return;
  }
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

MemoryLimits ProcessMemoryLimits() {
  MemoryLimits limits;
  limits.physical = MachineMemoryBytes();
  limits.addressSpace = ResourceLimit(RLIMIT_AS);
  limits.data = ResourceLimit(RLIMIT_DATA);
  limits.cgroup = CgroupMemoryLimit();
  return limits;
}

void TuneAllocator() {
  // Both are hints: an allocator that does not take them works as before.
  static_cast<void>(mallopt(M_ARENA_MAX, 1));
  if (mallopt(M_TOP_PAD, 64 << 20) != 0) {
    largeGrowthSteps = true;
    std::set_new_handler(OnAllocationRefused);
  }
}

}  // namespace tamrix
