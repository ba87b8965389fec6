#include "platform/host_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host_descriptors.h"
#include "platform/host_process_stat.h"
#include "platform/host_scratch_directory.h"

extern char** environ;

namespace tamrix::host {
namespace {

// The grace the destructor gives a child that still runs.
constexpr int DestructorGraceMs = 100;
// The steps of waiting without a process descriptor: short at first, for
// the children that end soon.
constexpr int FirstPollStepMs = 1;
constexpr int LastPollStepMs = 20;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  return fd < 0 ? -1 : static_cast<int>(fd);
#else
  static_cast<void>(pid);
  return -1;
#endif
}

std::int64_t Milliseconds(const rusage& usage) {
  const auto ms = [](const timeval& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_usec / 1000;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

enum class End { Running, Ended, Lost };

class HostChildProcess final : public ChildProcess {
 public:
  HostChildProcess(pid_t pid, int pidFd) : pid_(pid), pidFd_(pidFd) {}
  ~HostChildProcess() override { Stop(DestructorGraceMs); }
  HostChildProcess(const HostChildProcess&) = delete;
  HostChildProcess& operator=(const HostChildProcess&) = delete;

  ChildStatus Wait(int milliseconds) override {
    if (!finished_) {
      const End end = AwaitEnd(milliseconds);
      if (end != End::Running) Finish(end);
    }
    return status_;
  }

  std::int64_t ProcessorMilliseconds() override {
    if (!finished_) {
      const std::int64_t ms = ProcessorMillisecondsOf(pid_);
      if (ms >= 0) return lastMs_ = std::max(lastMs_, ms);
    }
    return lastMs_;
  }

  ChildStatus Stop(int graceMilliseconds) override {
    if (finished_) return status_;
    End end = Look();
    if (end == End::Running) {
      Signal(SIGTERM);
      Signal(SIGCONT);  // a stopped child can only act on SIGTERM when it goes on
      end = AwaitEnd(graceMilliseconds);
    }
    Finish(end);
    return status_;
  }

 private:
  // Whether the child has ended, without reaping it: its pid, and so its
  // process group id, stays reserved until it is reaped.
  End Look() {
    siginfo_t info{};
    int result;
    do {
      result = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return End::Lost;
    return info.si_pid == pid_ ? End::Ended : End::Running;
  }

  // To the child's group; to the child alone should it have left it, so
  // that it is never left running.
  void Signal(int signal) {
    if (kill(-pid_, signal) != 0) kill(pid_, signal);
  }

  End AwaitEnd(int milliseconds) {
    const std::int64_t deadline = NowMs() + std::max(milliseconds, 0);
    int step = FirstPollStepMs;
    for (;;) {
      const End end = Look();
      const std::int64_t left = deadline - NowMs();
      if (end != End::Running || left <= 0) return end;
      if (pidFd_ >= 0) {
        pollfd entry{pidFd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
          close(pidFd_);  // polled no more: the steps below go on instead
          pidFd_ = -1;
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(step, left)));
        step = std::min(step * 2, LastPollStepMs);
      }
    }
  }

  // Ends what the child left in its group and reaps the child, with SIGKILL
  // to it first when it still runs.
  void Finish(End end) {
    finished_ = true;
    if (end == End::Lost) {
      status_.state = ChildState::Lost;
    } else {
      Signal(SIGKILL);
      int wstatus = 0;
      rusage usage{};
      pid_t reaped;
      do {
        reaped = wait4(pid_, &wstatus, 0, &usage);
      } while (reaped < 0 && errno == EINTR);
      if (reaped != pid_) {
        status_.state = ChildState::Lost;
      } else if (WIFEXITED(wstatus)) {
        status_ = {ChildState::Exited, WEXITSTATUS(wstatus)};
      } else {
        status_ = {ChildState::Signalled, WTERMSIG(wstatus)};
      }
      // Its own time is part of that, with that of the children it reaped.
      if (reaped == pid_) lastMs_ = std::max(lastMs_, Milliseconds(usage));
    }
    if (pidFd_ >= 0) close(pidFd_);
    pidFd_ = -1;
  }

  pid_t pid_;
  int pidFd_;
  bool finished_ = false;
  ChildStatus status_;
  std::int64_t lastMs_ = -1;
};

// What posix_spawn needs, freed however the start ends.
struct SpawnSetup {
  SpawnSetup() {
    actionsOk = posix_spawn_file_actions_init(&actions) == 0;
    attributesOk = posix_spawnattr_init(&attributes) == 0;
  }
  ~SpawnSetup() {
    if (actionsOk) posix_spawn_file_actions_destroy(&actions);
    if (attributesOk) posix_spawnattr_destroy(&attributes);
    for (const int fd : {logFd, directoryFd}) {
      if (fd >= 0) close(fd);
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool actionsOk = false;
  bool attributesOk = false;
  int logFd = -1;
  int directoryFd = -1;
};

// A name that reaches the system whole: it holds no NUL.
bool WholeName(const std::string& text) { return text.find('\0') == std::string::npos; }

// The program as the child finds it after it changed its directory: a
// relative path made absolute.
std::string ProgramPath(const std::string& program) {
  if (program.find('/') == std::string::npos || program.front() == '/') return program;
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return program;
  std::string path = std::string(cwd) + "/" + program;
  std::free(cwd);
  return path;
}

// Opens the log for the child's output (/dev/null for none) into `fd`;
// false with errno when it cannot be. The open does not wait for the
// reader of a pipe; the child's writes then do.
bool OpenLog(const std::string& path, int& fd) {
  if (path.empty()) {
    fd = open("/dev/null", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    return fd >= 0;
  }
  fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0 || !ClearNonBlocking(fd)) return false;
  // An existing file keeps its mode through the open; a log holds what the
  // child says, for this user alone.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)fchmod(fd, S_IRUSR | S_IWUSR);
  return true;
}

// Standard input from /dev/null, output and error to the log, the working
// directory, and nothing else of this program's open files; in a group of
// its own, with every signal at its default and none blocked.
int PrepareSpawn(SpawnSetup& setup) {
  if (!setup.actionsOk || !setup.attributesOk) return ENOMEM;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc = posix_spawnattr_setflags(
      &setup.attributes,
      static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attributes, 0);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawn_file_actions_t* actions = &setup.actions;
  if (rc == 0) rc = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions, setup.logFd, 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions, setup.logFd, 2);
  if (rc == 0 && setup.directoryFd >= 0) {
    rc = posix_spawn_file_actions_addfchdir_np(actions, setup.directoryFd);
  }
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions, 3);
  return rc;
}

class HostProcessHost final : public ProcessHost {
 public:
  std::unique_ptr<ScratchDirectory> MakeScratchDirectory(std::string& error) override {
    return host::MakeScratchDirectory(error);
  }
  std::unique_ptr<ChildProcess> Start(const ChildCommand& command, std::string& error) override {
    return StartChild(command, ChildWaiting::Descriptor, error);
  }
  std::int64_t MonotonicMilliseconds() override { return NowMs(); }
};

}  // namespace

std::unique_ptr<ChildProcess> StartChild(const ChildCommand& command, ChildWaiting waiting,
                                         std::string& error) {
  const std::string failure = "cannot start " + command.program + ": ";
  if (command.program.empty()) {
    error = "cannot start a program without a name";
    return nullptr;
  }
  const bool whole = WholeName(command.program) && WholeName(command.directory) &&
                     WholeName(command.logPath) &&
                     std::all_of(command.arguments.begin(), command.arguments.end(), WholeName);
  if (!whole) {
    error = failure + "a name or argument holds a NUL character";
    return nullptr;
  }
  SpawnSetup setup;
  if (!command.directory.empty()) {
    setup.directoryFd = open(command.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (setup.directoryFd < 0 || faccessat(setup.directoryFd, ".", X_OK, AT_EACCESS) != 0) {
      const int code = errno;
      error = failure + "cannot enter " + command.directory + ": " + std::strerror(code);
      return nullptr;
    }
  }
  if (!OpenLog(command.logPath, setup.logFd)) {
    const int code = errno;
    error = failure + "cannot write " + command.logPath + ": " + std::strerror(code);
    return nullptr;
  }
  int rc = PrepareSpawn(setup);
  if (rc != 0) {
    error = failure + std::strerror(rc);
    return nullptr;
  }
  const std::string program = ProgramPath(command.program);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& argument : command.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp searches PATH for a name without '/' and, unlike execvp,
  // never hands a file it cannot execute to a shell.
  rc = program.find('/') == std::string::npos
           ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                          environ)
           : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                         environ);
  if (rc != 0) {
    error = failure + std::strerror(rc);
    return nullptr;
  }
  const int pidFd = waiting == ChildWaiting::Descriptor ? OpenProcessDescriptor(pid) : -1;
  return std::make_unique<HostChildProcess>(pid, pidFd);
}

}  // namespace tamrix::host

namespace tamrix {

std::unique_ptr<ProcessHost> MakeHostProcessHost() {
  return std::make_unique<host::HostProcessHost>();
}

}  // namespace tamrix
