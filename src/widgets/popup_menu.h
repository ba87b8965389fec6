// The pop-up menu over ctx.menu: on return the menu cursor is on the chosen
// item (Enter) or the list is empty (Esc).
#pragma once

#include <string_view>

#include "core/context.h"

namespace tamrix {

void PopupMenu(Context& ctx, int lines, std::string_view title, int x, int y);

// The usual question: "Yes" and "No" at (100, 100). Returns the chosen text,
// empty after Esc; the item list is left as PopupMenu leaves it.
std::string AskYesNo(Context& ctx, std::string_view question);

}  // namespace tamrix
