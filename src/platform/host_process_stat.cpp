#include "platform/host_process_stat.h"

#include <unistd.h>

#include <charconv>
#include <string>

#include "platform/host_small_file.h"

namespace tamrix::host {
namespace {

// Far more than a line of /proc/PID/stat ever holds.
constexpr std::size_t StatLimit = 4096;
// After the command name: state, ppid, pgrp, session, tty_nr, tpgid,
// flags, minflt, cminflt, majflt, cmajflt, then utime and stime.
constexpr int FieldsBeforeUtime = 11;

bool NextNumber(std::string_view& rest, std::int64_t& value) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || value < 0) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return true;
}

}  // namespace

std::int64_t ProcessorTicksOfStatLine(std::string_view line) {
  // The name ends at the last ')': it may hold one itself.
  const std::size_t close = line.rfind(')');
  if (close == std::string_view::npos || line.find('(') > close) return -1;
  std::string_view rest = line.substr(close + 1);
  for (int field = 0; field < FieldsBeforeUtime; ++field) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t end = rest.find(' ');
    if (rest.empty() || end == std::string_view::npos) return -1;
    rest.remove_prefix(end);
  }
  std::int64_t user = 0;
  std::int64_t system = 0;
  if (!NextNumber(rest, user) || !NextNumber(rest, system)) return -1;
  return user + system;
}

std::int64_t ProcessorMillisecondsOf(pid_t pid) {
  static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return -1;
  std::string line;
  std::string error;
  if (!ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", StatLimit, line, error)) return -1;
  const std::int64_t ticks = ProcessorTicksOfStatLine(line);
  return ticks < 0 ? -1 : ticks * 1000 / ticksPerSecond;
}

}  // namespace tamrix::host
