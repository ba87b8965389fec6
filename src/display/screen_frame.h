// The fixed screen frame: menu bar, diagram area and status panel with their
// labels, the message line and the value fields of the status panel.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/context.h"

namespace tamrix {

void DrawScreenFrame(Context& ctx);
void DrawMenuText(Context& ctx, std::string_view text);
void ShowFileName(Context& ctx, std::string_view name);
// The same field in the given colours (the view loop's load shows the name in
// fixed colours in both schemes).
void ShowFileNameIn(Context& ctx, std::string_view name, int background, int foreground);
void ClearMessageLine(Context& ctx);
void ShowMessage(Context& ctx, std::string_view text);
void ShowRemark(Context& ctx, std::string_view first, std::string_view second);
void UpdateClockField(Context& ctx);
void UpdateMemoryField(Context& ctx);
void UpdateCursorFields(Context& ctx);
void UpdatePortFields(Context& ctx, std::uint8_t firstValue, std::uint8_t secondValue);
void ClearValueFields(Context& ctx);

// Writes text at (x, y) in a colour without touching LastMessage (progress
// numbers and transient texts of the message line).
void WriteText(Context& ctx, int x, int y, std::string_view text, int colour);

inline constexpr std::string_view ViewMenuText =
    "Load  Save  file:                Edit  Print  Find  Help  User names  Quit";
inline constexpr std::string_view EditMenuText =
    "            file:                Add port  Del port  Max time  Help  Quit ";

}  // namespace tamrix
