// A simulation run: the stimulus in a store and a firmware image through
// the 8051 simulator (ucsim's s51, a batch child in a scratch directory of
// its own, under a watchdog) to a result in another store.
#pragma once

#include <cstdint>
#include <string>

#include "core/global_state.h"
#include "core/simulate/simulator_settings.h"
#include "core/store/store.h"
#include "platform/child_process.h"
#include "platform/file_system.h"

namespace tamrix {

// What a caller sees of a run while it goes on.
class SimulationMonitor {
 public:
  virtual ~SimulationMonitor() = default;
  // About every SimulationPollMilliseconds while the simulator runs, with
  // the simulated time its result has reached (microseconds); false ends
  // the run.
  virtual bool Running(std::int32_t simulatedUs) = 0;
};

inline constexpr int SimulationPollMilliseconds = 50;

enum class SimulationOutcome { Done, Stopped, Failed };

struct SimulationReport {
  SimulationOutcome outcome = SimulationOutcome::Failed;
  std::string message;           // Failed: why, in a sentence
  double simulatorSeconds = -1;  // the processor time the simulator reported
};

struct SimulationJob {
  std::string firmware;  // an Intel HEX image, named as the file system opens it
  std::int32_t end = 0;  // microseconds, at least 1
};

// Probes the simulator unless `probe` found it fit already.
void ProbeSimulator(ProcessHost& host, const SimulatorSettings& settings, SimulatorProbe& probe,
                    SimulationMonitor& monitor);

// Runs the stimulus's ports 00..03 up to job.end through the simulator
// with the firmware. Done: `result` (emptied first) holds every change of
// the four ports' values and a mark for each interrupt taken, the names of
// the stimulus's ports and pins, and g.MaxTime is at least the end.
// Stopped (the monitor said so) or Failed: the result is empty. Nothing
// is left on the disk either way. May throw std::bad_alloc when the
// machine's memory runs out while the result is read.
SimulationReport RunSimulation(ProcessHost& host, FileSystem& files,
                               const SimulatorSettings& settings, SimulatorProbe& probe,
                               const SimulationJob& job, const Store& stimulus, GlobalState& g,
                               Store& result, SimulationMonitor& monitor);

}  // namespace tamrix
