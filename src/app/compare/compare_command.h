// The batch comparison of two runs (tamrix --compare A B): a regression
// check of a new simulation result against a known good one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "files/vcd/vcd_mapping.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace tamrix {

struct CompareRequest {
  std::string a;
  std::string b;
  int runA = 0;  // 0: not given (the first run)
  int runB = 0;  // 0: not given (the run of A)
  std::vector<VcdPortMap> maps;
  std::int32_t toleranceUs = 0;
  std::vector<std::string> ports;  // port names ("01"); empty: all
  std::int64_t maxDiffs = 100;     // stretches listed at most
};

// Exit codes of a comparison.
inline constexpr int CompareEqual = 0;
inline constexpr int CompareDiffer = 1;
inline constexpr int CompareUsage = 2;  // also a file that cannot be read

// Compares; the stretches and a summary go to `out`, problems to `err`.
int RunComparison(const CompareRequest& request, FileSystem& files, Heap& heap, std::ostream& out,
                  std::ostream& err);

// "1,P3,02" as port names ("01", "03", "02"); false for a name that is no
// port number 0..FF.
bool ParsePortList(std::string_view text, std::vector<std::string>& ports);

}  // namespace tamrix
