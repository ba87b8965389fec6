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

}  // namespace
}  // namespace tamrix
