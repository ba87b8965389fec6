// What the simulator's log of a batch run tells: its version, whether the
// firmware was loaded, why the run stopped, and a reason to show when
// something went wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrix {

struct SimulatorLog {
  std::string version;                    // "0.6.4"; empty: no banner
  std::optional<std::int64_t> wordsRead;  // of the firmware image; none: no load reported
  bool stoppedAtEnd = false;              // the stop variable's break ended the run
  std::string stop;                       // the line of the last stop ("Stop at 0x0012: ...")
  std::string problem;                    // the first line that reports an error
  double simulatedSeconds = -1;           // of the last run; -1: not reported
  double hostSeconds = -1;                // processor time it took; -1: not reported
};

SimulatorLog ReadSimulatorLog(std::string_view log);

// The reason of a failed run in one line, from the log: the first error
// the simulator reported, else why it stopped, else its last line.
std::string SimulatorFailureReason(const SimulatorLog& parsed, std::string_view log);

}  // namespace tamrix
