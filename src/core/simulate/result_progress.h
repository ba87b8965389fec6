// How far a simulation has got, from the result file the simulator is
// still writing: the last time stamp in it, in the file's time scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrix {

// "1 234 of 6 000 us": how far a run has got, as the progress lines show it.
std::string ReachedOfEnd(std::int32_t reachedUs, std::int32_t endUs);

class ResultProgress {
 public:
  // The next bytes of the file, in order, cut anywhere.
  void Feed(std::string_view bytes);
  // The latest time stamp so far in microseconds (0 before the first).
  std::int32_t Microseconds() const { return microseconds_; }

 private:
  void Line(std::string_view line);

  std::string partial_;                   // a line not yet ended
  std::uint64_t picosecondsPerUnit_ = 1;  // until the header names its scale
  bool definitions_ = true;               // still in the header
  std::int32_t microseconds_ = 0;
};

}  // namespace tamrix
