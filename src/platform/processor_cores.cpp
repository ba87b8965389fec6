/*
 * Counts the cores in the affinity mask, else the hardware's, else answers 1.
 */
#include "platform/processor_cores.h"

#include <sched.h>

#include <thread>

namespace tamrix {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails where the kernel's mask is larger than the fixed-size cpu_set_t.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  // The library gives 0 when it cannot tell.
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace tamrix
