// A temporary directory for file tests, removed with everything in it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace tamrix::testing {

struct FileTestDir {
  FileTestDir() : path(MakeTempDir()) {}
  ~FileTestDir() {
    std::error_code ignored;
    // Permissions a test took away must not stop the clean-up.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  FileTestDir(const FileTestDir&) = delete;
  FileTestDir& operator=(const FileTestDir&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(*this / name, bytes);
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(*this / name); }
  void MakeDir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

  // Every entry of the directory, hidden ones too, sorted.
  std::vector<std::string> Entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(sub.empty() ? path : *this / sub)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;
};

// Runs the test in `dir` as the working directory and goes back afterwards.
struct WorkingDirectory {
  explicit WorkingDirectory(const std::string& dir) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
  }
  std::filesystem::path previous;
};

// Runs `body` without root's rights, which would pass every permission
// check: as root in a child process that has become "nobody", else at once.
// Returns the body's result (0..254), or -1 when that cannot be arranged.
inline int RunWithoutRoot(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(body() & 0xFF);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace tamrix::testing
