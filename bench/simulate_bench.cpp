// A simulation run through the simulator s51: 10 s of a 12 MHz controller
// of the bundled keypad example, from the stimulus in the store (the probe
// first, as the batch command runs it) to the result in another store, and
// what it costs beyond the simulator's own processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_reader.h"
#include "platform/child_process.h"
#include "platform/file_system.h"
#include "platform/heap.h"
#include "simulate/run_simulation.h"

namespace tamrix {
namespace {

constexpr std::int32_t TenSeconds = 10'000'000;

class Unstopped final : public SimulationMonitor {
 public:
  bool Running(std::int32_t) override { return true; }
};

// The bundled stimulus (100 ms of keys) repeated to 10 s.
bool FillKeypadStimulus(Store& store, FileSystem& files) {
  GlobalState g;
  FillMessageTable(g.Messages);
  Heap heap;
  Store cycle(heap, g.OutOfMemory);
  std::unique_ptr<TextInput> file = files.OpenText(TAMRIX_SOURCE_DIR "/examples/KEYPAD.HSI");
  if (!file) return false;
  SilentReadListener quiet;
  if (ReadHsFile(g, cycle, *file, FileKind::Hsi, false, quiet) != Msg::Ok) return false;
  constexpr std::int32_t CycleUs = 100'000;
  for (int k = 0; k < cycle.PortCount(); ++k) store.AddPort(cycle.PortAt(k).Name);
  for (std::int32_t start = 0; start < TenSeconds; start += CycleUs) {
    for (EventPos pos = 0; pos < cycle.EventCount(); ++pos) {
      const EventView event = cycle.Event(pos);
      if (start > 0 && event.Time == 0) continue;
      if (start + event.Time > TenSeconds) continue;
      store.FindPort(event.Port);
      store.InsertEvent(event.Port, start + event.Time, event.Value, "");
    }
  }
  return store.EventCount() > 0;
}

void BM_SimulateTenSecondsOfTheKeypadExample(benchmark::State& state) {
  Heap heap(std::uint64_t{1} << 30);
  GlobalState g;
  FillMessageTable(g.Messages);
  Store stimulus(heap, g.OutOfMemory);
  std::unique_ptr<ProcessHost> host = MakeHostProcessHost();
  std::unique_ptr<FileSystem> files = MakeHostFileSystem();
  if (!FillKeypadStimulus(stimulus, *files)) {
    state.SkipWithError("examples/KEYPAD.HSI cannot be read");
    return;
  }
  SimulatorSettings settings;
  SimulatorProbe probe;
  Unstopped monitor;
  ProbeSimulator(*host, settings, probe, monitor);
  if (!probe.fit) {
    state.SkipWithError(("the simulator is not fit: " + probe.message).c_str());
    return;
  }
  double simulator = 0;
  double total = 0;
  std::int64_t changes = 0;
  for (auto _ : state) {
    GlobalState resultState;
    FillMessageTable(resultState.Messages);
    Store result(heap, resultState.OutOfMemory);
    // As the batch command does, the probe comes first.
    probe = {};
    const auto start = std::chrono::steady_clock::now();
    const SimulationReport report =
        RunSimulation(*host, *files, settings, probe, {TAMRIX_BENCH_FIRMWARE, TenSeconds}, stimulus,
                      resultState, result, monitor);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (report.outcome != SimulationOutcome::Done) {
      state.SkipWithError(report.message.c_str());
      return;
    }
    simulator += report.simulatorSeconds;
    changes = result.EventCount();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["simulator_s"] = simulator / runs;
  state.counters["beyond_simulator_pct"] = 100 * (total - simulator) / simulator;
  state.counters["result_events"] = static_cast<double>(changes);
}
BENCHMARK(BM_SimulateTenSecondsOfTheKeypadExample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tamrix
