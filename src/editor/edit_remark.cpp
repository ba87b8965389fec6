// Enter: the remark of the selected port at the cursor step, in the working
// copy.
#include <string>

#include "core/screen_geometry.h"
#include "core/tables.h"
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
    // The no-remark mark is no text: the field starts without it, and an
    // empty entry leaves a slot without remark as it was.
    std::string text = slot;
    std::erase(text, NoRemarkChar);
    text = LineInput(ctx, text, "Edit REM for port " + port.Name, 16, Geometry::QuestionX,
                     Geometry::QuestionY);
    if (!(text.empty() && slot == NoRemarkMark)) slot = text;
  }
  g.GridChanged = true;
  return Msg::Ok;
}

}  // namespace tamrix
