#include "platform/host_small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tamrix {

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text,
                   std::string& error) {
  text.clear();
  // Not waiting for a writer: a pipe is refused below, not read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "is a directory";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (static_cast<std::size_t>(st.st_size) > limit) {
    error = "larger than " + std::to_string(limit) + " bytes";
    ok = false;
  }
  // Read to the end, but never more than the limit, should the file grow.
  char buffer[64 * 1024];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > limit) {
      error = "larger than " + std::to_string(limit) + " bytes";
      ok = false;
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (!ok) text.clear();
  return ok;
}

}  // namespace tamrix
