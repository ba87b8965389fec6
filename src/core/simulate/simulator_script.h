// What the program hands the 8051 simulator (ucsim's s51): its command
// line and the command files of a run and of the start-up probe. The files
// have fixed names in the run's own scratch directory, so that no text of
// the user's ever becomes part of a simulator command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

inline constexpr std::string_view SimulatorFirmwareFile = "firmware.ihx";
inline constexpr std::string_view SimulatorStimulusFile = "stimulus.vcd";
inline constexpr std::string_view SimulatorResultFile = "result.vcd";
inline constexpr std::string_view SimulatorScriptFile = "run.cmd";
inline constexpr std::string_view SimulatorLogFile = "simulator.log";

// The module of the result's signals, and the signals: the value of each
// port (latch and pins together) and a pulse at each interrupt taken.
inline constexpr std::string_view ResultModule = "tamrix";
std::string ResultPortSignal(int port);  // "tamrix.port1_value"

// The variable the stimulus writes once, at its end: the run stops there.
// It is the first of the simulator's variables (its break watches that
// place).
inline constexpr std::string_view SimulatorStopVariable = "stop";

inline constexpr std::uint32_t DefaultXtalHz = 12'000'000;

// The arguments of a run in batch mode (no console, no TCP server) with
// the command file SimulatorScriptFile.
std::vector<std::string> SimulatorArguments(std::uint32_t xtalHz);

// The command file of a run: loads the firmware, replays the stimulus into
// the pins, records the ports and interrupts, runs until the stimulus
// writes its stop signal, and ends.
std::string SimulationScript();

// The probe: no firmware; the replay sets port 1's pins to ProbeValue at
// ProbeTimeUs (all eight pins), the run stops at ProbeEndUs.
inline constexpr std::uint8_t ProbeValue = 0xA5;
inline constexpr std::int32_t ProbeTimeUs = 3;
inline constexpr std::int32_t ProbeEndUs = 10;
std::string ProbeScript();
std::string ProbeStimulus();

}  // namespace tamrix
