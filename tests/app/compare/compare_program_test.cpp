// tamrix --compare on small pairs of runs: the exact output and exit code
// of each, as a build script or CI reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

// One comparison with the options added to the command line and the result expected; what names
// the row when a check fails.
struct Pair {
  const char* what;
  std::string a;  // A.HSI
  std::string b;  // B.HSI
  std::vector<std::string> options;
  // 0 when nothing differs within the options given, 1 when at least one stretch does.
  int exitCode;
  // Each stretch is a tab-separated line: start, end, port, user name or "-", value in A, value in
  // B. A summary line starting with # follows.
  std::string out;
};

TEST(CompareProgramTest, SmallPairsGiveTheirStretchesAndExitCodes) {
  // P1 is 01 from 100 to 200. If pin 0 rises at 101 instead, A reads 01 and B 00 from 100 to 101,
  // which is the stretch expected. A difference that lasts to the end of the data closes one
  // microsecond after the last time, hence 201 and 301. A port missing from one file reads FF
  // there.
  const std::string base = "0 P1 00\n100 P1 01 ;START\n200 P1 00\n";
  const std::vector<Pair> pairs = {
      {"equal", base, base, {}, 0, "# equal: no difference up to 00,000 200.0\n"},
      {"remarks that differ only in text",
       base,
       "0 P1 00\n100 P1 01 ;GO\n200 P1 00 ;STOP\n",
       {},
       0,
       "# equal: no difference up to 00,000 200.0\n"},
      {"one pin a microsecond later",
       base,
       "0 P1 00\n101 P1.0 1\n200 P1 00\n",
       {},
       1,
       "00,000 100.0\t00,000 101.0\tP01\t-\t01\t00\n"
       "# 1 stretch differs; ports: P01; first at 00,000 100.0\n"},
      {"one pin a microsecond later, within the tolerance",
       base,
       "0 P1 00\n101 P1.0 1\n200 P1 00\n",
       {"--tolerance", "1"},
       0,
       "# equal: no difference up to 00,000 200.0\n"},
      {"two microseconds later, outside the tolerance",
       base,
       "0 P1 00\n102 P1.0 1\n200 P1 00\n",
       {"--tolerance", "1"},
       1,
       "00,000 100.0\t00,000 102.0\tP01\t-\t01\t00\n"
       "# 1 stretch differs; ports: P01; first at 00,000 100.0\n"},
      {"a port only in one file, with its user name",
       base,
       "0 P1 00\n100 P1 01 ;START\n150 P2 05\n200 P1 00\n;@P2 LEDS\n",
       {},
       1,
       "00,000 150.0\t00,000 201.0\tP02\tLEDS\tFF\t05\n"
       "# 1 stretch differs; ports: P02; first at 00,000 150.0\n"},
      {"a port left out with --ports",
       base,
       base + "150 P2 05\n",
       {"--ports", "P1"},
       0,
       "# equal: no difference up to 00,000 200.0\n"},
      {"runs of different length",
       base,
       base + "300 P1 07\n",
       {},
       1,
       "00,000 300.0\t00,000 301.0\tP01\t-\t00\t07\n"
       "# 1 stretch differs; ports: P01; first at 00,000 300.0\n"},
      {"more stretches than listed",
       base,
       "0 P1 00\n100 P1 02\n150 P1 01\n160 P1 03\n200 P1 00\n",
       {"--max-diffs", "1"},
       1,
       "00,000 100.0\t00,000 150.0\tP01\t-\t01\t02\n"
       "# 2 stretches differ (1 listed); ports: P01; first at 00,000 100.0\n"},
  };
  // A fresh directory for each row keeps files of one comparison out of the next, and EXPECT lets
  // the later rows run after a failure.
  for (const Pair& p : pairs) {
    testing::TempDir dir;
    dir.Write("A.HSI", p.a);
    dir.Write("B.HSI", p.b);
    std::vector<std::string> args = {"--compare", "A.HSI", "B.HSI"};
    args.insert(args.end(), p.options.begin(), p.options.end());
    const testing::ProgramResult run = testing::RunTamrix(args, dir.path);
    EXPECT_EQ(run.exitCode, p.exitCode) << p.what << ": " << run.err;
    EXPECT_EQ(run.out, p.out) << p.what;
  }
}

// A RESET line closes a run, so TWO.HSO can be compared with itself: --run-b picks the second run
// for B while A stays on the first.
TEST(CompareProgramTest, RunsOfOneHsoFileAndFilesThatCannotBeRead) {
  testing::TempDir dir;
  dir.Write("TWO.HSO",
            "00,000 000.0 P01 00\n00,000 010.0 P01 01\n00,000 020.0 RESET\n"
            "00,000 000.0 P01 00\n00,000 012.0 P01 01\n00,000 020.0 RESET\n");
  // The first run against the second: 10 us against 12 us.
  testing::ProgramResult run =
      testing::RunTamrix({"--compare", "TWO.HSO", "TWO.HSO", "--run-b", "2"}, dir.path);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out,
            "00,000 010.0\t00,000 012.0\tP01\t-\t01\t00\n"
            "# 1 stretch differs; ports: P01; first at 00,000 010.0\n");
  // The shift is exactly 2, so this also pins that a difference equal to the tolerance is
  // accepted.
  run = testing::RunTamrix({"--compare", "TWO.HSO", "TWO.HSO", "--run-b", "2", "--tolerance", "2"},
                           dir.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;

  dir.Write("ONE.HSO", "00,000 000.0 P01 00\n");
  struct Refused {
    std::vector<std::string> args;
    std::string message;
  };
  // TWO.TXT is never written, yet the message is about its extension, so the name is checked
  // before the file is opened.
  const std::vector<Refused> refused = {
      {{"--compare", "TWO.HSO", "MISSING.HSI"}, "MISSING.HSI: cannot open"},
      {{"--compare", "TWO.HSO", "TWO.TXT"}, "TWO.TXT: the extension must be .HSI, .HSO or .VCD"},
      {{"--compare", "ONE.HSO", "TWO.HSO", "--run", "2"}, "ONE.HSO: holds 1 run, not 2"},
      {{"--compare", "TWO.HSO"}, "--compare needs A and B"},
      {{"--tolerance", "5"}, "need --compare"},
  };
  // Exit code 2 keeps a refusal apart from 1, which means a difference. Standard output must stay
  // empty, so that a script reading it finds no half result.
  for (const Refused& r : refused) {
    run = testing::RunTamrix(r.args, dir.path);
    EXPECT_EQ(run.exitCode, 2) << r.message;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << r.message;
  }
}

}  // namespace
}  // namespace tamrix
