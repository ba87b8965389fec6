// R: the current data as the stimulus of a simulation run of a firmware
// image; the result is written beside the stimulus as NAME.HSO and opened
// as Load opens it, compared with the previous result when there was one.
#pragma once

#include "core/context.h"
#include "view/file_flows.h"

namespace tamrix {

inline constexpr std::string_view FirmwarePrompt = "Run simulation - firmware image (Intel HEX):";

PassOutcome SimulateFlow(Context& ctx);

}  // namespace tamrix
