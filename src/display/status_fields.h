// The value fields of the status panel: clock period, free memory, page,
// cursor times and position, and the number, name and value of both ports
// on display. Each is blanked before it is written.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace tamrix {

void UpdateClockField(Context& ctx);
void UpdateMemoryField(Context& ctx);
void UpdateCursorFields(Context& ctx);
void UpdatePortFields(Context& ctx, std::uint8_t firstValue, std::uint8_t secondValue);
void ClearValueFields(Context& ctx);

}  // namespace tamrix
