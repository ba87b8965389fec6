// Programs run as batch child processes (an external simulator, say), and
// private scratch directories for the files they take and give.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tamrix {

struct ChildCommand {
  // A path (a relative one from this program's working directory), or a
  // name searched on PATH (no shell, ever).
  std::string program;
  std::vector<std::string> arguments;  // after the program name, passed as they are
  std::string directory;               // the child's working directory; empty: this program's
  // Standard output and error go here (created, truncated, mode 0600);
  // empty: they are discarded.
  std::string logPath;
};

enum class ChildState { Running, Exited, Signalled, Lost };

struct ChildStatus {
  ChildState state = ChildState::Running;
  int code = 0;  // the exit code (Exited) or the signal (Signalled)
};

// A started child. Standard input is /dev/null; it runs in its own process
// group so that a terminal's Ctrl-C does not reach it and Stop ends any
// grandchild too. The destructor stops a child that still runs (as Stop
// with a short grace) and always reaps it: no zombie, no orphan. Whatever
// the child leaves running in its group when it ends is ended with it.
// Lost: the child was reaped by someone else (SIGCHLD ignored, say), so
// its status is unknown.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  // Waits at most `milliseconds` (0 or less: just looks) for the child to end.
  virtual ChildStatus Wait(int milliseconds) = 0;
  // Processor time (user + system) the child has used so far, in
  // milliseconds; -1 when it cannot be known. A child that hangs (blocked
  // on something, stopped) does not make this grow: the caller's watchdog
  // uses it. Once the child has ended it stays at its final value.
  virtual std::int64_t ProcessorMilliseconds() = 0;
  // Ends the child: SIGTERM to its group, SIGKILL when it has not ended
  // after `graceMilliseconds`; reaps it. Its final status (that of its own
  // end when it had already ended).
  virtual ChildStatus Stop(int graceMilliseconds) = 0;
};

// A private directory (mode 0700) made with mkdtemp under $TMPDIR, else
// /tmp; removed with everything in it when the object goes. The removal
// never follows a symbolic link out of it.
class ScratchDirectory {
 public:
  virtual ~ScratchDirectory() = default;
  virtual const std::string& Path() const = 0;  // absolute
  // The path of a file `name` (a plain name, no '/') in it.
  virtual std::string FilePath(std::string_view name) const = 0;
  // A new file in it for writing (bytes as they stand; WriteLine adds LF
  // only), replacing one of that name; Commit flushes and closes; false on
  // any failure. nullptr when it cannot be created.
  virtual std::unique_ptr<TextOutput> Create(std::string_view name) = 0;
  // A file in it opened for reading; Read continues from where it stopped,
  // so a file that another process is still writing can be followed (a
  // read that returns 0 now may return more bytes later). nullptr when it
  // cannot be opened.
  virtual std::unique_ptr<ByteInput> Open(std::string_view name) = 0;
};

class ProcessHost {
 public:
  virtual ~ProcessHost() = default;
  // nullptr with `error` (a sentence) when no directory can be made.
  virtual std::unique_ptr<ScratchDirectory> MakeScratchDirectory(std::string& error) = 0;
  // nullptr with `error` (a clear sentence: "cannot start s51: No such file
  // or directory", say) when the program cannot be started; a program that
  // cannot be executed is reported here, not by an exit code later. May be
  // called from any thread.
  virtual std::unique_ptr<ChildProcess> Start(const ChildCommand& command, std::string& error) = 0;
  // A monotonic clock, for timeouts and progress.
  virtual std::int64_t MonotonicMilliseconds() = 0;
};

std::unique_ptr<ProcessHost> MakeHostProcessHost();

}  // namespace tamrix
