// The pop-up menu over ctx.menu: on return the menu cursor is on the chosen
// item (Enter) or the list is empty (Esc).
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace tamrix {

// False when the menu could not be shown (no items, a window size outside
// 1..20, or too little heap to save the screen under it); the cursor is then
// on the first item when the heap was short, as if that item was chosen.
bool PopupMenu(Context& ctx, int lines, std::string_view title, int x, int y);

// The usual question: "Yes" and "No" at (100, 100). Returns the chosen text,
// empty after Esc; the item list is left as PopupMenu leaves it.
std::string AskYesNo(Context& ctx, std::string_view question);

}  // namespace tamrix
