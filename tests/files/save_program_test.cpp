// Save driven through the headless program: to a DOS device redirected with
// --device, and to a file typed in lower case, both from the demo file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

namespace fs = std::filesystem;

constexpr const char* Demo = "DEMO.HSO";

testing::TempDir CopyOfDemo() {
  testing::TempDir dir;
  const std::string source = std::string(TAMRIX_SOURCE_DIR) + "/examples/" + Demo;
  dir.Write(Demo, testing::ReadFileBytes(source));
  return dir;
}

// Loads the demo (Enter at the proposed name), then saves under `name`:
// Ctrl-Y empties the proposed name; `after` answers what follows.
testing::ProgramResult LoadAndSave(const std::string& dir, const std::string& name,
                                   const std::string& after,
                                   const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--headless", "--keys",
                                   "{Enter}s{CtrlY}" + name + "{Enter}" + after + "q"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(Demo);
  return testing::RunTamrix(args, dir);
}

TEST(SaveProgramTest, DeviceOutputGoesWhereDeviceSendsIt) {
  const testing::TempDir temp = CopyOfDemo();
  const std::string& dir = temp.path;
  const std::string printer = dir + "/printer.out";

  // The file first, as HSO, for comparison.
  ASSERT_EQ(LoadAndSave(dir, "copy.hso", "").exitCode, 0);
  const std::string asFile = testing::ReadFileBytes(dir + "/COPY.HSO");
  ASSERT_FALSE(asFile.empty());

  // prn asks for the format (HSI first, so one Down picks HSO); no
  // overwrite question, and the printer file receives the same text.
  testing::WriteFileBytes(printer, "");  // a device is never created
  const testing::ProgramResult run =
      LoadAndSave(dir, "prn", "{Down}{Enter}", {"--device", "PRN=" + printer});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::ReadFileBytes(printer), asFile);
  // Nothing was written under the device's own name.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.rfind("PRN", 0), 0u) << name;
    EXPECT_NE(name.rfind("prn", 0), 0u) << name;
  }
}

// Loads `from` as a new file (the demo's first run ends at a reset, so Load
// offers "Continue" first; Down picks "New file") and saves it as `to`.
testing::ProgramResult Resave(const std::string& dir, const std::string& from,
                              const std::string& to) {
  return testing::RunTamrix(
      {"--headless", "--keys",
       "{Enter}l{Down}{Enter}{CtrlY}" + from + "{Enter}s{CtrlY}" + to + "{Enter}q", Demo},
      dir);
}

TEST(SaveProgramTest, SavedFilesReadBackAndWriteTheSameBytes) {
  const testing::TempDir temp = CopyOfDemo();
  const std::string& dir = temp.path;
  ASSERT_EQ(LoadAndSave(dir, "first.hso", "").exitCode, 0);
  const std::string first = testing::ReadFileBytes(dir + "/FIRST.HSO");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("\r\n"), std::string::npos);

  // Names may be typed in any case; Load and Save take them in capitals. The first
  // reload upper-cases port 03's default pin names, drops the blanks that
  // ended a remark and orders the ports by their first mention; from then
  // on a reload writes the same bytes again.
  ASSERT_EQ(Resave(dir, "First.Hso", "second.hso").exitCode, 0);
  ASSERT_EQ(Resave(dir, "Second.HSO", "third.hso").exitCode, 0);
  const std::string second = testing::ReadFileBytes(dir + "/SECOND.HSO");
  EXPECT_NE(second.find("RXD"), std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes(dir + "/THIRD.HSO"), second);
}

// Loads `file` (Enter at the proposed name), runs `keys` and saves as
// `saveAs`; the saved bytes.
std::string LoadKeysAndSave(const std::string& dir, const std::string& file,
                            const std::string& keys, const std::string& saveAs) {
  const testing::ProgramResult run = testing::RunTamrix(
      {"--headless", "--keys", "{Enter}" + keys + "s{CtrlY}" + saveAs + "{Enter}q", file}, dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return testing::ReadFileBytes(dir + "/" + saveAs);
}

TEST(SaveProgramTest, SerialInputKeepsTheTextAfterATab) {
  testing::TempDir dir;
  dir.Write("SER.HSO",
            "00,000 250.0\tP01\t3C\t;GO\r\n"
            "00,001 200.0 \t SI \t 55\r\n"
            "00,002 000.0\tP03.0\t1\r\n"
            "00,003 000.0\tSI\tack\r\n");
  EXPECT_EQ(LoadKeysAndSave(dir.path, "SER.HSO", "", "OUT.HSO"),
            "00,000 250.0\tP01\t3C\t;GO\r\n"
            "00,001 200.0\tP03.0\t0\t;serial input 55\r\n"
            "00,002 000.0\tP03.0\t1\r\n"
            "00,003 000.0\tP03.0\t0\t;serial input ACK\r\n"
            ";@P03.0\tRxD\r\n;@P03.1\tTxD\r\n;@P03.2\tINT0\r\n;@P03.3\tINT1\r\n"
            ";@P03.4\tT0\r\n;@P03.5\tT1\r\n;@P03.6\tWR\\\r\n;@P03.7\tRD\\\r\n");

  // The demo's serial inputs (SI, a tab, ACK) in both of its runs: the
  // second run through "Continue".
  const testing::TempDir demo = CopyOfDemo();
  ASSERT_EQ(LoadAndSave(demo.path, "run1.hso", "").exitCode, 0);
  ASSERT_EQ(
      testing::RunTamrix({"--headless", "--keys", "{Enter}l{Enter}s{CtrlY}run2.hso{Enter}q", Demo},
                         demo.path)
          .exitCode,
      0);
  EXPECT_NE(testing::ReadFileBytes(demo.path + "/RUN1.HSO")
                .find("00,079 300.0\tP03.0\t0\t;serial input ACK\r\n"),
            std::string::npos);
  EXPECT_NE(testing::ReadFileBytes(demo.path + "/RUN2.HSO")
                .find("00,159 300.0\tP03.0\t0\t;serial input ACK\r\n"),
            std::string::npos);
}

// A file may carry END OF DATA on a real change; an edit at the max-time
// step takes the remark of the marker M made there. Both are data, in a
// save and in a conversion; the marker itself, which keeps the value, is
// not.
TEST(SaveProgramTest, EndOfDataOnAChangeIsWrittenTheMarkerIsNot) {
  testing::TempDir dir;
  const std::string data = "10 P1 00\r\n20 P1 55 ;end of data\r\n30 P1 0F\r\n";
  const std::string kept = "10\tP01\t00\r\n20\tP01\t55\t;END OF DATA\r\n30\tP01\t0F\r\n";
  dir.Write("EOD.HSI", data);

  // The page is 250 us at 1 us; M at 200, then nothing else.
  EXPECT_EQ(LoadKeysAndSave(dir.path, "EOD.HSI", "em200{Enter}q", "MARKED.HSI"), kept);
  // Bit 0 cleared at the max-time step: from the marker's step on.
  std::string tabs;
  for (int i = 0; i < 20; ++i) tabs += "{Tab}";
  EXPECT_EQ(
      LoadKeysAndSave(dir.path, "EOD.HSI", "em200{Enter}" + tabs + "{Down}q{Enter}", "EDITED.HSI"),
      kept + "200\tP01.0\t0\t;END OF DATA\r\n");

  // Through VCD and back: the same as the save.
  ASSERT_EQ(testing::RunTamrix({"--convert", "EOD.HSI", "eod.vcd"}, dir.path).exitCode, 0);
  const std::string vcd = dir.Read("eod.vcd");
  EXPECT_NE(vcd.find("#20\nb01010101 "), std::string::npos) << vcd;
  ASSERT_EQ(testing::RunTamrix({"--convert", "eod.vcd", "back.hsi"}, dir.path).exitCode, 0);
  EXPECT_EQ(dir.Read("back.hsi"), kept);
}

}  // namespace
}  // namespace tamrix
