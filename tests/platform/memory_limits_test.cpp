// The default size of the simulated heap: half of the smallest of the
// machine's memory and the limits set on the process, read from the
// system's own texts.
#include "platform/memory_limits.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/heap.h"
#include "platform/host_memory.h"

namespace tamrix {
namespace {

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(HeapShare, HalfOfTheSmallestLimitThatIsSet) {
  struct Case {
    const char* what;
    MemoryLimits limits;
    std::uint64_t heap;
  };
  // The four values stand in the order machine, address space, data and control group. A 0 means
  // that the limit is not set, so it must not win as the smallest. In the row with 16, 12, 10 and
  // 14 GiB the smallest is 10, which gives a heap of 5 GiB.
  const Case cases[] = {
      {"the machine alone", {.physical = 16 * GiB}, 8 * GiB},
      {"an odd size rounds down", {.physical = 2 * GiB + 3}, GiB + 1},
      {"an address space below the machine", {16 * GiB, 6 * GiB, 0, 0}, 3 * GiB},
      {"a data limit below the machine", {16 * GiB, 0, 4 * GiB, 0}, 2 * GiB},
      {"a control group below the machine", {16 * GiB, 0, 0, GiB}, GiB / 2},
      {"the smallest of all", {16 * GiB, 12 * GiB, 10 * GiB, 14 * GiB}, 5 * GiB},
      {"limits above the machine", {8 * GiB, 64 * GiB, 32 * GiB, 1024 * GiB}, 4 * GiB},
      {"a limit where the machine is unknown", {0, 0, 0, 3 * GiB}, 3 * GiB / 2},
      {"nothing known", {}, DefaultHeapSize},
  };
  for (const Case& c : cases) EXPECT_EQ(HeapShare(c.limits), c.heap) << c.what;
}

// Compares the limits with what the system reports for this very process, so the test holds on any
// machine. The soft limit, rlim_cur, is the one that counts, and RLIM_INFINITY must come back as
// 0, the value for a limit that is not set.
TEST(ProcessMemoryLimits, TellTheMachineAndTheProcessLimits) {
  const MemoryLimits limits = ProcessMemoryLimits();
  EXPECT_EQ(limits.physical, MachineMemoryBytes());
  EXPECT_GT(limits.physical, 0u);
  struct rlimit data;
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &data), 0);
  EXPECT_EQ(limits.data, data.rlim_cur == RLIM_INFINITY ? 0 : data.rlim_cur);
  struct rlimit space;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &space), 0);
  EXPECT_EQ(limits.addressSpace, space.rlim_cur == RLIM_INFINITY ? 0 : space.rlim_cur);
}

}  // namespace
}  // namespace tamrix
