// The program entry: options, the platform (window or headless), start-up,
// the view loop and shutdown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tamrix {

// Exit codes besides those of the program proper (0, and 1 when the font
// cannot be registered).
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInternalError = 1;

// Runs the program with the arguments after its name; the exit code.
int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tamrix
