// The program entry: options, the platform (window or headless), start-up,
// the view loop and shutdown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tamrix {

// Exit codes besides 0 and the 1 of a font that cannot be registered.
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInternalError = 1;
inline constexpr int ExitNoDisplay = 1;  // no window could be opened

// Runs the program with the arguments after its name; the exit code.
int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tamrix
