// Files replaced only when complete: a process killed while it writes
// leaves nothing behind, and hidden files of processes that ended are
// cleared away by the next save into their directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::TempDir;

TEST(ReplacingFile, AWriterKilledOnTheWayLeavesOnlyTheOldFile) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto files = MakeHostFileSystem();
    auto out = files->CreateText(dir / "T.HSI");
    // Past the writer's buffer, so that the new file holds data.
    for (int i = 0; out && i < 200000; ++i) out->WriteLine("12345678\tP01\tFF");
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
  EXPECT_EQ(dir.Read("t.hsi"), "old\r\n");
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(ReplacingFile, HiddenFilesOfEndedProcessesGoWithTheNextSave) {
  TempDir dir;
  const std::string ended = std::to_string(EndedProcess());
  // Left by a process that ended, by one that runs (the first process
  // always does), and names of other programs.
  const std::vector<std::string> others = {".t.hsi.tamrix-1-3", "notes.tamrix-" + ended + "-1",
                                           ".t.hsi.tamrix-" + ended + "-x", "t.hsi"};
  dir.Write(".t.hsi.tamrix-" + ended + "-1", "partial");
  dir.Write(".other.hso.tamrix-" + ended + "-2", "partial");
  for (const std::string& name : others) dir.Write(name, "kept");
  auto files = MakeHostFileSystem();
  auto out = files->CreateText(dir / "T.HSI");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->WriteLine("new"));
  EXPECT_TRUE(out->Commit());
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Entries(), expected);
  EXPECT_EQ(dir.Read("t.hsi"), "new\r\n");
}

}  // namespace
}  // namespace tamrix
