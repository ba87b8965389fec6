// Helpers of the file tests: a working directory and a run without root.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix::testing {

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
