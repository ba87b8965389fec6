// The check that long work in the view (printing, a simulation run) makes
// between its steps: did the user ask to stop it?
#pragma once

#include "platform/keyboard.h"

namespace tamrix {

// Esc or a close request waits; any other waiting key is taken and dropped
// (with the code that follows an extended key).
bool StopRequested(Keyboard& keyboard);

}  // namespace tamrix
