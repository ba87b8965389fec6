// A simulation run through the simulator s51: 10 s of a 12 MHz controller
// of the bundled keypad example, from the stimulus in the store to the
// result in another store, and what it costs beyond the simulator's own
// processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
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

// Keys held and let go on the keypad: a key (row pin and column pin low)
// every 20 ms for 8 ms, up to 10 s.
void FillKeypadStimulus(Store& store) {
  store.AddPort("01");
  store.InsertEvent("01", 0, 0xFF, "");
  for (std::int32_t t = 20'000, k = 0; t + 8'000 < TenSeconds; t += 20'000, ++k) {
    const int row = k % 4;
    const int column = 4 + (k / 4) % 4;
    const auto down = static_cast<std::uint8_t>(0xFF & ~(1 << row) & ~(1 << column));
    store.InsertEvent("01", t, down, "");
    store.InsertEvent("01", t + 8'000, 0xFF, "");
  }
  store.InsertEvent("01", TenSeconds, 0xFF, "");
}

void BM_SimulateTenSecondsOfTheKeypadExample(benchmark::State& state) {
  Heap heap(std::uint64_t{1} << 30);
  GlobalState g;
  FillMessageTable(g.Messages);
  Store stimulus(heap, g.OutOfMemory);
  FillKeypadStimulus(stimulus);
  std::unique_ptr<ProcessHost> host = MakeHostProcessHost();
  std::unique_ptr<FileSystem> files = MakeHostFileSystem();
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
    const auto start = std::chrono::steady_clock::now();
    const SimulationReport report = RunSimulation(*host, *files, settings, probe,
                                                  {TAMRIX_BENCH_FIRMWARE, TenSeconds}, stimulus,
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
