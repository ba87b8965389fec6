// The batch simulation (tamrix --simulate FIRMWARE IN OUT): a firmware
// image and a stimulus file through the 8051 simulator to a result file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/vcd/vcd_mapping.h"
#include "platform/child_process.h"
#include "platform/file_system.h"
#include "platform/heap.h"
#include "simulate/run_simulation.h"

namespace tamrix {

struct SimulateRequest {
  std::string firmware;
  std::string input;
  std::string output;
  int run = 0;  // of an HSO input; 0: not given (the first)
  std::vector<VcdPortMap> maps;
  std::optional<std::int32_t> endUs;  // none: the stimulus's last time
  SimulatorSettings settings;
  // The simulated time reached on one line of `err` that is rewritten (for
  // a terminal), and wiped at the end.
  bool showProgress = false;
};

// Exit codes of a simulation.
inline constexpr int SimulateDone = 0;
inline constexpr int SimulateFailed = 1;  // the simulator failed, or a file could not be read
inline constexpr int SimulateUsage = 2;   // also a stimulus that goes on past the end

// Asked while the simulator runs; true ends the run (a close request).
using SimulateInterrupt = bool (*)();

int RunSimulateCommand(const SimulateRequest& request, FileSystem& files, ProcessHost& host,
                       Heap& heap, std::ostream& err, SimulateInterrupt interrupted = nullptr);

}  // namespace tamrix
