// Enter: the remark of the selected port at the cursor step, in the working
// copy.
#include <string>

#include "core/screen_geometry.h"
#include "editor/edit_commands.h"
#include "widgets/line_input.h"

namespace tamrix {

MessageCode EditRemark(Context& ctx) {
  Store& store = ctx.store;
  GlobalState& g = ctx.g;
  if (store.CurrentPort() == nullptr) return Msg::NoPorts;
  const PortRecord* second = store.PortAfterCurrent();
  const bool first = g.EditRow <= 7 || second == nullptr;
  const PortRecord& port = first ? *store.CurrentPort() : *second;
  std::string& slot = ctx.diagram.RemarkGrid[g.CursorStep][first ? 0 : 1];

  // The remark of a port's initial event stays as it is.
  if (!(slot == "INIT" && g.CursorTime == 0)) {
    slot = LineInput(ctx, slot, "Edit REM for port " + port.Name, 16, Geometry::QuestionX,
                     Geometry::QuestionY);
  }
  g.GridChanged = true;
  return Msg::Ok;
}

}  // namespace tamrix
