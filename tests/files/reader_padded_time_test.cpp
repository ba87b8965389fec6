// HSO time columns padded with blanks instead of leading zeros and
// separators: the digits stay right-aligned in the 12 characters of the
// column, also when the blanks stand at the very start of the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

struct PaddedCase {
  const char* name;
  std::vector<std::string> lines;
  std::string events;
  std::vector<std::string> reports;
  std::string marks = "";
};

class PaddedTimeColumn : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedTimeColumn, KeepsTheDigitsInTheirPlaces) {
  const PaddedCase& c = GetParam();
  TestRig k("", {.fallbackKey = ' '});  // a report is answered by skipping the line
  std::vector<std::string> reports;
  k.keyboard.onRead = [&] { reports.push_back(k.ctx.g.LastMessage); };
  MemoryInput input(c.lines);
  EXPECT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hso, false), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), c.events);
  EXPECT_EQ(reports, c.reports);
  EXPECT_EQ(MarksText(k.ctx.store), c.marks);
}

const std::string T130 = "Invalid time value in line ";

INSTANTIATE_TEST_SUITE_P(
    Hso, PaddedTimeColumn,
    ::testing::Values(
        PaddedCase{"Microseconds", {"       250.0\tP01\t3C"}, "0 01 FF INIT|250 01 3C -", {}},
        PaddedCase{"Thousands", {"     1 000.0 P1 00"}, "0 01 FF INIT|1000 01 00 -", {}},
        PaddedCase{"HundredThousands",
                   {"   345 678.0\tP02.1\t0\t;go"},
                   "0 02 FF INIT|345678 02 FD GO",
                   {}},
        PaddedCase{"Millions", {" 1,000 000.0 P1 00"}, "0 01 FF INIT|1000000 01 00 -", {}},
        PaddedCase{"Interrupt", {"       250.0\tInterrupt"}, "", {}, "250"},
        PaddedCase{"AmongZeroFilledLines",
                   {"00,000 100.0 P1 00", "       200.0 P1 01", "00,000 300.0 P1 02"},
                   "0 01 FF INIT|100 01 00 -|200 01 01 -|300 01 02 -",
                   {}},
        // A line that begins with a tab has no blank padding to keep.
        PaddedCase{"TabFirst", {"\t00,000 250.0 P1 00"}, "0 01 FF INIT|250 01 00 -", {}},
        // An indented zero-filled column reads as it always did.
        PaddedCase{
            "BlanksBeforeAWholeColumn", {"  00,000 250.0 P1 00"}, "0 01 FF INIT|250 01 00 -", {}},
        PaddedCase{"BlanksBeforeABrokenColumn", {"  00,0X0 250.0 P1 00"}, "", {T130 + "1: "}},
        PaddedCase{"BlanksOnlyColumn", {"             P1 00"}, "", {T130 + "1: "}}),
    [](const ::testing::TestParamInfo<PaddedCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tamrix::testing
