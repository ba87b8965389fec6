#include "display/diagram_sampling.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tamrix {

namespace {

constexpr std::int64_t LatestTime = std::numeric_limits<std::int32_t>::max();

void ClearTables(DiagramTables& tables) {
  for (auto& levels : tables.LevelGrid) levels.fill(0);
  for (auto& remarks : tables.RemarkGrid) {
    remarks[0].clear();
    remarks[1].clear();
  }
  tables.InterruptSteps.fill(false);
}

// The first mark not earlier than time; no mark is as late as a time past
// the 32-bit range.
std::int64_t SeekMarkFrom(const Store& store, std::int64_t time) {
  if (time > LatestTime) return store.MarkCount();
  return store.SeekMark(static_cast<std::int32_t>(std::max<std::int64_t>(time, 0)));
}

// Jumps from mark to mark: the marks are in time order, so the step a mark
// shows on follows from its time, and the next mark to look at is the first
// one at or after the following step.
void SampleInterrupts(Context& ctx, std::int64_t pageStart, std::int64_t clock, bool hasData) {
  Store& store = ctx.store;
  const std::int64_t count = store.MarkCount();
  if (count == 0) return;
  std::int64_t scan = SeekMarkFrom(store, pageStart);
  store.SetCurrentMark(hasData ? 0 : std::min(scan, count - 1));

  auto& steps = ctx.diagram.InterruptSteps;
  while (scan < count) {
    const std::int64_t late = std::max<std::int64_t>(store.MarkTime(scan) - pageStart, 0);
    const std::int64_t step = (late + clock - 1) / clock;  // the first step not earlier
    if (step >= StepsPerPage) break;
    steps[static_cast<std::size_t>(step)] = true;
    // Further marks before the next step are shown by this one.
    scan = SeekMarkFrom(store, pageStart + (step + 1) * clock);
  }
}

// Bounds[0] is the first event not earlier than the page start, Bounds[i + 1]
// the first event later than step i: the events that take effect at step i
// are those from Bounds[i] to Bounds[i + 1].
using StepBounds = std::array<EventPos, StepsPerPage + 1>;

StepBounds SeekStepBounds(const Store& store, std::int64_t pageStart, std::int64_t clock) {
  std::array<std::int32_t, StepsPerPage + 1> times{};
  std::size_t inRange = 0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const std::int64_t time =
        k == 0 ? pageStart : pageStart + static_cast<std::int64_t>(k - 1) * clock + 1;
    if (time > LatestTime) break;
    times[k] = static_cast<std::int32_t>(std::max<std::int64_t>(time, 0));
    inRange = k + 1;
  }
  StepBounds bounds{};
  bounds.fill(store.EventCount());  // every event is earlier than a step past the range
  store.SeekTimes(std::span(times).first(inRange), std::span(bounds).first(inRange));
  return bounds;
}

// For each bound, the port's last event before it (NoEvent: none).
StepBounds LastEventsBefore(const Store& store, const StepBounds& bounds, std::string_view port) {
  StepBounds last{};
  store.LastPortEventsBefore(bounds, port, last);
  return last;
}

using RemarkTable = std::array<std::array<std::string, 2>, StepsPerPage>;

// The level of a port at step i comes from its last event before Bounds[i +
// 1]; when that is not its last event before Bounds[i], it took effect at the
// step and its remark shows there. The result is that of a walk over the
// page's events in list order, at O(log N) per step. Returns where such a
// walk would leave CurrentEvent.
EventPos SamplePortValues(const Store& store, std::int64_t pageStart, std::int64_t clock,
                          std::string_view firstName, const std::string_view* secondName,
                          PortValueTable& values, RemarkTable* remarks) {
  const std::int64_t count = store.EventCount();
  const StepBounds bounds = SeekStepBounds(store, pageStart, clock);
  const StepBounds firstLast = LastEventsBefore(store, bounds, firstName);
  StepBounds secondLast{};
  secondLast.fill(NoEvent);
  // An event matches the first port before the second: a second port of the
  // same name never sees one.
  if (secondName != nullptr && *secondName != firstName) {
    secondLast = LastEventsBefore(store, bounds, *secondName);
  }

  const auto valueOf = [&](EventPos event) {
    return event == NoEvent ? ValueBeforeFirstEvent : store.EventValue(event);
  };
  std::uint8_t firstValue = valueOf(firstLast[0]);
  std::uint8_t secondValue = valueOf(secondLast[0]);
  // Where a walk would leave CurrentEvent: on the first event of the page,
  // then after each step on the first event later than it, while one is left.
  EventPos current = bounds[0] < count ? bounds[0] : count - 1;

  for (std::size_t step = 0; step < StepsPerPage; ++step) {
    if (firstLast[step + 1] != firstLast[step]) {
      firstValue = store.EventValue(firstLast[step + 1]);
      if (remarks != nullptr) (*remarks)[step][0] = store.EventRemark(firstLast[step + 1]);
    }
    if (secondLast[step + 1] != secondLast[step]) {
      secondValue = store.EventValue(secondLast[step + 1]);
      if (remarks != nullptr) (*remarks)[step][1] = store.EventRemark(secondLast[step + 1]);
    }
    if (bounds[step + 1] < count) current = bounds[step + 1];
    values[step] = {firstValue, secondName != nullptr ? secondValue : std::uint8_t{0}};
  }
  return current;
}

void SampleEvents(Context& ctx, std::int64_t pageStart, std::int64_t clock) {
  Store& store = ctx.store;
  const PortRecord* first = store.CurrentPort();
  const PortRecord* second = store.PortAfterCurrent();
  const std::string_view firstName = first->Name;
  std::string_view secondName;
  if (second != nullptr) secondName = second->Name;
  const std::string_view* secondOrNone = second != nullptr ? &secondName : nullptr;

  DiagramTables& tables = ctx.diagram;
  store.SetCurrentEvent(SamplePortValues(store, pageStart, clock, firstName, secondOrNone,
                                         tables.SampledValues, &tables.RemarkGrid));
  for (std::size_t step = 0; step < StepsPerPage; ++step) {
    auto& levels = tables.LevelGrid[step];
    const auto& values = tables.SampledValues[step];
    for (std::size_t bit = 0; bit < 8; ++bit) {
      levels[bit] = static_cast<std::uint8_t>((values[0] >> bit) & 1);
      if (second != nullptr) levels[8 + bit] = static_cast<std::uint8_t>((values[1] >> bit) & 1);
    }
  }
  tables.SampledRemarks = tables.RemarkGrid;

  // The reference run's values of the same ports, by name; a port it lacks
  // reads as a port that was never driven.
  tables.ReferenceSampled = ctx.reference != nullptr;
  if (tables.ReferenceSampled) {
    SamplePortValues(ctx.reference->store, pageStart, clock, firstName, secondOrNone,
                     tables.ReferenceValues, nullptr);
  }
}

}  // namespace

// The edit mode writes back only what differs from the sample: it keeps a
// copy that its edits do not touch.
void KeepSample(DiagramTables& tables) {
  for (int step = 0; step < StepsPerPage; ++step) {
    tables.SampledValues[static_cast<std::size_t>(step)] = {GridValue(tables, step, 0),
                                                            GridValue(tables, step, 8)};
  }
  tables.SampledRemarks = tables.RemarkGrid;
}

void SamplePage(Context& ctx, std::int64_t pageStart, bool hasData) {
  const std::int64_t clock = ctx.g.Clock();
  ClearTables(ctx.diagram);
  ctx.diagram.ReferenceSampled = false;
  SampleInterrupts(ctx, pageStart, clock, hasData);
  if (hasData) SampleEvents(ctx, pageStart, clock);
  if (ctx.g.EditMode) KeepSample(ctx.diagram);
}

}  // namespace tamrix
