// The store at the scale of large simulation outputs: appending ten million
// events as the file reader does, the diagram's queries on them, compaction,
// and the memory an event costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "core/store/store.h"
#include "platform/heap.h"

namespace {

using namespace tamrix;

constexpr std::int64_t EventTotal = 10'000'000;
constexpr std::uint64_t BigHeap = std::uint64_t{1} << 40;

std::size_t ResidentBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(file, "%lu %lu", &size, &resident);
  std::fclose(file);
  return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

struct BigStore {
  Heap heap{BigHeap};
  bool outOfMemory = false;
  Store store{heap, outOfMemory};
};

// Port 00 changes with every event; port 01 has nothing but its INIT event.
void FillAsTheReader(Store& store, std::int64_t count) {
  store.AddPort("00");
  store.AddPort("01");
  for (std::int64_t i = 0; i < count; ++i) {
    store.AddPort("00");
    store.NewEvent("00", static_cast<std::int32_t>(i * 5 + 1), static_cast<std::uint8_t>(i), "\x18",
                   false, 0, store.CurrentEvent(), NoEvent);
    store.LastEvent();
  }
}

BigStore& SharedStore() {
  static std::unique_ptr<BigStore> shared;
  if (!shared) {
    shared = std::make_unique<BigStore>();
    FillAsTheReader(shared->store, EventTotal);
  }
  return *shared;
}

void BM_AppendEvents(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t residentBefore = ResidentBytes();
    BigStore fresh;
    FillAsTheReader(fresh.store, EventTotal);
    const std::size_t residentAfter = ResidentBytes();
    const auto events = static_cast<double>(fresh.store.EventCount());
    state.counters["store_bytes_per_event"] =
        static_cast<double>(fresh.store.MemoryBytes()) / events;
    state.counters["rss_bytes_per_event"] =
        static_cast<double>(residentAfter - residentBefore) / events;
    state.counters["events_per_second"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_AppendEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

// The parallel reader's ordered stage: the parsed lines of a chunk go in
// with one call, here in batches of 4096 (the reader's progress interval).
// Four ports, pin and port lines, a remark on one event in twenty and an
// interrupt mark after every 37th, as in the generated files.
void BM_AppendEventsInBulk(benchmark::State& state) {
  constexpr std::size_t Batch = 4096;
  static const std::string_view names[] = {"00", "01", "02", "03"};
  const char remarks[] = "KEY SCAN";
  std::vector<AppendedEvent> records;
  for (std::int64_t i = 0; records.size() < Batch * 64; ++i) {
    AppendedEvent record;
    record.port = static_cast<std::uint8_t>(i % 4);
    record.value = static_cast<std::uint8_t>(i % 3 == 0 ? i % 2 : i * 13);
    record.bit = i % 3 == 0 ? static_cast<std::uint8_t>(i % 8) : AppendedEvent::WholePort;
    record.remarkLength = i % 20 == 0 ? 8 : 0;
    records.push_back(record);
    if (i % 37 == 0) records.push_back({0, 0, 0, AppendedEvent::MarkOnly, 0, 0});
  }
  for (auto _ : state) {
    BigStore fresh;
    for (const std::string_view name : names) fresh.store.AddPort(name);
    fresh.store.ReserveEvents(EventTotal);
    std::int64_t appended = 0;
    std::int32_t time = 0;
    while (appended < EventTotal) {
      for (std::size_t at = 0; at < records.size() && appended < EventTotal; at += Batch) {
        std::span<AppendedEvent> batch(records.data() + at, std::min(Batch, records.size() - at));
        for (AppendedEvent& record : batch) record.time = time++;
        if (!fresh.store.AppendEvents(batch, remarks, names)) {
          state.SkipWithError("refused");
          return;
        }
        appended += static_cast<std::int64_t>(batch.size());
      }
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(appended), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_AppendEventsInBulk)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reader's path per line: normalise the text, then append its event.
void BM_ReaderLinePath(benchmark::State& state) {
  const std::string lines[] = {"  12345\tp0\t3f ;ramp", "12350 p1.3 1", "\t12355\tP0 FF"};
  for (auto _ : state) {
    BigStore fresh;
    fresh.store.AddPort("00");
    std::string line;
    line.reserve(256);
    for (std::int64_t i = 0; i < EventTotal; ++i) {
      line = lines[i % 3];
      NormaliseLine(line);
      benchmark::DoNotOptimize(line.data());
      fresh.store.NewEvent("00", static_cast<std::int32_t>(i), static_cast<std::uint8_t>(i), "\x18",
                           false, 0, fresh.store.CurrentEvent(), NoEvent);
      fresh.store.LastEvent();
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(EventTotal), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_ReaderLinePath)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NormaliseLine(benchmark::State& state) {
  const std::string source = "  00,012 345.0\tp1\t3f\t;Remark text";
  std::string line;
  line.reserve(256);
  for (auto _ : state) {
    line = source;
    NormaliseLine(line);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_NormaliseLine);

// Arg: 0 start, 1 middle, 2 end of the list.
std::int32_t TimeAt(const Store& store, std::int64_t where) {
  const std::int32_t last = store.EventTime(store.EventCount() - 1);
  return where == 0 ? 0 : where == 1 ? last / 2 : last;
}

EventPos PositionAt(const Store& store, std::int64_t where) {
  return where == 0 ? 0 : where == 1 ? store.EventCount() / 2 : store.EventCount();
}

void BM_SeekTime(benchmark::State& state) {
  const Store& store = SharedStore().store;
  const std::int32_t time = TimeAt(store, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(store.SeekTime(time));
}
BENCHMARK(BM_SeekTime)->Arg(0)->Arg(1)->Arg(2);

// The diagram's page start: the running values of both ports, one of which
// has only its INIT event.
void BM_ValueBefore(benchmark::State& state) {
  const Store& store = SharedStore().store;
  const EventPos pos = PositionAt(store, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ValueBefore(pos, "00"));
    benchmark::DoNotOptimize(store.ValueBefore(pos, "01"));
  }
}
BENCHMARK(BM_ValueBefore)->Arg(0)->Arg(1)->Arg(2);

// The first query after an edit in the middle rebuilds half the position lists.
void BM_ValueBeforeAfterEdit(benchmark::State& state) {
  Store& store = SharedStore().store;
  const EventPos middle = store.EventCount() / 2;
  for (auto _ : state) {
    store.SetEventValue(middle, static_cast<std::uint8_t>(store.EventValue(middle) + 1));
    benchmark::DoNotOptimize(store.ValueBefore(store.EventCount(), "01"));
    benchmark::DoNotOptimize(store.ValueBefore(store.EventCount(), "00"));
  }
}
BENCHMARK(BM_ValueBeforeAfterEdit)->Unit(benchmark::kMillisecond);

// "Next data change" of the INIT-only port from the start: no event follows.
void BM_FindPortEvent(benchmark::State& state) {
  const Store& store = SharedStore().store;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.FindPortEvent(2, true, "01", "01"));
    benchmark::DoNotOptimize(store.FindPortEvent(store.EventCount(), false, "01", "01"));
  }
}
BENCHMARK(BM_FindPortEvent)->Unit(benchmark::kMicrosecond);

// Groups of four events share a time, two per port, so every port has two
// changes at one time; the values repeat now and then.
void BM_CompactEvents(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<BigStore>();
    Store& store = fresh->store;
    store.AddPort("00");
    store.AddPort("01");
    for (std::int64_t i = 0; i < EventTotal; ++i) {
      const char* port = i % 2 ? "00" : "01";
      const auto time = static_cast<std::int32_t>(i / 4 * 3);
      store.AddPort(port);
      store.NewEvent(port, time, static_cast<std::uint8_t>(i * 7 / 5), "\x18", false, 0,
                     store.CurrentEvent(), NoEvent);
      store.LastEvent();
    }
    state.ResumeTiming();
    store.CompactEvents();
    state.PauseTiming();
    state.counters["events_left"] = static_cast<double>(store.EventCount());
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CompactEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
