#include "platform/host_printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tamrix::host {
namespace {

constexpr int StatusReady = 0x80;  // the inverted BUSY line

}  // namespace

bool ParallelPortReady(const std::string& path) {
  struct stat st;
  // Only the lp driver's devices are asked: the same ioctl number may mean
  // something else to another driver.
  if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != LP_MAJOR) {
    return true;
  }
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // opening the output reports the problem instead
  int status = 0;
  const int result = ioctl(fd, LPGETSTATUS, &status);
  close(fd);
  if (result != 0) return true;
  return (status & StatusReady) != 0;
}

}  // namespace tamrix::host
