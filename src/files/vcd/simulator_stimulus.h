// The stimulus of a simulation as the 8051 simulator replays it: a VCD
// whose signals are the simulator's own names for the outside values of
// the pins of ports 0..3, and a stop signal written once, at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/simulate/simulator_script.h"
#include "core/store/store.h"
#include "platform/file_system.h"

namespace tamrix {

// Writes every event of ports 00..03 up to `end` (microseconds) as the
// value of that port's pins, each port from FF at time 0, and the stop
// signal at `end`. Events of other ports are left out. False when the
// output fails.
bool WriteSimulatorStimulus(const Store& store, std::int32_t end, TextOutput& output);

}  // namespace tamrix
