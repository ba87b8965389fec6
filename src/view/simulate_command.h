// R: the current data as the stimulus of a simulation run of a firmware
// image; the result is written beside the stimulus as NAME.HSO and opened
// as Load opens it, compared with the previous result when there was one.
#pragma once

#include "core/context.h"
#include "files/hs/hs_format.h"
#include "view/file_flows.h"

namespace tamrix {

// As wide as the Load prompt, for names as long (the blanks widen the box).
inline constexpr std::string_view FirmwarePrompt =
    "Run simulation - firmware image (Intel HEX):       ";
static_assert(FirmwarePrompt.size() == FileNamePrompt.size());

PassOutcome SimulateFlow(Context& ctx);

}  // namespace tamrix
