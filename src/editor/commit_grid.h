// The write-back of the working copy into the store. Only what the user
// changed is rewritten: for each displayed port, the events that took effect
// at a changed step give way to the working copy's events at the step times,
// and where the port's own data takes over again after a change, one event
// restores its value. Steps the user left alone keep their events with their
// exact times and remarks; a port without a change is not touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "editor/edit_grid.h"

namespace tamrix {

// The events of one displayed port that the commit removes: those from
// first to last, but the initial ones.
struct GridRange {
  bool secondPort = false;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// One event the commit inserts, in the order they are inserted (by time,
// the first port before the second).
struct GridEvent {
  std::int32_t time = 0;
  bool secondPort = false;
  std::uint8_t value = 0;
  std::string remark;
};

// What a commit writes: the displayed ports, the events it removes and the
// events it puts in.
struct GridCommit {
  std::string first;
  std::string second;  // empty without a second port
  std::vector<GridRange> ranges;
  std::vector<GridEvent> events;
  const std::string& PortOf(bool secondPort) const { return secondPort ? second : first; }
};

// The commit of the page on display, from the working copy and what was
// sampled for it; nothing without a current port.
std::optional<GridCommit> PlanCommit(Context& ctx);

// The plain form of the commit: removes the planned events one by one with
// DeleteEvent and inserts the new ones one by one with InsertEvent. The
// reference for CommitGrid. Msg::Ok, or Msg::NoMemoryData with nothing
// changed when the new events would not fit in memory.
MessageCode CommitGridByWalk(Context& ctx);

// The commit as one splice; the same result as CommitGridByWalk, at a cost
// in proportion to the time it spans.
MessageCode CommitGrid(Context& ctx);

}  // namespace tamrix
