// The Load and Save commands with their dialogs.
#pragma once

#include "core/context.h"

namespace tamrix {

MessageCode LoadFile(Context& ctx);
MessageCode SaveFile(Context& ctx);

}  // namespace tamrix
