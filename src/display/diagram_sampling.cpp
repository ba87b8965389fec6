#include "display/diagram_sampling.h"

#include <algorithm>
#include <limits>

namespace tamrix {

namespace {

std::int32_t ClampToTime(std::int64_t time) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      time, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void ClearTables(DiagramTables& tables) {
  for (auto& levels : tables.LevelGrid) levels.fill(0);
  for (auto& remarks : tables.RemarkGrid) {
    remarks[0].clear();
    remarks[1].clear();
  }
  tables.InterruptSteps.fill(false);
}

void SampleInterrupts(Context& ctx, std::int64_t pageStart, std::int64_t clock, bool hasData) {
  Store& store = ctx.store;
  const std::int64_t count = store.MarkCount();
  if (count == 0) return;
  std::int64_t scan = store.SeekMark(ClampToTime(pageStart));
  store.SetCurrentMark(hasData ? 0 : std::min(scan, count - 1));

  auto& steps = ctx.diagram.InterruptSteps;
  for (int i = 0; i < StepsPerPage && scan < count; ++i) {
    const std::int64_t stepTime = pageStart + i * clock;
    if (store.MarkTime(scan) > stepTime) continue;
    steps[static_cast<std::size_t>(i)] = true;
    // Further marks before the next step are shown by this one.
    while (scan < count && store.MarkTime(scan) < stepTime + clock) ++scan;
  }
}

void SampleEvents(Context& ctx, std::int64_t pageStart, std::int64_t clock) {
  Store& store = ctx.store;
  const PortRecord* first = store.CurrentPort();
  const PortRecord* second = store.PortAfterCurrent();
  const std::string_view firstName = first->Name;
  const std::string_view secondName = second != nullptr ? std::string_view(second->Name) : "";
  const std::int64_t count = store.EventCount();

  EventPos scan = store.SeekTime(ClampToTime(pageStart));
  std::uint8_t firstValue = store.ValueBefore(scan, firstName).value_or(ValueBeforeFirstEvent);
  std::uint8_t secondValue =
      second != nullptr ? store.ValueBefore(scan, secondName).value_or(ValueBeforeFirstEvent) : 0;
  store.SetCurrentEvent(scan < count ? scan : count - 1);

  DiagramTables& tables = ctx.diagram;
  for (int i = 0; i < StepsPerPage; ++i) {
    const auto step = static_cast<std::size_t>(i);
    const std::int64_t stepTime = pageStart + i * clock;
    while (scan < count) {
      const EventView event = store.Event(scan);
      if (event.Time > stepTime) break;
      if (event.Port == firstName) {
        firstValue = event.Value;
        tables.RemarkGrid[step][0] = event.Remark;
      } else if (second != nullptr && event.Port == secondName) {
        secondValue = event.Value;
        tables.RemarkGrid[step][1] = event.Remark;
      }
      ++scan;
    }
    if (scan < count) store.SetCurrentEvent(scan);

    auto& levels = tables.LevelGrid[step];
    for (int k = 0; k < 8; ++k) {
      const auto bit = static_cast<std::size_t>(k);
      levels[bit] = static_cast<std::uint8_t>((firstValue >> k) & 1);
      if (second != nullptr) levels[8 + bit] = static_cast<std::uint8_t>((secondValue >> k) & 1);
    }
  }
}

}  // namespace

void SamplePage(Context& ctx, std::int64_t pageStart, bool hasData) {
  const std::int64_t clock = ctx.g.Clock();
  ClearTables(ctx.diagram);
  SampleInterrupts(ctx, pageStart, clock, hasData);
  if (!hasData) return;
  SampleEvents(ctx, pageStart, clock);
}

}  // namespace tamrix
