// The batch simulation in this process: the progress line it writes for a
// terminal, and none otherwise.
#include "app/simulate/simulate_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

TEST(SimulateCommandTest, AProgressLineForATerminalIsRewrittenAndWipedAtTheEnd) {
  testing::TempDir dir;
  dir.Write("FW.IHX", testing::ReadFileBytes(TAMRIX_TEST_FIRMWARE));
  dir.Write("STIM.HSI", "0 P1 00\r\n1500 P1 55\r\n6000 P1 F0\r\n");
  std::unique_ptr<FileSystem> files = MakeHostFileSystem();
  std::unique_ptr<ProcessHost> host = MakeHostProcessHost();
  for (const bool terminal : {true, false}) {
    Heap heap;
    std::ostringstream err;
    SimulateRequest request;
    request.firmware = dir / "FW.IHX";
    request.input = dir / "STIM.HSI";
    request.output = dir / "OUT.HSO";
    request.showProgress = terminal;
    ASSERT_EQ(RunSimulateCommand(request, *files, *host, heap, err), SimulateDone) << err.str();
    EXPECT_NE(testing::ReadFileBytes(dir / "OUT.HSO"), "");
    if (!terminal) {
      EXPECT_EQ(err.str(), "");
      continue;
    }
    // "\rLINE" for each time shown (the first at 0 us), then a line of
    // blanks as wide as the widest of them, and the cursor back at its start.
    const std::string text = err.str();
    EXPECT_EQ(text.rfind("\rsimulating 0 of 6 000 us", 0), 0u) << text;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\r');
    std::vector<std::string> pieces;
    for (std::size_t at = 1, next; at < text.size() - 1; at = next + 1) {
      next = text.find('\r', at);
      pieces.push_back(text.substr(at, next - at));
    }
    ASSERT_GE(pieces.size(), 2u) << text;
    std::size_t widest = 0;
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
      const std::string shown = pieces[k].substr(0, pieces[k].find_last_not_of(' ') + 1);
      EXPECT_TRUE(shown.starts_with("simulating ") && shown.ends_with(" of 6 000 us")) << shown;
      widest = std::max(widest, shown.size());
    }
    EXPECT_EQ(pieces.back(), std::string(widest, ' '));
  }
}

}  // namespace
}  // namespace tamrix
