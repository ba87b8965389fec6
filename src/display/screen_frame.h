// The fixed screen frame: menu bar, diagram area and status panel with their
// labels, the file-name field and the message line. The value fields of the
// status panel are in display/status_fields.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/context.h"

namespace tamrix {

void DrawScreenFrame(Context& ctx);
void DrawMenuText(Context& ctx, std::string_view text);
void ShowFileName(Context& ctx, std::string_view name);
// The same field in the given colours (the view loop's load shows the name in
// fixed colours in both schemes).
void ShowFileNameIn(Context& ctx, std::string_view name, int background, int foreground);
// The message line: every text on it is written through these.
void ClearMessageLine(Context& ctx);
// The text of a code: kept as LastMessage, shown in MessageColour.
void ShowMessage(Context& ctx, std::string_view text);
// A transient text (progress, a report's parts) in a colour, without
// touching LastMessage: the line is blanked first, or, for WriteMessageText,
// the text goes after `column` cells of what the line shows.
void WriteMessageLine(Context& ctx, std::string_view text, int colour);
void WriteMessageText(Context& ctx, std::size_t column, std::string_view text, int colour);
void ShowRemark(Context& ctx, std::string_view first, std::string_view second);

// Writes text at (x, y) in a colour without touching LastMessage (progress
// numbers and transient texts of the message line).
void WriteText(Context& ctx, int x, int y, std::string_view text, int colour);

inline constexpr std::string_view ViewMenuText =
    "Load  Save  file:                Edit  Print  Find  Help  User names  Quit";
// The view menu's text as it stands: while a reference run is shown it names
// that run after the file-name field (`withLabel` false: blanks there, for
// telling the words apart under the mouse), with the same keys in less room.
std::string ViewMenuTextOf(const Context& ctx, bool withLabel = true);

inline constexpr std::string_view EditMenuText =
    "            file:                Add port  Del port  Max time  Help  Quit ";

}  // namespace tamrix
