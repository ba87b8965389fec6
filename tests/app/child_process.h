// Child processes that run beside a test (an X server, the windowed
// program), each with a deadline so that no test can hang.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tamrix::testing {

// The full path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills a child that still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a path) in `workDir` ("": this one) with the environment
  // and `extraEnv` (see ProcessEnvironment); standard output goes to a pipe that ReadLine reads,
  // standard error to `errPath` ("": /dev/null). False when it could not
  // be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
             const std::string& errPath = "", const std::string& workDir = "");
  // Waits for the exit; the exit code, or -1 when the deadline passed (the
  // child is then killed) or it did not exit normally.
  int Wait(std::chrono::milliseconds deadline);
  // Reads standard output until a line end or the deadline; "" on none.
  std::string ReadLine(std::chrono::milliseconds deadline);
  // Reads standard output until it closes or the deadline passes.
  std::string ReadAll(std::chrono::milliseconds deadline);
  void Kill();
  bool Running();
  // The child's process id while it runs (-1 before Start and after Wait).
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// Runs a program to its end within the deadline; its exit code (-1 on
// timeout) and its standard output.
int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
             std::chrono::milliseconds deadline, std::string* output = nullptr);

}  // namespace tamrix::testing
