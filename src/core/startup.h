// Start-up and shutdown: the command line, the initial values of every
// global, the split of a file name, and the restore at exit.
#pragma once

#include <string>
#include <vector>

#include "core/context.h"

namespace tamrix {

struct CommandLine {
  bool monochrome = false;
  std::string fileName;  // empty: no file named
};

// The first two arguments: "/m" or "/M" (exactly) selects the monochrome
// scheme; a first argument that is neither names the file to load.
CommandLine ParseProgramArguments(const std::vector<std::string>& arguments);

// Every field to its initial value (also the two palette entries).
void InitGlobals(Context& ctx, const CommandLine& commandLine);

// FileName into FileDirectory and the name part.
void SplitFileName(GlobalState& g);

// Palette entries 3 and 8 back to their defaults.
void RestorePalette(Context& ctx);

}  // namespace tamrix
