/*
 * Parses sample simulator logs and checks the fields taken from them, then the one-line reason
 * given for a run that failed. The parsed result and the raw log both go into that reason, since a
 * log without a known complaint is explained by its own last words.
 */
#include "core/simulate/simulator_log.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace {

constexpr const char* Banner =
    "uCsim 0.6.4, Copyright (C) 1997 Daniel Drotos.\n"
    "uCsim comes with ABSOLUTELY NO WARRANTY; for details type `show w'.\n";

TEST(SimulatorLogTest, ARunThatReachedItsEnd) {
  const std::string log = std::string(Banner) +
                          "file \"firmware.ihx\"\nrun\nSimulation started, PC=0x000000\n"
                          "Loading from firmware.ihx\n143 words read from firmware.ihx\n\n"
                          "Stop at 0x000086: (112) Event break\n"
                          "Event `write' at variables[0x0]: 0x86 \n"
                          "0x0086    df fe    DJNZ   R7,0x0086 <.loop$9>\nF 0x000086\n"
                          "Simulated 120000024 ticks (1.000e+01 sec)\n"
                          "Host usage: 1.764345 sec, rate=5.667827\nquit\n";
  const SimulatorLog parsed = ReadSimulatorLog(log);
  EXPECT_EQ(parsed.version, "0.6.4");
  // The count is optional, so it must be present before the next line reads it.
  ASSERT_TRUE(parsed.wordsRead);
  EXPECT_EQ(*parsed.wordsRead, 143);
  EXPECT_TRUE(parsed.stoppedAtEnd);
  // This is the figure in brackets, 1.000e+01.
  EXPECT_DOUBLE_EQ(parsed.simulatedSeconds, 10.0);
  EXPECT_DOUBLE_EQ(parsed.hostSeconds, 1.764345);
  EXPECT_EQ(parsed.problem, "");
}

TEST(SimulatorLogTest, TheReasonOfARunThatWentWrong) {
  struct Case {
    std::string log;
    bool stoppedAtEnd;
    const char* reason;
  };
  // An event break alone does not count as the end: the first case has one but lacks the write
  // event at variables[0x0], which the second has. In the first case the complaint wins over the
  // later stop line. Blank lines at the end are passed over when the last words are sought.
  const Case cases[] = {
      {std::string(Banner) + "set hw vcd[1] start\nUnable to interpret pin3_2 as a memory/bit "
                             "reference\nStop at 0x000009: (112) Event break\n",
       false, "Unable to interpret pin3_2 as a memory/bit reference"},
      {std::string(Banner) + "Loading from g.ihx\n0 words read from g.ihx\n"
                             "Stop at 0x009681: (112) Event break\n"
                             "Event `write' at variables[0x0]: 0x9680\n",
       true, ""},
      {std::string(Banner) + "Stop at 0x000012: (104) Invalid instruction\n", false,
       "Stop at 0x000012: (104) Invalid instruction"},
      {"", false, "it wrote nothing"},
      {"something\nthe last words\n\n", false, "the last words"},
  };
  for (const Case& c : cases) {
    const SimulatorLog parsed = ReadSimulatorLog(c.log);
    EXPECT_EQ(parsed.stoppedAtEnd, c.stoppedAtEnd) << c.log;
    // A run that reached its end needs no reason, so the empty text in its row is not compared.
    if (!c.stoppedAtEnd) {
      EXPECT_EQ(SimulatorFailureReason(parsed, c.log), c.reason) << c.log;
    }
  }
  // No words read is a count of 0, which differs from a log that gives no count.
  const SimulatorLog empty = ReadSimulatorLog(std::string(Banner) + "0 words read from g.ihx\n");
  ASSERT_TRUE(empty.wordsRead);
  EXPECT_EQ(*empty.wordsRead, 0);
}

}  // namespace
}  // namespace tamrix
