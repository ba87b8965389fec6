/*
 * Checks a simulation request, reads its stimulus into one store, has the simulator fill a second
 * store, and writes that second store to the output file. The checks that need no data come first,
 * and each stage returns its exit code on failure, so writing starts only after a run that was
 * neither stopped nor failed. Each store reports lack of memory to a state record of its own.
 * During the run a monitor shows the progress and passes on a request to stop.
 */
#include "app/simulate/simulate_command.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/convert/convert.h"
#include "core/global_state.h"
#include "core/simulate/result_progress.h"
#include "core/store/store.h"
#include "core/tables.h"

namespace tamrix {
namespace {

constexpr std::int32_t LatestTime = 99'000'000;

// How often the progress line is rewritten.
constexpr std::int64_t ProgressMilliseconds = 250;

class BatchMonitor final : public SimulationMonitor {
 public:
  BatchMonitor(SimulateInterrupt interrupted, ProcessHost& host, std::ostream& err,
               bool showProgress, std::int32_t end)
      : interrupted_(interrupted), host_(host), err_(err), show_(showProgress), end_(end) {}
  // Blanks the widest line shown and returns to column one, so that the next message starts on a
  // clean line. With no progress shown it writes nothing.
  ~BatchMonitor() override {
    if (width_ > 0) err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }

  bool Running(std::int32_t simulatedUs) override {
    const std::int64_t now = host_.MonotonicMilliseconds();
    // The first call shows a line at once, because width_ is still 0. After a line at 1000 ms, a
    // call at 1249 is skipped and one at 1250 rewrites it.
    if (show_ && (width_ == 0 || now - shown_ >= ProgressMilliseconds)) {
      shown_ = now;
      const std::string line = "simulating " + ReachedOfEnd(simulatedUs, end_);
      err_ << '\r' << line;
      // A carriage return erases nothing, so a shorter line is padded over the rest of a longer
      // one.
      if (line.size() < width_) err_ << std::string(width_ - line.size(), ' ');
      err_ << std::flush;
      width_ = std::max(width_, line.size());
    }
    // Asked on every call, not just when the line is rewritten; without an interrupt function the
    // run goes on.
    return interrupted_ == nullptr || !interrupted_();
  }

 private:
  SimulateInterrupt interrupted_;
  ProcessHost& host_;
  std::ostream& err_;
  bool show_;
  std::int32_t end_;
  std::int64_t shown_ = 0;
  std::size_t width_ = 0;  // of the longest line shown; 0: none yet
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
  // Must come before the output is opened: writing the result over the firmware or the stimulus
  // would destroy it.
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
  // A read can return ConvertOk and still have refused lines, so this needs a test of its own.
  if (refused) {
    err << "tamrix: " << request.input
        << ": the stimulus has lines that were refused; nothing was simulated\n";
    return SimulateFailed;
  }
  const std::int32_t last = g.MaxTime;
  const std::int32_t end = request.endUs.value_or(last);
  // Also catches a given end of 0 or less.
  if (end < 1) {
    return Usage(err, request.input + ": the stimulus ends at 0 us; give the end with --end US");
  }
  // Cannot happen when no end was given, as both times are then equal. A last time of 5000 with an
  // end of 5000 passes, with 4999 it does not.
  if (last > end) {
    return Usage(err, request.input + ": the stimulus goes on past the end: its last time is " +
                          Us(last) + ", the end " + Us(end) + "; nothing was simulated");
  }
  if (end > LatestTime) return Usage(err, "the end is above 99 000 000 us");

  GlobalState resultState;
  FillMessageTable(resultState.Messages);
  Store result(heap, resultState.OutOfMemory);
  SimulatorProbe probe;
  // Declared outside the block because it is read after the monitor is gone.
  SimulationReport report;
  {
    // The progress line is wiped before any message.
    BatchMonitor monitor(interrupted, host, err, request.showProgress, end);
    report = RunSimulation(host, files, request.settings, probe, {request.firmware, end}, stimulus,
                           resultState, result, monitor);
  }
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
