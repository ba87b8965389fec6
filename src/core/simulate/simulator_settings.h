// How the program runs the external 8051 simulator, and what its start-up
// probe found of it.
#pragma once

#include <cstdint>
#include <string>

#include "core/simulate/simulator_script.h"

namespace tamrix {

struct SimulatorSettings {
  std::string program = "s51";  // a path, or a name looked up on PATH
  std::uint32_t xtalHz = DefaultXtalHz;
  // A simulator that uses no processor time for this long has stopped
  // answering: it is ended.
  int watchdogSeconds = 10;
};

// Whether the simulator replays and records as this program expects: the
// probe's answer, kept once it found the simulator fit.
struct SimulatorProbe {
  bool checked = false;
  bool fit = false;
  std::string version;  // as the simulator names itself ("0.6.4")
  std::string message;  // why it is not fit
};

}  // namespace tamrix
