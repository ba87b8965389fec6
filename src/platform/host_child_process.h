// Child processes on the host: started with posix_spawn, waited for
// through a process descriptor, or by polling where the kernel has none.
#pragma once

#include <memory>
#include <string>

#include "platform/child_process.h"

namespace tamrix::host {

enum class ChildWaiting {
  Descriptor,  // a pidfd, polled; polling waitpid when it cannot be had
  Polling,     // waitpid without blocking, in small steps
};

std::unique_ptr<ChildProcess> StartChild(const ChildCommand& command, ChildWaiting waiting,
                                         std::string& error);

}  // namespace tamrix::host
