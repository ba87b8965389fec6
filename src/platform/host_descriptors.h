// Small helpers on open file descriptors.
#pragma once

#include <fcntl.h>

namespace tamrix::host {

// Makes the reads and writes of a descriptor opened without waiting (a
// pipe, a device) wait again as usual.
inline bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace tamrix::host
