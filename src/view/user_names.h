// U: user names of ports and pin names of their bits, which label the
// traces and are saved with the file.
#pragma once

#include "core/context.h"

namespace tamrix {

// 137 or 138 when there is nothing to name, otherwise 0 once the user has
// left the port menu.
MessageCode UserNamesCommand(Context& ctx);

}  // namespace tamrix
