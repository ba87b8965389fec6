// U: user names of ports and pin names of their bits, which label the
// traces and are saved with the file.
#pragma once

#include "core/context.h"

namespace tamrix {

// Msg::NoData or Msg::NoPorts when there is nothing to name, otherwise
// Msg::Ok once the user has left the port menu.
MessageCode UserNamesCommand(Context& ctx);

}  // namespace tamrix
