// Runs the tamrix program as a process, for end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_image.h"

namespace tamrix::testing {

struct ProgramResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// This process's environment with the "NAME=value" entries of `extra`:
// each replaces an entry of the same name, so that "DISPLAY=" empties a
// DISPLAY the tests were started with.
std::vector<std::string> ProcessEnvironment(const std::vector<std::string>& extra);

// Runs the built program with the arguments, in workDir when it is not
// empty, with standard input from /dev/null. extraEnv holds "NAME=value"
// entries set in its environment (see ProcessEnvironment). An addressSpace
// above 0 limits the program's address space to that many bytes, as
// `ulimit -v` does.
ProgramResult RunTamrix(const std::vector<std::string>& args, const std::string& workDir = "",
                        const std::vector<std::string>& extraEnv = {},
                        std::uint64_t addressSpace = 0);

// The screenshot at `path`; fails the test when it cannot be read.
PngPicture LoadScreenshot(const std::string& path);

// The whole content of a file ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace tamrix::testing
