// The VCD files of the program as other tools read and rewrite them:
// sigrok-cli takes the samples of a file of one wire per pin, and a file
// that went through vcd2fst and fst2vcd converts back to the same HSO.
// A test whose tool is not installed is skipped ("make test" installs
// them).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunTamrix;

bool Installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in `dir`; true when it exits 0.
bool Shell(const testing::TempDir& dir, const std::string& command) {
  const int status = std::system(("cd '" + dir.path + "' && " + command).c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One line of an HSO file: a whole port (pin -1) or one pin set to
// `value` at a microsecond, or an interrupt mark (port -1).
struct Step {
  int time;
  int port;
  int pin;
  int value;
};

std::string HsoLine(const Step& step) {
  char time[32];
  std::snprintf(time, sizeof time, "%02d,%03d %03d.0", step.time / 1000000, step.time / 1000 % 1000,
                step.time % 1000);
  std::string line = time;
  if (step.port < 0) return line + "\tInterrupt\r\n";
  line += "\tP0" + std::to_string(step.port);
  if (step.pin >= 0)
    return line + "." + std::to_string(step.pin) + "\t" + std::to_string(step.value) + "\r\n";
  char value[8];
  std::snprintf(value, sizeof value, "%02X", step.value);
  return line + "\t" + value + "\r\n";
}

TEST(VcdToolsTest, SigrokReadsOneWirePerPinToTheSamplesOfTheHso) {
  if (!Installed("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed";
  // Ports in the order of their first lines; the names make two wires
  // meet (port A, pin B_C and port A_B, pin C); port 03 keeps its first
  // pin names, WR\ among them.
  const std::vector<int> ports = {1, 3, 2};
  const std::vector<Step> steps = {
      {0, 1, -1, 0xA5}, {3, 1, 1, 1},     {5, 3, 6, 0},  {5, -1, 0, 0},
      {8, 2, -1, 0x3C}, {9, 1, -1, 0x00}, {12, 2, 0, 1}, {12, -1, 0, 0},
  };
  std::string hso;
  for (const Step& step : steps) hso += HsoLine(step);
  hso += ";@P1\tA\r\n;@P1.0\tB_C\r\n;@P2\tA_B\r\n;@P2.3\tC\r\n";
  testing::TempDir dir;
  dir.Write("PINS.HSO", hso);
  const ProgramResult convert =
      RunTamrix({"--convert", "PINS.HSO", "pins.vcd", "--vcd-scalars"}, dir.path);
  ASSERT_EQ(convert.exitCode, 0) << convert.err;
  ASSERT_TRUE(Shell(dir, "sigrok-cli -i pins.vcd -O csv:header=false:label=channel >samples.csv"));

  // The channel names, then the samples, after what it tells of the
  // sample rate.
  std::istringstream csv(dir.Read("samples.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line, "META samplerate: 1000000");
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line,
            "A_B_C,A_1,A_2,A_3,A_4,A_5,A_6,A_7,"
            "P03_RxD,P03_TxD,P03_INT0,P03_INT1,P03_T0,P03_T1,P03_WR_,P03_RD_,"
            "A_B_0,A_B_1,A_B_2,A_B_C_2,A_B_4,A_B_5,A_B_6,A_B_7,INTERRUPT");
  // One sample a microsecond, from 0 to the last line's time: the levels
  // that the lines up to it leave (ports start at FF), the interrupt high
  // in the microsecond of a mark.
  // The samples go on to the microsecond after a mark at the end, where
  // the interrupt drops.
  std::vector<int> level(4, 0xFF);
  std::size_t next = 0;
  const int last = steps.back().time + (steps.back().port < 0 ? 1 : 0);
  for (int t = 0; t <= last; ++t) {
    bool mark = false;
    for (; next < steps.size() && steps[next].time == t; ++next) {
      const Step& s = steps[next];
      if (s.port < 0) {
        mark = true;
      } else if (s.pin < 0) {
        level[static_cast<std::size_t>(s.port)] = s.value;
      } else {
        level[static_cast<std::size_t>(s.port)] =
            (level[static_cast<std::size_t>(s.port)] & ~(1 << s.pin)) | (s.value << s.pin);
      }
    }
    std::string expected;
    for (int port : ports) {
      for (int pin = 0; pin < 8; ++pin) {
        expected += (level[static_cast<std::size_t>(port)] >> pin) & 1 ? "1," : "0,";
      }
    }
    expected += mark ? "1" : "0";
    ASSERT_TRUE(std::getline(csv, line)) << "no sample at " << t;
    EXPECT_EQ(line, expected) << "at " << t;
  }
  EXPECT_FALSE(std::getline(csv, line)) << line;
}

TEST(VcdToolsTest, ThroughFstAndBackGivesTheSameHso) {
  if (!Installed("vcd2fst") || !Installed("fst2vcd")) GTEST_SKIP() << "gtkwave is not installed";
  testing::TempDir dir;
  dir.Write("DEMO.HSO", ReadFileBytes(std::string(TAMRIX_SOURCE_DIR) + "/examples/DEMO.HSO"));
  for (const std::string run : {"1", "2"}) {
    const std::string direct = "direct" + run + ".hso";
    ASSERT_EQ(RunTamrix({"--convert", "DEMO.HSO", direct, "--run", run}, dir.path).exitCode, 0);
    ASSERT_EQ(RunTamrix({"--convert", "DEMO.HSO", "demo.vcd", "--run", run}, dir.path).exitCode, 0);
    ASSERT_TRUE(Shell(dir, "vcd2fst demo.vcd demo.fst >/dev/null && fst2vcd demo.fst >again.vcd"));
    // The tools drop the names comment and write blanks in remarks in
    // octal; the wires of port 03 are WR_ and RD_.
    const std::string again = dir.Read("again.vcd");
    ASSERT_EQ(again.find("Tamrix names"), std::string::npos);
    ASSERT_NE(again.find("\\040"), std::string::npos);
    const ProgramResult back = RunTamrix({"--convert", "again.vcd", "back.hso"}, dir.path);
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.err, "");
    const std::string expected = dir.Read(direct);
    EXPECT_NE(expected.find(";@P03.6\tWR\\"), std::string::npos);
    EXPECT_EQ(dir.Read("back.hso"), expected) << "run " << run;
  }
}

TEST(VcdToolsTest, ValuesThatFst2vcdWritesAfterDumpoffAreNoChanges) {
  if (!Installed("vcd2fst") || !Installed("fst2vcd")) GTEST_SKIP() << "gtkwave is not installed";
  testing::TempDir dir;
  dir.Write("off.vcd",
            "$timescale 1 us $end\n$scope module top $end\n$var wire 8 ! P1 [7:0] $end\n"
            "$var wire 1 I INTERRUPT $end\n$upscope $end\n$enddefinitions $end\n"
            "#0\n$dumpvars\nb1 !\n0I\n$end\n#5\n$dumpoff\nbx !\nxI\n$end\n"
            "#9\n$dumpon\nb11 !\n0I\n$end\n#12\nb111 !\n1I\n");
  ASSERT_TRUE(Shell(dir, "vcd2fst off.vcd off.fst >/dev/null && fst2vcd off.fst >again.vcd"));
  ASSERT_NE(dir.Read("again.vcd").find("$dumpoff"), std::string::npos);
  const ProgramResult back = RunTamrix({"--convert", "again.vcd", "OFF.HSO"}, dir.path);
  ASSERT_EQ(back.exitCode, 0) << back.err;
  // No FF at 5 and no mark there: only the mark at 12.
  EXPECT_EQ(dir.Read("OFF.HSO"),
            "00,000 000.0\tP01\t01\r\n00,000 009.0\tP01.1\t1\r\n00,000 012.0\tP01.2\t1\r\n"
            "00,000 012.0\tInterrupt\r\n");
}

}  // namespace
}  // namespace tamrix
