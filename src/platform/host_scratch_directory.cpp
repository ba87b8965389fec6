#include "platform/host_scratch_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host_byte_reader.h"
#include "platform/host_file_writers.h"

namespace tamrix::host {
namespace {

// How often the removal goes over a directory that is still being filled
// (by a child that has not ended yet) before it gives up.
constexpr int RemovalPasses = 3;

// A name of a file right in the directory: no path, nothing that leads out.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Opens the sub-directory `name` of `dirFd` for removing what is in it; one
// that its owner may not read or change is made accessible first.
int OpenSubdirectory(int dirFd, const char* name) {
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(dirFd, name, Flags);
  if (fd < 0 && errno == EACCES && fchmodat(dirFd, name, S_IRWXU, 0) == 0) {
    fd = openat(dirFd, name, Flags);
  }
  if (fd >= 0) (void)fchmod(fd, S_IRWXU);
  return fd;
}

bool RemoveEntries(int dirFd) {
  const int listFd = dup(dirFd);
  if (listFd < 0) return false;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return false;
  }
  rewinddir(dir);
  bool ok = true;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = ok && errno == ENOENT;  // gone meanwhile
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int subFd = OpenSubdirectory(dirFd, name);
      const bool emptied = subFd >= 0 && RemoveEntries(subFd);
      if (subFd >= 0) close(subFd);
      ok = emptied && unlinkat(dirFd, name, AT_REMOVEDIR) == 0 && ok;
    } else {
      ok = (unlinkat(dirFd, name, 0) == 0 || errno == ENOENT) && ok;
    }
  }
  closedir(dir);
  return ok;
}

class HostScratchDirectory final : public ScratchDirectory {
 public:
  HostScratchDirectory(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~HostScratchDirectory() override {
    RemoveDirectoryContent(fd_);
    close(fd_);
    (void)rmdir(path_.c_str());
  }
  HostScratchDirectory(const HostScratchDirectory&) = delete;
  HostScratchDirectory& operator=(const HostScratchDirectory&) = delete;

  const std::string& Path() const override { return path_; }

  std::string FilePath(std::string_view name) const override {
    return path_ + "/" + std::string(name);
  }

  std::unique_ptr<TextOutput> Create(std::string_view name) override {
    if (!PlainName(name)) return nullptr;
    // A new file indeed: one of that name (or a link) goes first, so that
    // the new one is this user's alone, and a process that still reads the
    // old one keeps it as it was.
    const std::string file(name);
    if (unlinkat(fd_, file.c_str(), 0) != 0 && errno != ENOENT) return nullptr;
    const int fd = openat(fd_, file.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<DirectTextOutput>(fd, WriteBufferSize, UnixLineEnd);
  }

  std::unique_ptr<ByteInput> Open(std::string_view name) override {
    if (!PlainName(name)) return nullptr;
    // Not waiting on a pipe: only a regular file is read (where the flag
    // changes nothing).
    const int fd = openat(fd_, std::string(name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    // No size: the file may still grow.
    return std::make_unique<FdByteReader>(fd, -1);
  }

 private:
  std::string path_;
  int fd_;
};

// The base directory of scratch directories, absolute.
std::string ScratchBase() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (base.front() != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd != nullptr) base = std::string(cwd) + "/" + base;
    std::free(cwd);
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

bool RemoveDirectoryContent(int dirFd) {
  for (int pass = 0; pass < RemovalPasses; ++pass) {
    if (RemoveEntries(dirFd)) return true;
  }
  return false;
}

std::unique_ptr<ScratchDirectory> MakeScratchDirectory(std::string& error) {
  const std::string base = ScratchBase();
  std::string path = base + (base == "/" ? "" : "/") + "tamrix-XXXXXX";
  if (mkdtemp(path.data()) == nullptr) {
    error = "cannot make a scratch directory in " + base + ": " + std::strerror(errno);
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the scratch directory " + path + ": " + std::strerror(errno);
    (void)rmdir(path.c_str());
    return nullptr;
  }
  return std::make_unique<HostScratchDirectory>(std::move(path), fd);
}

}  // namespace tamrix::host
