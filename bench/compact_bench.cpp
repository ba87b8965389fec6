// CompactAllEvents after a load of ten million event lines: the store as the
// reader leaves it for the generated HSO files (four ports, pin and port
// lines, a remark on one line in twenty, an interrupt after every 37th),
// compacted by the walk on one thread and by the ranges on 2, 4 and all
// usable threads. A second list puts four events at each time, so that
// many changes of a port at one time go as well.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../tools/gen_hs/hs_generator.h"
#include "core/store/store.h"
#include "platform/heap.h"
#include "platform/processor_cores.h"

namespace {

using namespace tamrix;

constexpr std::int64_t EventLines = 10'000'000;
constexpr std::int32_t LastTime = 99'000'000;

struct LoadedStore {
  Heap heap{std::uint64_t{1} << 40};
  bool outOfMemory = false;
  Store store{heap, outOfMemory};
};

// The records of the generated file, appended in batches as the reader
// does; `sameTime` events share each time.
std::unique_ptr<LoadedStore> Load(std::int64_t sameTime) {
  static const std::string_view names[] = {"00", "01", "02", "03"};
  static const char* const remarkTexts[] = {"KEY SCAN", "ROW 1",    "LED ON",  "LED OFF",
                                            "TX START", "DEBOUNCE", "TIMER 0", "IDLE"};
  std::string remarks;
  for (const char* text : remarkTexts) remarks += text;
  auto loaded = std::make_unique<LoadedStore>();
  Store& store = loaded->store;
  for (const std::string_view name : names) store.AddPort(name);
  store.ReserveEvents(EventLines + 4);
  std::uint64_t random = 8051;
  std::uint8_t values[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<AppendedEvent> batch;
  constexpr std::size_t Batch = 4096;
  const std::int64_t steps = (EventLines + sameTime - 1) / sameTime;
  for (std::int64_t i = 0; i < EventLines; ++i) {
    const std::int64_t step = i / sameTime;
    const auto time = static_cast<std::int32_t>(std::int64_t{LastTime} * step / (steps - 1));
    const std::uint64_t r = gen::detail::NextRandom(random);
    AppendedEvent record;
    record.time = time;
    record.port = static_cast<std::uint8_t>(r & 3);
    std::uint8_t& value = values[record.port];
    if ((r >> 2) % 3 == 0) {
      // A pin line: the bit flips.
      record.bit = static_cast<std::uint8_t>((r >> 8) & 7);
      value = static_cast<std::uint8_t>(value ^ (1u << record.bit));
      record.value = static_cast<std::uint8_t>((value >> record.bit) & 1);
    } else {
      value = static_cast<std::uint8_t>(r >> 16);
      record.value = value;
    }
    if (i % 20 == 0) {
      const std::size_t k = (r >> 24) & 7;
      std::size_t offset = 0;
      for (std::size_t j = 0; j < k; ++j) offset += std::strlen(remarkTexts[j]);
      record.remark = static_cast<std::uint32_t>(offset);
      record.remarkLength = static_cast<std::uint8_t>(std::strlen(remarkTexts[k]));
    }
    batch.push_back(record);
    if (i % 37 == 0) batch.push_back({time, 0, 0, AppendedEvent::MarkOnly, 0, 0});
    if (batch.size() >= Batch || i + 1 == EventLines) {
      if (!store.AppendEvents(batch, remarks.data(), names)) return nullptr;
      batch.clear();
    }
  }
  return loaded;
}

// Args: the threads (0: all usable cores), the events at each time.
void BM_CompactAllEvents(benchmark::State& state) {
  const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : UsableCores();
  double before = 0;
  double after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = Load(state.range(1));
    if (!loaded) {
      state.SkipWithError("the store refused the load");
      return;
    }
    loaded->store.SetCompactThreads(threads);
    before = static_cast<double>(loaded->store.EventCount());
    state.ResumeTiming();
    loaded->store.CompactAllEvents();
    state.PauseTiming();
    after = static_cast<double>(loaded->store.EventCount());
    loaded.reset();
    state.ResumeTiming();
  }
  state.counters["threads"] = threads;
  state.counters["events"] = before;
  state.counters["removed"] = before - after;
  state.counters["Mevents/s"] =
      benchmark::Counter(before / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompactAllEvents)
    ->ArgsProduct({{1, 2, 4, 0}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
