#include "core/simulate/simulator_script.h"

#include <array>

namespace tamrix {
namespace {

// The interrupt vectors of the 8051 with the enable bit of each source.
struct Vector {
  const char* address;
  const char* enable;
};
constexpr std::array<Vector, 5> Vectors{{
    {"0x0003", "EX0"},
    {"0x000b", "ET0"},
    {"0x0013", "EX1"},
    {"0x001b", "ET1"},
    {"0x0023", "ES"},
}};

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The replay (a second VCD element, as input) and the stop at its end: the
// stop signal is a variable that the replay writes once, at the end time.
std::string ReplayAndStop(std::string_view stimulus) {
  return "var " + std::string(SimulatorStopVariable) +
         "\n"
         "set hw vcd[0] new 1\n"
         "set hw vcd[1] input " +
         Quoted(stimulus) +
         "\n"
         "set hw vcd[1] start\n"
         "break variables w 0\n";
}

std::string Recording() {
  return "set hw vcd[0] output " + Quoted(SimulatorResultFile) + "\nset hw vcd[0] module " +
         std::string(ResultModule) + "\n";
}

}  // namespace

std::string ResultPortSignal(int port) {
  return std::string(ResultModule) + ".port" + std::to_string(port) + "_value";
}

std::vector<std::string> SimulatorArguments(std::uint32_t xtalHz) {
  return {"-b", "-t", "8051", "-X", std::to_string(xtalHz), "-C", std::string(SimulatorScriptFile)};
}

std::string SimulationScript() {
  // The command file runs before any image of the command line is loaded:
  // the script loads it itself.
  std::string script = "file " + Quoted(SimulatorFirmwareFile) + "\n";
  script += ReplayAndStop(SimulatorStimulusFile);
  // A bit of the variables' memory after the stop variable.
  script += "var INTERRUPT variables 1 0\n";
  // An interrupt taken fetches its vector while its source is enabled: a
  // condition that is never true pulses INTERRUPT there. Both sides of &&
  // are evaluated, and a condition holds no blanks. The conditions are
  // evaluated once as they are set, before the recording starts.
  for (const Vector& vector : Vectors) {
    script += std::string("break ") + vector.address + " if (INTERRUPT=EA&" + vector.enable +
              ")&&(INTERRUPT=0)&&0\n";
  }
  script += Recording();
  for (int port = 0; port < 4; ++port) {
    script += "set hw vcd[0] add port_" + std::to_string(port) + "_cfg 2 7 0\n";
  }
  script += "set hw vcd[0] add INTERRUPT\n";
  script += "set hw vcd[0] start\nrun\nquit\n";
  return script;
}

std::string ProbeScript() {
  return ReplayAndStop(SimulatorStimulusFile) + Recording() +
         "set hw vcd[0] add port_1_cfg 2 7 0\n"
         "set hw vcd[0] start\nrun\nquit\n";
}

std::string ProbeStimulus() {
  std::string bits;
  for (int bit = 7; bit >= 0; --bit) bits += (ProbeValue >> bit) & 1 ? '1' : '0';
  return "$timescale 1us $end\n$scope module probe $end\n"
         "$var wire 9 ! pin1 $end\n$var wire 1 \" " +
         std::string(SimulatorStopVariable) +
         " $end\n"
         "$upscope $end\n$enddefinitions $end\n#0\nb011111111 !\n#" +
         std::to_string(ProbeTimeUs) + "\nb0" + bits + " !\n#" + std::to_string(ProbeEndUs) +
         "\n1\"\n";
}

}  // namespace tamrix
