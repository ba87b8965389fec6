// The batch conversion: one file read through the store and written in
// another format, without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "files/vcd/vcd_mapping.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace tamrix {

struct ConvertRequest {
  std::string input;
  std::string output;
  int run = 0;  // 0: not given (the first run)
  std::vector<VcdPortMap> maps;
  bool remarks = true;
  bool scalars = false;  // one wire per pin in a VCD output
};

// Exit codes of a conversion.
inline constexpr int ConvertOk = 0;
inline constexpr int ConvertRefused = 1;  // a line refused, or a file failed
inline constexpr int ConvertUsage = 2;

// Converts; problems go to `err` as "IN:LINE: message". The output is
// replaced only when it was written completely.
int RunConversion(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err);

}  // namespace tamrix
