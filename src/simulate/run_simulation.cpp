/*
 * Replays a stimulus through an external simulator on a firmware image and reads the recorded port
 * signals back into a store. RunSimulation checks the image, has ProbeSimulator try the program on
 * a small known stimulus, and then starts the real run; both use RunChild, each with a scratch
 * directory of its own. RunChild tells just how the process ended, so its callers go on to the log
 * and the result file to learn whether the simulation reached its end. The verdict is kept in the
 * caller's SimulatorProbe, so later runs skip the trial once the simulator was found fit.
 */
#include "simulate/run_simulation.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "core/conversions.h"
#include "core/quoted_input.h"
#include "core/simulate/intel_hex.h"
#include "core/simulate/result_progress.h"
#include "core/simulate/simulator_log.h"
#include "files/vcd/simulator_stimulus.h"
#include "files/vcd/vcd_reader.h"

namespace tamrix {
namespace {

// An Intel HEX image of 64 KB takes less than 200 KB of text.
constexpr std::int64_t LargestImageBytes = std::int64_t{4} << 20;
constexpr int StopGraceMilliseconds = 1000;
// The simulator takes about 0.2 s of processor time for a second of a
// 12 MHz controller; a run that takes far longer than that is stuck.
constexpr std::int64_t DeadlineBaseMilliseconds = 60'000;
constexpr double DeadlineMillisecondsPerMillionCycles = 2'000;

// The -1 stands where a finished run reports the host seconds from the simulator's log.
SimulationReport Failed(std::string message) {
  return {SimulationOutcome::Failed, std::move(message), -1};
}

// Keeps the first problem, which goes into the failure message, and drops those that follow.
class NullProblems final : public VcdReadListener {
 public:
  void Problem(const VcdError& problem) override {
    if (first.empty()) first = problem.message;
  }
  std::string first;
};

enum class WholeRead { Read, Failed, TooLarge };

// The whole of a small file into `text`, up to `limit` bytes.
WholeRead ReadWhole(ByteInput& input, std::int64_t limit, std::string& text) {
  // The limit is checked after a block is appended, so text can exceed it by up to one buffer. On
  // Failed and TooLarge the text read so far stays in place, which ReadAll relies on.
  char buffer[65536];
  for (;;) {
    const std::int64_t n = input.Read(buffer, sizeof buffer);
    if (n < 0) return WholeRead::Failed;
    if (n == 0) return WholeRead::Read;
    text.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::int64_t>(text.size()) > limit) return WholeRead::TooLarge;
  }
}

// The whole of a small file of the scratch directory, as much as could be
// read (empty when it cannot be opened).
std::string ReadAll(ScratchDirectory& scratch, std::string_view name, std::int64_t limit) {
  std::string text;
  if (std::unique_ptr<ByteInput> input = scratch.Open(name)) ReadWhole(*input, limit, text);
  return text;
}

bool WriteFile(ScratchDirectory& scratch, std::string_view name, std::string_view text) {
  std::unique_ptr<TextOutput> output = scratch.Create(name);
  // The file counts as written only once Commit has succeeded.
  return output && output->WriteBytes(text) && output->Commit();
}

enum class ChildEnd { Exited, Stopped, Failed };

// The message is filled for Failed and left empty for the other two ends.
struct ChildRun {
  ChildEnd end = ChildEnd::Failed;
  std::string message;
};

// Runs the simulator on the command file of the scratch directory until it
// ends, the monitor stops it, it stops answering or its time is up; the
// monitor sees the simulated time the result file has reached.
ChildRun RunChild(ProcessHost& host, const SimulatorSettings& settings, ScratchDirectory& scratch,
                  std::int32_t endUs, SimulationMonitor& monitor) {
  ChildCommand command;
  command.program = settings.program;
  command.arguments = SimulatorArguments(settings.xtalHz);
  command.directory = scratch.Path();
  command.logPath = scratch.FilePath(SimulatorLogFile);
  std::string error;
  std::unique_ptr<ChildProcess> child = host.Start(command, error);
  if (!child) return {ChildEnd::Failed, error};

  // Twelve clock periods make one cycle, so at 12 MHz a microsecond is one cycle and at 24 MHz it
  // is two. The product is formed in double because endUs * xtalHz would not fit an int.
  const double cycles = static_cast<double>(endUs) * settings.xtalHz / 12e6;
  const std::int64_t started = host.MonotonicMilliseconds();
  // One simulated second at 12 MHz is a million cycles, which allows 60,000 + 2,000 ms, so 62 s of
  // elapsed time.
  const std::int64_t deadline =
      started + DeadlineBaseMilliseconds +
      static_cast<std::int64_t>(cycles * DeadlineMillisecondsPerMillionCycles / 1e6);
  std::int64_t processor = child->ProcessorMilliseconds();
  std::int64_t lastAnswer = started;
  // Kept open from poll to poll, so that each read goes on where the last one ended and progress
  // is fed every byte once.
  std::unique_ptr<ByteInput> result;
  ResultProgress progress;
  std::vector<char> buffer(1 << 16);
  // Asked once before the first wait, so that a stop typed ahead is seen
  // even by a run that ends within one poll.
  if (!monitor.Running(0)) {
    child->Stop(StopGraceMilliseconds);
    return {ChildEnd::Stopped, {}};
  }
  for (;;) {
    const ChildStatus status = child->Wait(SimulationPollMilliseconds);
    // An exit code of 0 does not prove that the simulation reached its end; the callers check
    // stoppedAtEnd in the log for that. The exit is tested before the time limits, so a child that
    // has ended is not reported as stuck.
    if (status.state == ChildState::Exited && status.code == 0) return {ChildEnd::Exited, {}};
    if (status.state != ChildState::Running) {
      const std::string log = ReadAll(scratch, SimulatorLogFile, LargestImageBytes);
      const std::string how = status.state == ChildState::Exited
                                  ? "ended with exit code " + std::to_string(status.code)
                              : status.state == ChildState::Signalled
                                  ? "was ended by signal " + std::to_string(status.code)
                                  : "was lost";
      return {ChildEnd::Failed,
              "the simulator " + how + ": " + SimulatorFailureReason(ReadSimulatorLog(log), log)};
    }
    // The simulator creates this file itself, so it may not exist during the first polls; opening
    // is tried again each time.
    if (!result) result = scratch.Open(SimulatorResultFile);
    if (result) {
      for (;;) {
        const std::int64_t n = result->Read(buffer.data(), buffer.size());
        // The end of the data so far and a read error both just end this round. These reads serve
        // the progress display, and the result proper is read again from the file afterwards.
        if (n <= 0) break;
        progress.Feed({buffer.data(), static_cast<std::size_t>(n)});
      }
    }
    // The simulated time shown is held at endUs, even if the result file runs past it.
    if (!monitor.Running(std::min(progress.Microseconds(), endUs))) {
      child->Stop(StopGraceMilliseconds);
      return {ChildEnd::Stopped, {}};
    }
    const std::int64_t now = host.MonotonicMilliseconds();
    const std::int64_t used = child->ProcessorMilliseconds();
    // A changed processor time counts as a sign of life. So does a negative one, which leaves the
    // deadline as the limit when the time used is not known.
    if (used != processor || used < 0) {
      processor = used;
      lastAnswer = now;
    }
    if (now - lastAnswer >= std::int64_t{settings.watchdogSeconds} * 1000) {
      child->Stop(StopGraceMilliseconds);
      return {ChildEnd::Failed, "the simulator does not answer: it used no processor time for " +
                                    std::to_string(settings.watchdogSeconds) + " s and was ended"};
    }
    // Catches a simulator that keeps using processor time, and so satisfies the watchdog, without
    // coming to an end.
    if (now >= deadline) {
      child->Stop(StopGraceMilliseconds);
      return {ChildEnd::Failed, "the simulator did not reach the end within " +
                                    std::to_string((deadline - started) / 1000) +
                                    " s and was ended"};
    }
  }
}

// The signals of the result as ports 0..3.
std::vector<VcdPortMap> ResultMaps() {
  std::vector<VcdPortMap> maps;
  for (int port = 0; port < 4; ++port) maps.push_back({port, -1, ResultPortSignal(port)});
  return maps;
}

// What the probe's recording shows of port 1 at the probe's time.
std::string ProbeAnswer(ScratchDirectory& scratch, bool& fit) {
  fit = false;
  std::unique_ptr<ByteInput> input = scratch.Open(SimulatorResultFile);
  if (!input) return "it recorded nothing";
  // The probe reads into a state, heap and store of its own, so its events do not mix with the
  // caller's. The store is declared last and is therefore destroyed before the heap and the state
  // it was built on.
  GlobalState g;
  FillMessageTable(g.Messages);
  Heap heap;
  Store store(heap, g.OutOfMemory);
  NullProblems problems;
  VcdReadOptions options;
  options.roundToMicrosecond = true;
  const VcdReadStatus status =
      ReadVcdFile(g, store, *input, {{1, -1, ResultPortSignal(1)}}, problems, options);
  if (status == VcdReadStatus::Failed || status == VcdReadStatus::Usage) {
    return "its recording cannot be read: " + problems.first;
  }
  // Port 1 is FF until the probe's time, then the probe's value.
  std::string seen;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
    const EventView event = store.Event(pos);
    if (event.Port != "01") continue;
    if (event.Time == ProbeTimeUs && event.Value == ProbeValue) {
      fit = true;
      return {};
    }
    // FF at time 0 is the expected start and is not worth telling. Of the other events that do not
    // match, the last one is kept for the message.
    if (event.Time > 0 || event.Value != 0xFF) {
      seen = "port 1 read " + ByteToHex(event.Value) + " at " + std::to_string(event.Time) + " us";
    }
  }
  return "port 1 should read " + ByteToHex(ProbeValue) + " at " + std::to_string(ProbeTimeUs) +
         " us; " + (seen.empty() ? std::string("it stayed FF") : seen);
}

}  // namespace

void ProbeSimulator(ProcessHost& host, const SimulatorSettings& settings, SimulatorProbe& probe,
                    SimulationMonitor& monitor) {
  // A simulator found unfit is probed again: it may have been put right.
  if (probe.checked && probe.fit) return;
  // Clears the message and version of an earlier failed probe before the new attempt.
  probe = {};
  std::string error;
  std::unique_ptr<ScratchDirectory> scratch = host.MakeScratchDirectory(error);
  if (!scratch) {
    probe.message = "no scratch directory for the simulator: " + error;
    return;
  }
  if (!WriteFile(*scratch, SimulatorScriptFile, ProbeScript()) ||
      !WriteFile(*scratch, SimulatorStimulusFile, ProbeStimulus())) {
    probe.message = "the simulator's files cannot be written in " + scratch->Path();
    return;
  }
  const ChildRun run = RunChild(host, settings, *scratch, ProbeEndUs, monitor);
  if (run.end == ChildEnd::Stopped) return;  // not checked: asked again next time
  probe.checked = true;
  const std::string log = ReadAll(*scratch, SimulatorLogFile, LargestImageBytes);
  const SimulatorLog parsed = ReadSimulatorLog(log);
  // Stored before the tests below, so the version is known for an unfit simulator too.
  probe.version = parsed.version;
  const std::string who = "the simulator " + QuotedInput(settings.program) +
                          (parsed.version.empty() ? std::string(" (no ucsim banner)")
                                                  : " (ucsim " + parsed.version + ")");
  if (run.end == ChildEnd::Failed) {
    probe.message = run.message;
    return;
  }
  // Checked even after a clean exit, because a simulator that ignores the end of its stimulus
  // cannot be used for a run of fixed length.
  if (!parsed.stoppedAtEnd) {
    probe.message = who + " does not stop where its stimulus ends (" +
                    SimulatorFailureReason(parsed, log) + "); ucsim 0.6.4 is known to";
    return;
  }
  bool fit = false;
  const std::string answer = ProbeAnswer(*scratch, fit);
  if (!fit) {
    probe.message =
        who + " does not replay a stimulus as expected: " + answer + "; ucsim 0.6.4 is known to";
    return;
  }
  probe.fit = true;
}

SimulationReport RunSimulation(ProcessHost& host, FileSystem& files,
                               const SimulatorSettings& settings, SimulatorProbe& probe,
                               const SimulationJob& job, const Store& stimulus, GlobalState& g,
                               Store& result, SimulationMonitor& monitor) {
  // The image first: a wrong file is told before the simulator is started.
  std::unique_ptr<ByteInput> image = files.OpenBytes(job.firmware);
  if (!image) return Failed(QuotedInput(job.firmware) + ": the firmware image cannot be opened");
  // The image is read once, and this copy is both checked and written to the scratch directory, so
  // a file changed in the meantime cannot slip past the check.
  std::string hex;
  switch (ReadWhole(*image, LargestImageBytes, hex)) {
    case WholeRead::Read:
      break;
    case WholeRead::Failed:
      return Failed(QuotedInput(job.firmware) + ": the firmware image cannot be read");
    case WholeRead::TooLarge:
      return Failed(QuotedInput(job.firmware) +
                    ": too large for an Intel HEX image of the 64 KB program memory");
  }
  IntelHexSummary summary;
  std::string error;
  if (!CheckIntelHex(hex, summary, error)) {
    return Failed(QuotedInput(job.firmware) + ": not an Intel HEX image: " + error);
  }

  ProbeSimulator(host, settings, probe, monitor);
  if (!probe.checked) return {SimulationOutcome::Stopped, {}, -1};
  if (!probe.fit) return Failed(probe.message);

  // A fresh directory, so that the probe's stimulus and recording cannot be taken for those of
  // this run.
  std::unique_ptr<ScratchDirectory> scratch = host.MakeScratchDirectory(error);
  if (!scratch) return Failed("no scratch directory for the simulator: " + error);
  {
    // The block ends the life of the output before the simulator starts to read the file.
    std::unique_ptr<TextOutput> output = scratch->Create(SimulatorStimulusFile);
    if (!output || !WriteSimulatorStimulus(stimulus, job.end, *output) || !output->Commit()) {
      return Failed("the stimulus cannot be written in " + scratch->Path());
    }
  }
  if (!WriteFile(*scratch, SimulatorFirmwareFile, hex) ||
      !WriteFile(*scratch, SimulatorScriptFile, SimulationScript())) {
    return Failed("the simulator's files cannot be written in " + scratch->Path());
  }

  const ChildRun run = RunChild(host, settings, *scratch, job.end, monitor);
  if (run.end == ChildEnd::Stopped) return {SimulationOutcome::Stopped, {}, -1};
  if (run.end == ChildEnd::Failed) return Failed(run.message);
  const std::string log = ReadAll(*scratch, SimulatorLogFile, LargestImageBytes);
  const SimulatorLog parsed = ReadSimulatorLog(log);
  // A missing count and a count of 0 both mean that nothing was loaded. This comes before the test
  // of the end, so that the message names the firmware rather than the run.
  if (!parsed.wordsRead || *parsed.wordsRead == 0) {
    return Failed(QuotedInput(job.firmware) + ": the simulator loaded no program from it: " +
                  SimulatorFailureReason(parsed, log));
  }
  if (!parsed.stoppedAtEnd) {
    return Failed("the simulation stopped before the end: " + SimulatorFailureReason(parsed, log));
  }

  std::unique_ptr<ByteInput> recording = scratch->Open(SimulatorResultFile);
  if (!recording) return Failed("the simulator wrote no result");
  NullProblems problems;
  VcdReadOptions options;
  options.roundToMicrosecond = true;
  const VcdReadStatus status = ReadVcdFile(g, result, *recording, ResultMaps(), problems, options);
  // Stricter than the probe, which rejects only Failed and Usage: here anything but Ok fails. The
  // store is emptied first, so the caller is not left with part of a result.
  if (status != VcdReadStatus::Ok) {
    result.FreeAll();
    return Failed("the simulator's result cannot be read: " + problems.first);
  }
  // The names of the stimulus's ports go with the result.
  for (int index = 0; index < stimulus.PortCount(); ++index) {
    const PortRecord& from = stimulus.PortAt(index);
    result.FindPort(from.Name);
    PortRecord* to = result.CurrentPort();
    // The current port is compared by name because a stimulus port may be absent from the result;
    // names must not land on another port.
    if (to == nullptr || to->Name != from.Name) continue;
    to->UserName = from.UserName;
    to->PinNames = from.PinNames;
  }
  // The searches above moved the current port, so it is set back to the first.
  result.FirstPort();
  // The signals may stop changing well before the end. With a last change at 400 us and job.end at
  // 1000, MaxTime is still at least 1000; a larger value is kept.
  g.MaxTime = std::max(g.MaxTime, job.end);
  return {SimulationOutcome::Done, {}, parsed.hostSeconds};
}

}  // namespace tamrix
