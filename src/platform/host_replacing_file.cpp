#include "platform/host_replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/host_dos_paths.h"

namespace tamrix::host {
namespace {

// Keeps the hidden name within NAME_MAX with the host, the process and the
// counter after it.
constexpr std::size_t TempNameStemLimit = 150;
constexpr std::size_t TempNameHostLimit = 40;
constexpr std::string_view TempMarker = ".tamrix-";

std::string DirectoryOf(const std::string& path) {
  const std::string_view part = DirectoryPart(path);
  return part.empty() ? std::string(".") : std::string(part);
}

// This host's name as it goes into a file name: a directory may be shared
// by several hosts, and a process id means something only on its own.
std::string HostPart() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string part;
  for (const char* c = name; *c != '\0' && part.size() < TempNameHostLimit; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '_';
    part += plain ? *c : '_';  // '-' separates the fields that follow
  }
  return part;
}

// ".NAME.tamrix-HOST-": the start of every hidden name made for the target.
std::string TempNamePrefix(const std::string& target) {
  static const std::string host = HostPart();
  return "." + std::string(LastComponent(target).substr(0, TempNameStemLimit)) +
         std::string(TempMarker) + host + "-";
}

// ".NAME.tamrix-HOST-PID-N" beside the target: hidden from the directory
// list, and telling which process on which host made it.
std::string TempName(const std::string& target) {
  static unsigned long counter = 0;
  return HiddenTempName(target, getpid(), ++counter);
}

// The process id in a hidden name made for the target on this host, or 0.
pid_t TempNameOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return 0;
    if (i < dash) {
      pid = pid * 10 + (c - '0');
      if (pid > 1 << 30) return 0;
    }
  }
  return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);  // makes the rename durable; a failure here does not undo it
  close(fd);
}

}  // namespace

bool ReplacementTarget(const std::string& path, std::string& target, std::string& error) {
  if (LastComponent(path).empty()) {
    error = "no file name";
    return false;
  }
  target = path;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;  // a new file, or the create tells why not
  if (S_ISDIR(st.st_mode)) {
    error = "is a directory";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // A file the user may not write stays as it is, as a truncating create
  // would leave it; the rename alone would not ask.
  if (access(path.c_str(), W_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Through a symbolic link the file it points to is replaced, not the link.
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  return true;
}

std::unique_ptr<ReplacingFile> ReplacingFile::Create(const std::string& target,
                                                     std::string& error) {
  const std::string dir = DirectoryOf(target);
  RemoveStaleTempFiles(target);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  bool unnamed = fd >= 0;
  std::string tempPath;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: a hidden name, removed again unless committed.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tempPath = TempName(target);
      fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (exists) (void)fchmod(fd, st.st_mode & 07777);
  return std::unique_ptr<ReplacingFile>(
      new ReplacingFile(fd, target, std::move(tempPath), unnamed));
}

ReplacingFile::ReplacingFile(int fd, std::string target, std::string tempPath, bool unnamed)
    : fd_(fd), target_(std::move(target)), tempPath_(std::move(tempPath)), unnamed_(unnamed) {}

ReplacingFile::~ReplacingFile() {
  if (finished_) return;
  close(fd_);
  if (!unnamed_) unlink(tempPath_.c_str());
}

bool ReplacingFile::LinkUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath_ = TempName(target_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(fd_, "", AT_FDCWD, tempPath_.c_str(), AT_EMPTY_PATH) == 0) {
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;
}

bool ReplacingFile::Commit() {
  if (finished_) return false;
  bool ok = fsync(fd_) == 0;
  // Between the link and the rename the file has its hidden name; a process
  // killed just then leaves it for the next replacement here to remove.
  if (ok && unnamed_) ok = LinkUnnamed();
  if (ok) ok = rename(tempPath_.c_str(), target_.c_str()) == 0;
  if (close(fd_) != 0) ok = false;
  finished_ = true;
  if (!ok) {
    if (!unnamed_) unlink(tempPath_.c_str());
    return false;
  }
  SyncDirectory(DirectoryOf(target_));
  return true;
}

std::string HiddenTempName(const std::string& target, long pid, unsigned long n) {
  return std::string(DirectoryPart(target)) + TempNamePrefix(target) + std::to_string(pid) + "-" +
         std::to_string(n);
}

void RemoveStaleTempFiles(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string prefix = TempNamePrefix(target);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  const pid_t self = getpid();
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = TempNameOwner(entry->d_name, prefix);
    if (owner <= 0 || owner == self || ProcessRuns(owner)) continue;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid()) {
      continue;
    }
    (void)unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace tamrix::host
