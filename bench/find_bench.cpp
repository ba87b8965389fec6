// F on the generated 10,000,000-line file, each run one whole Find through
// the view loop with its menus and its input: a bit pattern on port 00 that
// no event fits, searched from time 0 to the end of the list (142), and one
// whose only fitting event lies on the page after the cursor's (at 1 ms a
// page, about 25,000 events, of which a quarter are port 00's).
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

// The data of port 00 made to hold no value with bit 6 set, and with bit 7
// set only in one event in the middle of the page after CursorPage: so
// "x1xxxxxx" runs the whole list from time 0 without a match, and
// "1xxxxxxx" from the start of CursorPage ends on the next page.
struct FindSetUp {
  explicit FindSetUp(LoadedProgram& p) {
    Store& store = p.ctx.store;
    for (int i = 0; i < store.PortCount(); ++i) {
      if (store.PortAt(i).Name == SearchedPort) portIndex = i;
    }
    const std::int32_t page = StepsPerPage * ClockTable[FineClock];
    cursorTime = CursorPage * page;
    const EventPos middleOfNext = store.SeekTime(cursorTime + page + page / 2);
    const EventPos start = store.SeekTime(cursorTime + 1);
    for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
      if (store.EventPort(pos) != SearchedPort) continue;
      ++events;
      if (pos >= start && target == NoEvent) ++scanned;
      auto value = static_cast<std::uint8_t>(store.EventValue(pos) & 0x3F);
      if (pos >= middleOfNext && target == NoEvent) {
        target = pos;
        value = static_cast<std::uint8_t>(value | 0x80);
      }
      if (value != store.EventValue(pos)) store.SetEventValue(pos, value);
    }
    targetTime = store.EventTime(target);
  }

  // F, the port, "BitMask value", 1 in the given cell (7 the leftmost).
  std::string Keys(int bit) const {
    return "f" + Times("{Down}", portIndex) + "{Enter}{Down}{Down}{Enter}" + Times("{Left}", bit) +
           "1{Enter}";
  }

  static std::string Times(std::string_view keys, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += keys;
    return text;
  }

  int portIndex = -1;
  std::int32_t cursorTime = 0;
  EventPos target = NoEvent;
  std::int32_t targetTime = 0;
  std::int64_t events = 0;   // of port 00 in all
  std::int64_t scanned = 0;  // of port 00 from the cursor to the one found
};

LoadedProgram& Program() {
  static LoadedProgram program(EventLines);
  return program;
}

FindSetUp& SetUp(LoadedProgram& p) {
  static FindSetUp setUp(p);
  return setUp;
}

void BM_FindWithoutMatch(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  const FindSetUp& s = SetUp(p);
  const KeyScript keys = Repeat(s.Keys(6), 1);
  p.Start(p.readerClock, 0);
  for (auto _ : state) p.Press(keys);
  if (p.ctx.g.LastMessage != p.ctx.g.Messages[Msg::NotFound] || p.ctx.g.CursorTime != 0) {
    state.SkipWithError("the search did not end with Data not found");
  }
  state.counters["port_events"] = static_cast<double>(s.events);
  state.counters["events"] = static_cast<double>(p.ctx.store.EventCount());
}
BENCHMARK(BM_FindWithoutMatch)->Unit(benchmark::kMillisecond);

// With the redraw of the new page that follows a found event.
void BM_FindOnNextPage(benchmark::State& state) {
  LoadedProgram& p = Program();
  if (!Ready(state, p)) return;
  const FindSetUp& s = SetUp(p);
  const KeyScript keys = Repeat(s.Keys(7), 1);
  for (auto _ : state) {
    state.PauseTiming();
    p.Start(FineClock, s.cursorTime);
    state.ResumeTiming();
    p.Press(keys);
  }
  // The redraw puts the cursor on the step of the event found.
  const std::int32_t step = s.targetTime / ClockTable[FineClock] * ClockTable[FineClock];
  if (p.ctx.g.CursorTime != step || p.ctx.g.PageNumber != CursorPage + 1) {
    state.SkipWithError("the search did not end on the next page");
  }
  state.counters["port_events"] = static_cast<double>(s.scanned);
}
BENCHMARK(BM_FindOnNextPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
