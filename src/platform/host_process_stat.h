// The processor time of a running process, from what the kernel reports of
// it in /proc.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

namespace tamrix::host {

// utime + stime (clock ticks) of a line of /proc/PID/stat; -1 when the line
// is not one. The command name in it may hold spaces and parentheses.
std::int64_t ProcessorTicksOfStatLine(std::string_view line);

// The processor time (user + system) process `pid` has used, in
// milliseconds; -1 when it cannot be read.
std::int64_t ProcessorMillisecondsOf(pid_t pid);

}  // namespace tamrix::host
