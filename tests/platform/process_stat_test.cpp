// The processor time of a process from its line of /proc/PID/stat, whose
// command name may hold spaces and parentheses of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host_process_stat.h"

namespace tamrix {
namespace {

TEST(ProcessStat, UserAndSystemTicksComeFromTheFieldsAfterTheName) {
  const std::string tail =
      " R 1 1234 1234 0 -1 4194304 812 0 0 0 110 22 0 0 20 0 1 0 4567 1200000 300 "
      "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
  struct Case {
    std::string line;
    std::int64_t ticks;
  };
  const Case cases[] = {
      {"1234 (s51)" + tail, 132},
      {"1234 (a b)" + tail, 132},
      {"1234 (x) 1 2 3 4 5 6 7 8 9 10 11 (y)" + tail, 132},
      {"1234 ())" + tail, 132},
      {"1234 s51" + tail, -1},
      {"1234 (s51) R 1 1234 1234 0 -1 4194304 812 0 0 0 110", -1},
      {"1234 (s51) R 1 1234 1234 0 -1 4194304 812 0 0 0 x 22 0", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::ProcessorTicksOfStatLine(c.line), c.ticks) << c.line;
  }
}

TEST(ProcessStat, ThisProcessHasATimeAndAnEndedOneHasNone) {
  EXPECT_GE(host::ProcessorMillisecondsOf(getpid()), 0);
  EXPECT_EQ(host::ProcessorMillisecondsOf(0), -1);
}

}  // namespace
}  // namespace tamrix
