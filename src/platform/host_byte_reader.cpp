/*
 * Unbuffered reads from an owned descriptor, closed on destruction.
 */
#include "platform/host_byte_reader.h"

#include <unistd.h>

#include <cerrno>

namespace tamrix::host {

FdByteReader::~FdByteReader() {
  if (fd_ >= 0) close(fd_);
}

std::int64_t FdByteReader::Read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd_, data, size);
    // A signal before any byte arrived is no failure, so read again.
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<std::int64_t>(n);
  }
}

}  // namespace tamrix::host
