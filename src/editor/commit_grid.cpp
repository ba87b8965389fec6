// The commit of the working copy as one splice of the page's window.
#include "editor/commit_grid.h"

#include <string>

namespace tamrix {

MessageCode CommitGrid(Context& ctx) {
  Store& store = ctx.store;
  const PortRecord* firstPort = store.CurrentPort();
  if (firstPort == nullptr) return Msg::Ok;
  const std::string first = firstPort->Name;
  const PortRecord* secondPort = store.PortAfterCurrent();
  const std::string second = secondPort != nullptr ? secondPort->Name : std::string();
  const PageWindow window = EditedWindow(ctx.g);
  const std::vector<GridEvent> inserts = GridEvents(ctx.diagram, window, secondPort != nullptr);

  std::vector<NewEventData> events;
  events.reserve(inserts.size());
  for (const GridEvent& e : inserts) {
    events.push_back({e.time, e.secondPort ? std::string_view(second) : std::string_view(first),
                      e.value, e.remark});
  }
  // The page lies within the 32-bit times (the cursor is at most the max
  // time), and so does its end.
  if (!store.SpliceWindow(static_cast<std::int32_t>(window.start),
                          static_cast<std::int32_t>(window.end), first, second, events)) {
    return Msg::NoMemoryData;
  }
  return Msg::Ok;
}

}  // namespace tamrix
