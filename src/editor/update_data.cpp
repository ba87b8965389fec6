// UpdateData: the question "Update data ?" and the commit of the working
// copy.
#include <string>

#include "editor/commit_grid.h"
#include "editor/edit_commands.h"
#include "widgets/popup_menu.h"

namespace tamrix {

MessageCode UpdateData(Context& ctx, EditState& state) {
  GlobalState& g = ctx.g;
  if (!g.GridChanged) return Msg::Ok;
  // The user answers the question: a close request at it asks again.
  std::string answer;
  do {
    g.CloseRequested = false;
    answer = AskYesNo(ctx, UpdateQuestion);
  } while (answer.empty() && g.CloseRequested);
  g.CloseRequested = false;
  ctx.menu.FreeMenuItems();

  if (answer == "Yes") {
    const MessageCode code = CommitGrid(ctx);
    // GridChanged stays on, so that the next "Yes" commits the grid again.
    if (code != Msg::Ok) return code;
    g.Modified = true;
  }
  g.GridChanged = false;
  if (state.MaxTimeChanged) g.Modified = true;
  return Msg::Ok;
}

}  // namespace tamrix
