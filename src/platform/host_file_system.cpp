// The file services of the program on the Linux file system.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/ascii.h"
#include "platform/file_system.h"
#include "platform/host_byte_reader.h"
#include "platform/host_descriptors.h"
#include "platform/host_dos_devices.h"
#include "platform/host_dos_paths.h"
#include "platform/host_file_writers.h"
#include "platform/host_printer_port.h"
#include "platform/host_replacing_file.h"
#include "platform/host_text_reader.h"
#include "platform/host_wildcard.h"

namespace tamrix {
namespace {

using host::ClearNonBlocking;

constexpr int DosPathNotFound = 3;
constexpr int DosAccessDenied = 5;
constexpr std::size_t ByteFileBuffer = 64 * 1024;

// Not empty, not the console, and without a NUL that would cut the name
// short on its way to the system.
bool UsableName(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos && !host::IsConsoleName(name);
}

struct DirectTarget {
  int fd = -1;
  bool regular = false;
};

// Opens what a DOS device name is sent to. It is never created: a device
// whose target does not exist cannot be opened. The open does not wait (no
// carrier on a serial line, no reader on a pipe), and neither do the
// writes to anything but a file: they are waited for a bounded time.
DirectTarget OpenDeviceTarget(const std::string& path) {
  DirectTarget target;
  if (path.empty()) return target;
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return target;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return target;
  }
  target.regular = S_ISREG(st.st_mode);
  if (target.regular && (ftruncate(fd, 0) != 0 || !ClearNonBlocking(fd))) {
    close(fd);
    return target;
  }
  target.fd = fd;
  return target;
}

// A byte file under its own name: a regular file, created or truncated.
// Anything else there (a directory, a pipe, a device) is refused.
int OpenByteFile(const std::string& path) {
  struct stat before;
  if (stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return -1;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0 ||
      !ClearNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool IsRegularEntry(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Opens a regular file for reading; -1 when it cannot be opened. Devices
// are output only here, and a pipe, a device or a directory is refused: a
// read of one could wait for ever. `size` is the file's size.
int OpenForReading(std::string_view name, std::int64_t& size) {
  if (!UsableName(name) || host::DosDeviceName(name)) return -1;
  const std::string path = host::ResolvePath(name);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ClearNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  size = static_cast<std::int64_t>(st.st_size);
  return fd;
}

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(DeviceMap devices) : devices_(std::move(devices)) {
    // A save to a pipe whose reader has gone, or past the system's limit of
    // a file's size, must fail, not end the program.
    for (const int sig : {SIGPIPE, SIGXFSZ}) {
      struct sigaction current {};
      if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        signal(sig, SIG_IGN);
      }
    }
  }

  std::unique_ptr<TextInput> OpenText(std::string_view name) override {
    std::int64_t size = -1;
    const int fd = OpenForReading(name, size);
    if (fd < 0) return nullptr;
    return std::make_unique<host::FdTextReader>(fd, host::TextReadBlock, size);
  }

  std::unique_ptr<ByteInput> OpenBytes(std::string_view name) override {
    std::int64_t size = -1;
    const int fd = OpenForReading(name, size);
    if (fd < 0) return nullptr;
    return std::make_unique<host::FdByteReader>(fd, size);
  }

  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    if (!UsableName(name)) return nullptr;
    if (auto device = DeviceTarget(name)) {
      DirectTarget target = OpenDeviceTarget(*device);
      if (target.fd < 0) return nullptr;
      return std::make_unique<host::DirectTextOutput>(target.fd,
                                                      target.regular ? host::WriteBufferSize : 0);
    }
    std::string target;
    std::string error;
    if (!host::ReplacementTarget(host::ResolvePath(name), target, error)) return nullptr;
    auto file = host::ReplacingFile::Create(target, error);
    if (!file) return nullptr;
    return std::make_unique<host::ReplacingTextOutput>(std::move(file));
  }

  std::unique_ptr<ByteOutput> CreateBytes(std::string_view name) override {
    if (!UsableName(name)) return nullptr;
    if (auto device = DeviceTarget(name)) {
      DirectTarget target = OpenDeviceTarget(*device);
      if (target.fd < 0) return nullptr;
      // A file is buffered; a device gets every piece at once.
      return std::make_unique<host::DirectByteOutput>(target.fd,
                                                      target.regular ? ByteFileBuffer : 0);
    }
    const std::string path = host::ResolvePath(name);
    if (host::LastComponent(path).empty()) return nullptr;
    const int fd = OpenByteFile(path);
    if (fd < 0) return nullptr;
    return std::make_unique<host::DirectByteOutput>(fd, ByteFileBuffer);
  }

  bool FileExists(std::string_view name) override {
    // Only regular files are loaded or replaced, so only they exist here.
    if (!UsableName(name) || host::DosDeviceName(name)) return false;
    const std::string path = host::ResolvePath(name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  int FindFiles(std::string_view pattern, std::vector<std::string>& names) override {
    names.clear();
    const std::string hostPattern = host::ToHostSyntax(pattern);
    const std::string_view directoryPart = host::DirectoryPart(hostPattern);
    const std::string_view namePattern = host::LastComponent(hostPattern);
    const std::string directory =
        directoryPart.empty() ? std::string(".") : host::ResolveHostPath(directoryPart);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
      return (errno == EACCES || errno == EPERM) ? DosAccessDenied : DosPathNotFound;
    }
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
      const std::string_view fileName(entry->d_name);
      if (fileName.empty() || fileName[0] == '.') continue;  // hidden, "." and ".."
      if (!host::MatchDosPattern(namePattern, fileName)) continue;
      if (!IsRegularEntry(dirFd, *entry)) continue;
      names.emplace_back(fileName);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names.empty() ? DosNoMoreFiles : 0;
  }

  std::optional<std::string> DeviceOf(std::string_view name) override {
    return host::DosDeviceName(name);
  }

  bool SameFile(std::string_view a, std::string_view b) override {
    struct stat first;
    struct stat second;
    return UsableName(a) && UsableName(b) && stat(HostPathOf(a).c_str(), &first) == 0 &&
           stat(HostPathOf(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }

  bool PrinterReady() override {
    const auto prn = devices_.find("PRN");
    const auto lpt1 = devices_.find("LPT1");
    bool ready = true;
    if (prn != devices_.end()) ready = host::ParallelPortReady(prn->second);
    if (ready && lpt1 != devices_.end() && (prn == devices_.end() || lpt1->second != prn->second)) {
      ready = host::ParallelPortReady(lpt1->second);
    }
    return ready;
  }

 private:
  std::optional<std::string> DeviceTarget(std::string_view name) const {
    const auto device = host::DosDeviceName(name);
    if (!device) return std::nullopt;
    const auto found = devices_.find(*device);
    // A device without a target cannot be opened: an empty path fails.
    return found == devices_.end() ? std::string() : found->second;
  }

  // Where an open of the name goes: a device's target, else the file.
  std::string HostPathOf(std::string_view name) const {
    if (auto device = DeviceTarget(name)) return *device;
    return host::ResolvePath(name);
  }

  DeviceMap devices_;
};

}  // namespace

DeviceMap DefaultDevices() {
  return {{"PRN", "/dev/lp0"},    {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"},
          {"LPT3", "/dev/lp2"},   {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"},
          {"COM3", "/dev/ttyS2"}, {"COM4", "/dev/ttyS3"}};
}

std::unique_ptr<FileSystem> MakeHostFileSystem(DeviceMap devices) {
  // The given targets override the defaults; the rest keep theirs.
  DeviceMap merged = DefaultDevices();
  for (auto& [name, path] : devices) merged[UpperCased(name)] = path;
  return std::make_unique<HostFileSystem>(std::move(merged));
}

}  // namespace tamrix
