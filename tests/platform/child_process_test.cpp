// Child processes: what they are given (arguments, directory, input, log),
// what comes back (exit codes, signals, errors at the start), how they are
// ended with everything they started, and their processor time. Every test
// runs with both ways of waiting: a process descriptor and polling.
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_test_dir.h"
#include "platform/host_child_process.h"

namespace tamrix {
namespace {

using host::ChildWaiting;

// Far longer than anything here takes: a bound on a wait, never its length.
constexpr int LimitMs = 60000;

bool Eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Everything a scratch file holds now.
std::string ReadAll(ScratchDirectory& dir, const std::string& name) {
  auto input = dir.Open(name);
  if (!input) return "(cannot open " + name + ")";
  std::string text;
  char buffer[4096];
  for (std::int64_t n; (n = input->Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void WriteScratchFile(ScratchDirectory& dir, const std::string& name, const std::string& text) {
  auto out = dir.Create(name);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->WriteBytes(text));
  ASSERT_TRUE(out->Commit());
}

// The process state letter of /proc/PID/stat, or 0 when there is none.
char ProcessState(pid_t pid) {
  const std::string line = testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// A process that has ended: gone, or a zombie nobody reaps yet (an orphan
// waits for the system's first process to reap it).
bool Ended(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  const char state = ProcessState(pid);
  return state == 'Z' || state == 'X';
}

// A signal ignored by this program while the object lives.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, &previous_);
  }
  ~IgnoredSignal() { sigaction(signal_, &previous_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

const char* StateName(ChildState state) {
  switch (state) {
    case ChildState::Running:
      return "running";
    case ChildState::Exited:
      return "exited";
    case ChildState::Signalled:
      return "signalled";
    case ChildState::Lost:
      return "lost";
  }
  return "?";
}

std::string Describe(const ChildStatus& status) {
  return std::string(StateName(status.state)) + " " + std::to_string(status.code);
}

class ChildProcessTest : public ::testing::TestWithParam<ChildWaiting> {
 protected:
  void SetUp() override {
    std::string error;
    scratch_ = host_->MakeScratchDirectory(error);
    ASSERT_TRUE(scratch_) << error;
  }

  std::unique_ptr<ChildProcess> Start(const ChildCommand& command) {
    std::string error;
    auto child = host::StartChild(command, GetParam(), error);
    EXPECT_TRUE(child) << error;
    return child;
  }

  // /bin/sh on a script `body` with `arguments`, in the scratch directory,
  // with its output in the file "log" there.
  std::unique_ptr<ChildProcess> StartScript(const std::string& body,
                                            const std::vector<std::string>& arguments = {}) {
    const std::string name = "script" + std::to_string(++scripts_) + ".sh";
    WriteScratchFile(*scratch_, name, body + "\n");
    ChildCommand command{
        "/bin/sh", {scratch_->FilePath(name)}, scratch_->Path(), scratch_->FilePath("log")};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return Start(command);
  }

  // The number a script wrote as a line into the file `name`, once it is
  // there.
  pid_t NumberFrom(const std::string& name) {
    std::string text;
    const bool there = Eventually([&] {
      text = ReadAll(*scratch_, name);
      return !text.empty() && text.back() == '\n';
    });
    return there ? static_cast<pid_t>(std::atol(text.c_str())) : -1;
  }

  bool AwaitFile(const std::string& name) {
    return Eventually([&] { return scratch_->Open(name) != nullptr; });
  }

  std::string Log() { return ReadAll(*scratch_, "log"); }

  std::unique_ptr<ProcessHost> host_ = MakeHostProcessHost();
  std::unique_ptr<ScratchDirectory> scratch_;
  int scripts_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Waiting, ChildProcessTest,
                         ::testing::Values(ChildWaiting::Descriptor, ChildWaiting::Polling),
                         [](const auto& param) {
                           return param.param == ChildWaiting::Descriptor ? "Descriptor"
                                                                          : "Polling";
                         });

TEST_P(ChildProcessTest, ExitCodesAndSignalsComeBack) {
  struct Case {
    const char* script;
    ChildState state;
    int code;
  };
  const Case cases[] = {
      {"exit 0", ChildState::Exited, 0},
      {"exit 3", ChildState::Exited, 3},
      {"exit 255", ChildState::Exited, 255},
      {"kill -USR1 $$", ChildState::Signalled, SIGUSR1},
      {"kill -KILL $$", ChildState::Signalled, SIGKILL},
  };
  for (const Case& c : cases) {
    auto child = StartScript(c.script);
    ASSERT_TRUE(child);
    const ChildStatus status = child->Wait(LimitMs);
    EXPECT_EQ(Describe(status), Describe({c.state, c.code})) << c.script;
    // Known from then on, and Stop changes nothing of it.
    EXPECT_EQ(Describe(child->Wait(0)), Describe(status)) << c.script;
    EXPECT_EQ(Describe(child->Stop(0)), Describe(status)) << c.script;
  }
}

// The program ignores or blocks signals of its own (a broken pipe, say);
// the child starts with all of them at their defaults.
TEST_P(ChildProcessTest, SignalsIgnoredOrBlockedHereAreAtTheirDefaultsInTheChild) {
  std::unique_ptr<ChildProcess> ignored;
  {
    IgnoredSignal usr1(SIGUSR1);
    ignored = StartScript("kill -USR1 $$");
  }
  ASSERT_TRUE(ignored);
  EXPECT_EQ(Describe(ignored->Wait(LimitMs)), Describe({ChildState::Signalled, SIGUSR1}));

  sigset_t usr1;
  sigset_t before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
  auto blocked = StartScript("kill -USR1 $$");
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
  ASSERT_TRUE(blocked);
  EXPECT_EQ(Describe(blocked->Wait(LimitMs)), Describe({ChildState::Signalled, SIGUSR1}));
}

TEST_P(ChildProcessTest, TheLogTakesOutputAndErrorReplacesAnOldOneAndIsPrivate) {
  WriteScratchFile(*scratch_, "log", "an older and much longer log of an earlier run\n");
  ASSERT_EQ(chmod(scratch_->FilePath("log").c_str(), 0644), 0);
  auto child = StartScript("echo out; echo err >&2; echo more");
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  EXPECT_EQ(Log(), "out\nerr\nmore\n");
  struct stat st {};
  ASSERT_EQ(stat(scratch_->FilePath("log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_P(ChildProcessTest, StandardInputIsAtItsEndAtOnce) {
  auto child = StartScript("readlink /proc/$$/fd/0; cat; echo end");
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  EXPECT_EQ(Log(), "/dev/null\nend\n");
}

TEST_P(ChildProcessTest, NoOtherOpenFileOfThisProgramReachesTheChild) {
  // Opened without close-on-exec, as a library might; far above the few
  // descriptors of the shell.
  const int opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  const int leaked = fcntl(opened, F_DUPFD, 100);
  close(opened);
  ASSERT_GE(leaked, 100);
  auto child = StartScript("ls /proc/$$/fd");
  close(leaked);
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  // The shell's own descriptors (0 to 2, and the script it reads) only.
  const std::string log = Log();
  EXPECT_EQ(log.find("\n" + std::to_string(leaked) + "\n"), std::string::npos) << log;
}

TEST_P(ChildProcessTest, RunsInTheDirectoryGiven) {
  const std::string dir = scratch_->FilePath("a dir");
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  WriteScratchFile(*scratch_, "pwd.sh", "pwd -P\n");
  auto child = Start({"/bin/sh", {scratch_->FilePath("pwd.sh")}, dir, scratch_->FilePath("log")});
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  EXPECT_EQ(Log(), std::filesystem::canonical(dir).string() + "\n");
}

// A relative program path and log path are taken from this program's
// working directory, not from the child's.
TEST_P(ChildProcessTest, RelativePathsAreThoseOfThisProgram) {
  ASSERT_TRUE(std::filesystem::create_directory(scratch_->FilePath("sub")));
  WriteScratchFile(*scratch_, "run.sh", "#!/bin/sh\necho ran in \"$(basename \"$PWD\")\"\n");
  ASSERT_EQ(chmod(scratch_->FilePath("run.sh").c_str(), 0700), 0);
  testing::WorkingDirectory here(scratch_->Path());
  auto child = Start({"./run.sh", {}, scratch_->FilePath("sub"), "log"});
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  EXPECT_EQ(Log(), "ran in sub\n");
}

// A name without '/' is searched on PATH, and no argument goes through a
// shell: spaces, quotes, '$', '*' and empty ones arrive as they are.
TEST_P(ChildProcessTest, ArgumentsArriveAsTheyAre) {
  const std::vector<std::string> arguments = {
      "-c", "printf '[%s]\\n' \"$@\"", "name", "two words", "", "$HOME", "*", "a'b\"c", "x\\y;z"};
  auto child = Start({"sh", arguments, scratch_->Path(), scratch_->FilePath("log")});
  ASSERT_TRUE(child);
  EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 0}));
  EXPECT_EQ(Log(), "[two words]\n[]\n[$HOME]\n[*]\n[a'b\"c]\n[x\\y;z]\n");
}

TEST_P(ChildProcessTest, WaitReturnsAtItsTimeWhileTheChildRuns) {
  auto child = StartScript("exec sleep 1000");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Wait(0).state, ChildState::Running);
  EXPECT_EQ(child->Wait(20).state, ChildState::Running);
  EXPECT_EQ(child->Wait(-1).state, ChildState::Running);
  EXPECT_EQ(Describe(child->Stop(LimitMs)), Describe({ChildState::Signalled, SIGTERM}));
}

TEST_P(ChildProcessTest, StopEndsAChildWithSigtermOrElseSigkill) {
  struct Case {
    const char* script;  // writes the file "ready" once it is as described
    int grace;
    int signal;
  };
  const Case cases[] = {
      {"echo > ready; exec sleep 1000", LimitMs, SIGTERM},
      {"echo > ready; kill -STOP $$; exit 5", LimitMs, SIGTERM},
      {"trap '' TERM; echo > ready; while :; do :; done", 100, SIGKILL},
      {"trap '' TERM; echo > ready; exec sleep 1000", 100, SIGKILL},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(scratch_->FilePath("ready"));
    auto child = StartScript(c.script);
    ASSERT_TRUE(child);
    ASSERT_TRUE(AwaitFile("ready")) << c.script;
    const ChildStatus status = child->Stop(c.grace);
    EXPECT_EQ(Describe(status), Describe({ChildState::Signalled, c.signal})) << c.script;
    EXPECT_EQ(Describe(child->Stop(0)), Describe(status)) << c.script;
    EXPECT_EQ(Describe(child->Wait(0)), Describe(status)) << c.script;
  }
}

// Whatever a child started in its group ends with it: when it is stopped,
// when it ends on its own, and when its object goes.
TEST_P(ChildProcessTest, GrandchildrenEndWithTheChild) {
  enum class Ending { Stop, Exit, Destroy };
  struct Case {
    const char* script;  // writes the grandchild's pid into "grandchild"
    Ending ending;
  };
  const Case cases[] = {
      {"trap '' TERM; sleep 1000 & echo $! > grandchild; wait", Ending::Stop},
      {"(trap '' TERM; exec sleep 1000) & echo $! > grandchild; wait", Ending::Stop},
      {"(trap '' TERM; exec sleep 1000) & echo $! > grandchild; exit 4", Ending::Exit},
      {"(trap '' TERM; exec sleep 1000) & echo $! > grandchild; wait", Ending::Destroy},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(scratch_->FilePath("grandchild"));
    auto child = StartScript(c.script);
    ASSERT_TRUE(child);
    const pid_t grandchild = NumberFrom("grandchild");
    ASSERT_GT(grandchild, 1) << c.script;
    switch (c.ending) {
      case Ending::Stop:
        EXPECT_EQ(child->Stop(100).state, ChildState::Signalled) << c.script;
        break;
      case Ending::Exit:
        EXPECT_EQ(Describe(child->Wait(LimitMs)), Describe({ChildState::Exited, 4})) << c.script;
        break;
      case Ending::Destroy:
        ASSERT_EQ(kill(grandchild, 0), 0) << c.script;
        child.reset();
        break;
    }
    EXPECT_TRUE(Eventually([&] { return Ended(grandchild); })) << c.script;
  }
}

TEST_P(ChildProcessTest, TheDestructorReapsTheChildWhateverItDoes) {
  const char* scripts[] = {
      "echo $$ > pid; exit 7",
      "echo $$ > pid; exec sleep 1000",
      "trap '' TERM; echo $$ > pid; while :; do :; done",
  };
  for (const char* script : scripts) {
    std::filesystem::remove(scratch_->FilePath("pid"));
    auto child = StartScript(script);
    ASSERT_TRUE(child);
    const pid_t pid = NumberFrom("pid");
    ASSERT_GT(pid, 1) << script;
    child.reset();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << script;
    EXPECT_EQ(errno, ECHILD) << script;
  }
}

// The watchdog's measure: a busy child's processor time grows, that of a
// sleeping one stays put meanwhile, and both keep their final values.
TEST_P(ChildProcessTest, ProcessorTimeGrowsOnlyWhileTheChildComputes) {
  auto sleeper = StartScript("echo $$ > pid; exec sleep 1000");
  ASSERT_TRUE(sleeper);
  const pid_t sleeperPid = NumberFrom("pid");
  ASSERT_GT(sleeperPid, 1);
  // Once it is the sleep program, the sleeper has nothing more to compute.
  ASSERT_TRUE(Eventually([&] {
    const std::string comm =
        testing::ReadFileBytes("/proc/" + std::to_string(sleeperPid) + "/comm");
    return comm == "sleep\n";
  }));
  const std::int64_t asleep = sleeper->ProcessorMilliseconds();
  ASSERT_GE(asleep, 0);

  auto busy = StartScript("while :; do :; done");
  ASSERT_TRUE(busy);
  const std::int64_t first = busy->ProcessorMilliseconds();
  ASSERT_GE(first, 0);
  std::int64_t busyMs = first;
  // The busy child is the clock: long enough for the sleeper to show any
  // time it took.
  ASSERT_TRUE(Eventually([&] { return (busyMs = busy->ProcessorMilliseconds()) >= first + 200; }));
  EXPECT_LT(sleeper->ProcessorMilliseconds() - asleep, 50);

  ASSERT_EQ(busy->Stop(LimitMs).state, ChildState::Signalled);
  EXPECT_GE(busy->ProcessorMilliseconds(), busyMs);
  const std::int64_t final = busy->ProcessorMilliseconds();
  EXPECT_EQ(busy->ProcessorMilliseconds(), final);
  ASSERT_EQ(sleeper->Stop(LimitMs).state, ChildState::Signalled);
  EXPECT_GE(sleeper->ProcessorMilliseconds(), asleep);
}

// With SIGCHLD ignored the system reaps the child itself: its status is
// lost, and no wait hangs on it.
TEST_P(ChildProcessTest, AChildReapedElsewhereIsLost) {
  IgnoredSignal sigchld(SIGCHLD);
  auto ended = StartScript("exit 3");
  auto stopped = StartScript("exec sleep 1000");
  ASSERT_TRUE(ended && stopped);
  const ChildStatus endedStatus = ended->Wait(LimitMs);
  const ChildStatus stoppedStatus = stopped->Stop(LimitMs);
  EXPECT_EQ(endedStatus.state, ChildState::Lost);
  EXPECT_EQ(stoppedStatus.state, ChildState::Lost);
}

ChildCommand Command(const std::string& program, const std::string& directory = "",
                     const std::string& logPath = "") {
  return {program, {}, directory, logPath};
}

// A program that cannot be run is an error at the start, with the
// system's reason; a file that is no program is never handed to a shell.
TEST(ChildStart, WhatCannotBeStartedIsAnErrorAtOnce) {
  auto host = MakeHostProcessHost();
  std::string error;
  auto scratch = host->MakeScratchDirectory(error);
  ASSERT_TRUE(scratch) << error;
  WriteScratchFile(*scratch, "plain", "echo not a program\n");
  WriteScratchFile(*scratch, "no-program", "echo a shell would run this\n");
  ASSERT_EQ(chmod(scratch->FilePath("no-program").c_str(), 0700), 0);
  const std::string plain = scratch->FilePath("plain");
  const std::string noProgram = scratch->FilePath("no-program");
  const std::string none = scratch->FilePath("none");
  struct Case {
    const char* what;
    ChildCommand command;
    std::string error;
  };
  const Case cases[] = {
      {"missing path", Command("/nonexistent/s51"),
       "cannot start /nonexistent/s51: No such file or directory"},
      {"not on PATH", Command("tamrix-no-such-s51"),
       "cannot start tamrix-no-such-s51: No such file or directory"},
      {"not executable", Command(plain), "cannot start " + plain + ": Permission denied"},
      {"no program", Command(noProgram), "cannot start " + noProgram + ": Exec format error"},
      {"a directory", Command(scratch->Path()),
       "cannot start " + scratch->Path() + ": Permission denied"},
      {"missing directory", Command("/bin/sh", none),
       "cannot start /bin/sh: cannot enter " + none + ": No such file or directory"},
      {"log in a missing directory", Command("/bin/sh", "", none + "/log"),
       "cannot start /bin/sh: cannot write " + none + "/log: No such file or directory"},
      {"no name", Command(""), "cannot start a program without a name"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_EQ(host->Start(c.command, error), nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(ChildStart, ChildrenStartFromManyThreadsAtOnce) {
  auto host = MakeHostProcessHost();
  constexpr int Threads = 8;
  std::vector<ChildStatus> statuses(Threads);
  std::vector<std::thread> threads;
  for (int i = 0; i < Threads; ++i) {
    threads.emplace_back([&, i] {
      std::string error;
      auto child = host->Start({"/bin/sh", {"-c", "exit " + std::to_string(i)}, "", ""}, error);
      if (child) statuses[static_cast<std::size_t>(i)] = child->Wait(LimitMs);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < Threads; ++i) {
    EXPECT_EQ(Describe(statuses[static_cast<std::size_t>(i)]), Describe({ChildState::Exited, i}));
  }
}

TEST(ChildStart, TheClockGoesOn) {
  auto host = MakeHostProcessHost();
  const std::int64_t start = host->MonotonicMilliseconds();
  EXPECT_GE(start, 0);
  EXPECT_TRUE(Eventually([&] { return host->MonotonicMilliseconds() > start; }));
}

}  // namespace
}  // namespace tamrix
