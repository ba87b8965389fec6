// Ctrl-PgDn and Ctrl-PgUp: any port shown in the lower half, under the
// current one. The current port moves in the port list to the place before
// the port chosen; the other ports keep their order, so that repeated keys
// bring each of them in turn. No value changes; a saved file lists the
// ports (their name lines) in the new order.
#pragma once

#include "core/context.h"

namespace tamrix {

// Brings the next (forward) or the previous other port into the lower half
// and redraws the diagram; the code of the redraw.
MessageCode ShowOtherPortBelow(Context& ctx, bool forward);

}  // namespace tamrix
