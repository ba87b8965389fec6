#include "app/simulate/simulate_command.h"

#include <new>

#include "app/convert/convert.h"
#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"

namespace tamrix {
namespace {

constexpr std::int32_t LatestTime = 99'000'000;

class BatchMonitor final : public SimulationMonitor {
 public:
  explicit BatchMonitor(SimulateInterrupt interrupted) : interrupted_(interrupted) {}
  bool Running(std::int32_t) override { return interrupted_ == nullptr || !interrupted_(); }

 private:
  SimulateInterrupt interrupted_;
};

int Usage(std::ostream& err, const std::string& message) {
  err << "tamrix: " << message << '\n';
  return SimulateUsage;
}

std::string Us(std::int32_t time) { return std::to_string(time) + " us"; }

int Simulate(const SimulateRequest& request, FileSystem& files, ProcessHost& host, Heap& heap,
             std::ostream& err, SimulateInterrupt interrupted) {
  if (!IsHsoName(request.output) && !IsVcdName(request.output)) {
    return Usage(err, request.output + ": the result's extension must be .HSO or .VCD");
  }
  if (!IsBatchFormat(request.input)) {
    return Usage(err, request.input + ": the extension must be .HSI, .HSO or .VCD");
  }
  if (request.run > 0 && !IsHsoName(request.input)) return Usage(err, "--run needs an HSO input");
  if (!request.maps.empty() && !IsVcdName(request.input)) {
    return Usage(err, "--map needs a VCD input");
  }
  for (const std::string* other : {&request.input, &request.firmware}) {
    if (files.SameFile(*other, request.output)) {
      return Usage(err, request.output + " is the file " + *other + " itself; nothing was written");
    }
  }

  GlobalState g;
  FillMessageTable(g.Messages);
  Store stimulus(heap, g.OutOfMemory);
  bool refused = false;
  if (const int code = ReadBatchInput({request.input, request.run, request.maps}, g, stimulus,
                                      files, err, refused);
      code != ConvertOk) {
    return code == ConvertUsage ? SimulateUsage : SimulateFailed;
  }
  if (refused) {
    err << "tamrix: " << request.input
        << ": the stimulus has lines that were refused; nothing was simulated\n";
    return SimulateFailed;
  }
  const std::int32_t last = g.MaxTime;
  const std::int32_t end = request.endUs.value_or(last);
  if (end < 1) {
    return Usage(err, request.input + ": the stimulus ends at 0 us; give the end with --end US");
  }
  if (last > end) {
    return Usage(err, request.input + ": the stimulus goes on past the end: its last time is " +
                          Us(last) + ", the end " + Us(end) + "; nothing was simulated");
  }
  if (end > LatestTime) return Usage(err, "the end is above 99 000 000 us");

  GlobalState resultState;
  FillMessageTable(resultState.Messages);
  Store result(heap, resultState.OutOfMemory);
  SimulatorProbe probe;
  BatchMonitor monitor(interrupted);
  const SimulationReport report =
      RunSimulation(host, files, request.settings, probe, {request.firmware, end}, stimulus,
                    resultState, result, monitor);
  if (report.outcome == SimulationOutcome::Stopped) {
    err << "tamrix: the simulation was stopped; nothing was written\n";
    return SimulateFailed;
  }
  if (report.outcome == SimulationOutcome::Failed) {
    err << "tamrix: " << report.message << "; nothing was written\n";
    return SimulateFailed;
  }
  if (WriteBatchOutput(result, request.output, {}, files, err) != ConvertOk) return SimulateFailed;
  return SimulateDone;
}

}  // namespace

int RunSimulateCommand(const SimulateRequest& request, FileSystem& files, ProcessHost& host,
                       Heap& heap, std::ostream& err, SimulateInterrupt interrupted) {
  try {
    return Simulate(request, files, host, heap, err, interrupted);
  } catch (const std::bad_alloc&) {
    err << "tamrix: not enough memory; nothing was written\n";
    return SimulateFailed;
  }
}

}  // namespace tamrix
