// N, B and G on the generated 10,000,000-line file through the view loop,
// each run one key with the redraw that follows. Port 00 is made to hold
// bit 7 only in its first event after time 0, in one event in the middle of
// the page after CursorPage, and in its last event: N from just after the
// middle one and B from just before it run over the rest of the list to a
// match at the other end; from the cursor page the match is on the next.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/tables.h"
#include "loaded_program.h"

namespace tamrix {
namespace {

using bench::LoadedProgram;
using bench::Ready;
using bench::Repeat;

constexpr std::int64_t EventLines = 10'000'000;
constexpr std::uint8_t FineClock = 10;  // 1 ms: about 25,000 events a page
constexpr std::string_view SearchedPort = "00";
constexpr std::int32_t CursorPage = 100;

struct KeysSetUp {
  explicit KeysSetUp(LoadedProgram& p) {
    Store& store = p.ctx.store;
    const std::int32_t page = StepsPerPage * ClockTable[FineClock];
    cursorTime = CursorPage * page;
    const EventPos middleOfNext = store.SeekTime(cursorTime + page + page / 2);
    EventPos first = NoEvent;
    EventPos last = NoEvent;
    EventPos next = NoEvent;
    for (EventPos pos = 1; pos < store.EventCount(); ++pos) {
      if (store.EventPort(pos) != SearchedPort) continue;
      if (first == NoEvent) first = pos;
      if (pos >= middleOfNext && next == NoEvent) next = pos;
      last = pos;
    }
    for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
      if (store.EventPort(pos) != SearchedPort) continue;
      auto value = static_cast<std::uint8_t>(store.EventValue(pos) & 0x7F);
      if (pos == first || pos == next || pos == last)
        value = static_cast<std::uint8_t>(value | 0x80);
      if (value != store.EventValue(pos)) store.SetEventValue(pos, value);
    }
    firstTime = store.EventTime(first);
    nextTime = store.EventTime(next);
    lastTime = store.EventTime(last);
    // What a Find of "1xxxxxxx" on port 00 leaves for N and B.
    p.ctx.g.LastFind = {true, std::string(SearchedPort), 0x00, 0x7F};
  }

  std::int32_t cursorTime = 0;
  std::int32_t firstTime = 0;
  std::int32_t nextTime = 0;
  std::int32_t lastTime = 0;
};

LoadedProgram& Program() {
  static LoadedProgram program(EventLines);
  return program;
}

KeysSetUp& SetUp(LoadedProgram& p) {
  static KeysSetUp setUp(p);
  return setUp;
}

std::int32_t OnStep(std::int32_t time, std::uint8_t clockIndex) {
  return time / ClockTable[clockIndex] * ClockTable[clockIndex];
}

// One key from `start` at `clockIndex`; the cursor must end on `expected`'s step.
void Run(benchmark::State& state, std::string_view key, std::uint8_t clockIndex, std::int32_t start,
         std::int32_t expected) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  SetUp(p);
  const KeyScript keys = Repeat(key, 1);
  for (auto _ : state) {
    state.PauseTiming();
    p.Start(clockIndex, start);
    state.ResumeTiming();
    p.Press(keys);
  }
  if (p.ctx.g.CursorTime != OnStep(expected, clockIndex)) {
    state.SkipWithError("the cursor did not end where expected");
  }
}

// Between the first and last events of port 00: the whole list.
void BM_FindAgainForwardToTheEnd(benchmark::State& state) {
  KeysSetUp& s = SetUp(Program());
  Run(state, "n", Program().readerClock, s.nextTime + 1, s.lastTime);
}
BENCHMARK(BM_FindAgainForwardToTheEnd)->Unit(benchmark::kMillisecond);

void BM_FindAgainBackwardToTheStart(benchmark::State& state) {
  KeysSetUp& s = SetUp(Program());
  Run(state, "b", 1, s.nextTime - 1, s.firstTime);
}
BENCHMARK(BM_FindAgainBackwardToTheStart)->Unit(benchmark::kMillisecond);

void BM_FindAgainOnNextPage(benchmark::State& state) {
  KeysSetUp& s = SetUp(Program());
  Run(state, "n", FineClock, s.cursorTime, s.nextTime);
}
BENCHMARK(BM_FindAgainOnNextPage)->Unit(benchmark::kMicrosecond);

void BM_FindAgainBackOnPreviousPage(benchmark::State& state) {
  KeysSetUp& s = SetUp(Program());
  const std::int32_t page = StepsPerPage * ClockTable[FineClock];
  Run(state, "b", FineClock, OnStep(s.nextTime, FineClock) + page, s.nextTime);
}
BENCHMARK(BM_FindAgainBackOnPreviousPage)->Unit(benchmark::kMicrosecond);

// G to a time far from the cursor, with the redraw of its page.
void BM_GoToTime(benchmark::State& state) {
  KeysSetUp& s = SetUp(Program());
  Run(state, "g" + std::to_string(s.lastTime - 12345) + "{Enter}", 1, 0, s.lastTime - 12345);
}
BENCHMARK(BM_GoToTime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
