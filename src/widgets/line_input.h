// The framed line input: returns the edited text on Enter, the empty string
// on Esc, the default unchanged when the screen under it cannot be saved.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace tamrix {

std::string LineInput(Context& ctx, std::string_view defaultText, std::string_view prompt,
                      int maxLength, int x, int y);

}  // namespace tamrix
