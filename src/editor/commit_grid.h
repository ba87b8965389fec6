// The write-back of the working copy into the store: the window's old
// events of the displayed ports give way to one event per change point of
// the page (and one per port at the page start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "editor/edit_grid.h"

namespace tamrix {

// One event the commit inserts, in the order they are inserted.
struct GridEvent {
  std::int32_t time = 0;
  bool secondPort = false;
  std::uint8_t value = 0;
  std::string remark;
};

// The events of the working copy: at step 0 and wherever a port's value
// changes, the first port before the second; NoRemarkMark for a step
// without remark.
std::vector<GridEvent> GridEvents(const DiagramTables& tables, const PageWindow& window,
                                  bool hasSecondPort);

// What a commit writes: the displayed ports, the page's window and the
// grid's events.
struct GridCommit {
  std::string first;
  std::string second;  // empty without a second port
  PageWindow window;
  std::vector<GridEvent> events;
  const std::string& PortOf(const GridEvent& e) const { return e.secondPort ? second : first; }
};
// The commit of the page on display; nothing without a current port.
std::optional<GridCommit> PlanCommit(Context& ctx);

// The plain form of the commit: walks the list from its first event, removes
// the window's events one by one and inserts the new ones one by one with
// InsertEvent. The reference for CommitGrid. 0, or 136 with nothing changed
// when the new events would not fit in memory.
MessageCode CommitGridByWalk(Context& ctx);

// The commit as one splice of the window; the same result as
// CommitGridByWalk, at a cost in proportion to the page.
MessageCode CommitGrid(Context& ctx);

}  // namespace tamrix
