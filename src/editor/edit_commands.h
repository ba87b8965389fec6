// The commands of the edit mode. Each returns the MessageCode the edit loop
// shows.
#pragma once

#include "core/context.h"
#include "editor/edit_state.h"

namespace tamrix {

// Up (level 1) and Down (level 0): the selected bit at the cursor, or from
// the cursor on in Continual mode and at or after the max time.
MessageCode SetBit(Context& ctx, const EditState& state, int level);
// *: a whole port value, typed in decimal or hexadecimal.
MessageCode GlobalPortChange(Context& ctx, const EditState& state);
// Enter: the remark of the selected port at the cursor step.
MessageCode EditRemark(Context& ctx);
// Asks "Update data ?" when the working copy has changed and writes it back
// into the store on "Yes": Msg::Ok, or Msg::NoMemoryData when the commit
// did not fit in memory (then nothing has changed and OutOfMemory is set).
MessageCode UpdateData(Context& ctx, EditState& state);
// Selects bit row 0..15 and draws the old and the new row in their colours.
void SelectEditRow(Context& ctx, int row);
// A click on the diagram: the row (when one of a port on display) and the
// step (when not -1) under the pointer; the code of the refresh.
MessageCode EditClick(Context& ctx, int step, int row);
// A, D and M.
MessageCode AddPorts(Context& ctx, EditState& state);
MessageCode DeletePorts(Context& ctx, EditState& state);
MessageCode SetMaxTime(Context& ctx, EditState& state);

}  // namespace tamrix
