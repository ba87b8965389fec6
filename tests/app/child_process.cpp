/*
 * Starts a program with its standard output on a pipe, reads that pipe line by line and collects
 * the exit code, with deadlines on reading and waiting. Two members carry the state between calls:
 * pid_ is -1 when there is no child to wait for, and out_ is -1 when there is nothing left to
 * read. Text read beyond a line end waits in pending_ for the next ReadLine.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "support/run_program.h"

namespace tamrix::testing {

using Clock = std::chrono::steady_clock;

// The loop steps from colon to colon. With "/a:/b" it tries /a, moves start to 3, tries /b, and
// stops at start 6, past the length 5.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

ChildProcess::~ChildProcess() {
  Kill();
  if (out_ >= 0) close(out_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnv, const std::string& errPath,
                         const std::string& workDir) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  // Prepared before the fork, so the child makes little more than system calls. The pointer arrays
  // point into args and env, which must not change before execve.
  std::vector<std::string> env = ProcessEnvironment(extraEnv);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Its own process group, so that a kill reaches what it starts too.
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int err =
        open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(pipeFds[1], 1);
    if (err >= 0) dup2(err, 2);
    close(pipeFds[0]);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    execve(argp[0], argp.data(), envp.data());
    // Reached only when execve failed. Start has already returned true in the parent, so the
    // failure shows up as exit code 127 in Wait.
    _exit(127);
  }
  // While the parent held a write end, reading would never see the end of the output.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  return true;
}

bool ChildProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  return waitpid(pid_, &status, WNOHANG) == 0;
}

int ChildProcess::Wait(std::chrono::milliseconds deadline) {
  if (pid_ < 0) return -1;
  const auto end = Clock::now() + deadline;
  for (;;) {
    int status = 0;
    // Asked before the deadline is checked, so a child that has already exited still gives its
    // code however little time is left.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // The system may reuse the number once the exit is collected, so a later Kill must not
      // signal it.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (done < 0 || Clock::now() >= end) {
      Kill();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    const std::size_t lineEnd = pending_.find('\n');
    if (lineEnd != std::string::npos) {
      std::string line = pending_.substr(0, lineEnd);
      pending_.erase(0, lineEnd + 1);
      return line;
    }
    // Computed anew each time round, so output that trickles in cannot stretch the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (out_ < 0 || left.count() <= 0) return "";
    pollfd watch{out_, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) return "";
    char buffer[256];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      std::string rest = pending_;
      pending_.clear();
      return rest;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ChildProcess::Kill() {
  if (pid_ < 0) return;
  // The negative number reaches the whole group; the second kill covers a child that has not yet
  // made its group.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ChildProcess::ReadAll(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  std::string text;
  while (out_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    const std::string line = ReadLine(left);
    if (!line.empty()) text += line + "\n";
  }
  return text;
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
             std::chrono::milliseconds deadline, std::string* output) {
  const auto end = Clock::now() + deadline;
  ChildProcess child;
  if (!child.Start(argv, extraEnv)) return -1;
  // Read before waiting, because a child that fills the pipe would block and never exit. Both
  // steps share one deadline.
  const std::string text = child.ReadAll(deadline);
  if (output) *output = text;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return child.Wait(std::max(left, std::chrono::milliseconds(1)));
}

}  // namespace tamrix::testing
