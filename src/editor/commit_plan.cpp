// The plan of a commit: which events of the displayed ports give way and
// which the working copy puts in their place.
#include <algorithm>

#include "editor/commit_grid.h"

namespace tamrix {

namespace {

// An event without a remark of its own holds the mark; a step without an
// event shows none. Both mean "no remark" to the user.
bool SameRemark(std::string_view a, std::string_view b) {
  const auto plain = [](std::string_view r) { return r == NoRemarkMark ? std::string_view() : r; };
  return plain(a) == plain(b);
}

bool IsRealRemark(std::string_view r) { return !r.empty() && r != NoRemarkMark; }

// Whether the port has an event later than after and not later than upTo.
bool HasEventIn(const Store& store, std::string_view port, std::int64_t after, std::int64_t upTo) {
  const EventPos end =
      upTo >= INT32_MAX ? store.EventCount() : store.SeekTime(static_cast<std::int32_t>(upTo + 1));
  const EventPos last = store.LastPortEventBefore(end, port);
  return last != NoEvent && store.EventTime(last) > after;
}

// The plan for the port whose rows start at base (slot 0 or 1).
void PlanPort(const Context& ctx, const PageWindow& window, int slot, std::string_view port,
              GridCommit& commit) {
  const DiagramTables& tables = ctx.diagram;
  const auto at = [](int k) { return static_cast<std::size_t>(k); };
  const int base = slot * 8;
  const auto changed = [&](int k) {
    return GridValue(tables, k, base) != tables.SampledValues[at(k)][at(slot)] ||
           !SameRemark(tables.RemarkGrid[at(k)][at(slot)], tables.SampledRemarks[at(k)][at(slot)]);
  };
  int firstChange = -1;
  int lastChange = -1;
  for (int k = 0; k < StepsPerPage; ++k) {
    if (!changed(k)) continue;
    if (firstChange < 0) firstChange = k;
    lastChange = k;
  }
  if (firstChange < 0) return;  // the port is not touched

  const bool second = slot == 1;
  const auto time = [&](int k) { return static_cast<std::int32_t>(window.StepTime(k)); };
  // The value the data holds at the current point of the walk, as the
  // commit leaves it.
  std::uint8_t held = 0;
  for (int k = firstChange; k <= std::min(lastChange + 1, StepsPerPage); ++k) {
    if (k < StepsPerPage && changed(k)) {
      // The events that took effect at the step give way to the working
      // copy's: (t(k - 1), t(k)], or exactly t0 at the first step.
      const std::int32_t from = k == 0 ? time(0) : time(k - 1) + 1;
      if (!commit.ranges.empty() && commit.ranges.back().secondPort == second &&
          commit.ranges.back().last + 1 == from) {
        commit.ranges.back().last = time(k);
      } else {
        commit.ranges.push_back({second, from, time(k)});
      }
      const std::uint8_t value = GridValue(tables, k, base);
      const std::string& remark = tables.RemarkGrid[at(k)][at(slot)];
      // Before the first changed step the data holds what was sampled at the
      // step before; the page start always gets its event, as what the data
      // holds there is decided before the page.
      const std::uint8_t before =
          k == firstChange && k > 0 ? tables.SampledValues[at(k - 1)][at(slot)] : held;
      if (k == 0 || value != before || IsRealRemark(remark)) {
        commit.events.push_back(
            {time(k), second, value, remark.empty() ? std::string(NoRemarkMark) : remark});
      }
      held = value;
      continue;
    }
    // A step the user left alone: its own events, if any, set the value it
    // had; otherwise the value it had must be put back where it differs
    // from what the changed steps left.
    const int sampledStep = std::min(k, StepsPerPage - 1);
    const std::uint8_t own = tables.SampledValues[at(sampledStep)][at(slot)];
    if (HasEventIn(ctx.store, port, time(k - 1), time(k))) {
      held = own;
      continue;
    }
    if (own == held) continue;
    // After the page the old value comes back only where the data goes on.
    if (k == StepsPerPage && time(k) > ctx.g.MaxTime &&
        !HasEventIn(ctx.store, port, time(k), INT32_MAX)) {
      continue;
    }
    commit.events.push_back({time(k), second, own, std::string(NoRemarkMark)});
    held = own;
  }
}

}  // namespace

std::optional<GridCommit> PlanCommit(Context& ctx) {
  Store& store = ctx.store;
  const PortRecord* first = store.CurrentPort();
  if (first == nullptr) return std::nullopt;
  const PortRecord* second = store.PortAfterCurrent();
  GridCommit commit;
  commit.first = first->Name;
  commit.second = second != nullptr ? second->Name : std::string();
  const PageWindow window = EditedWindow(ctx.g);
  PlanPort(ctx, window, 0, commit.first, commit);
  if (second != nullptr) PlanPort(ctx, window, 1, commit.second, commit);
  // In time order, the first port before the second at equal times.
  std::stable_sort(commit.events.begin(), commit.events.end(),
                   [](const GridEvent& a, const GridEvent& b) { return a.time < b.time; });
  return commit;
}

}  // namespace tamrix
