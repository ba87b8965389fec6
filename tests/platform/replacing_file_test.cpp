// Files replaced only when complete: a process killed while it writes
// leaves nothing behind, and hidden files of processes that ended are
// cleared away by the next save into their directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_replacing_file.h"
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

// The name part of this host's hidden file for `target`.
std::string Hidden(const std::string& target, pid_t pid, unsigned long n) {
  const std::string path = host::HiddenTempName(target, pid, n);
  return path.substr(path.rfind('/') + 1);
}

TEST(ReplacingFile, OnlyTheTargetsOwnLeftoversOfEndedProcessesGoWithTheNextSave) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  const pid_t ended = EndedProcess();
  const std::string endedText = std::to_string(ended);
  const std::string target = dir / "t.hsi";
  // Left beside t.hsi by a process of this host that ended: removed.
  dir.Write(Hidden(target, ended, 1), "partial");
  // Kept: one of a process that runs (the first process always does), one
  // made for another target, names of other hosts and of other programs, and
  // the name without a host part, which tells no host.
  std::string otherHost = Hidden(target, ended, 2);
  otherHost.replace(otherHost.find(".tamrix-") + 8, 0, "elsewhere.");
  const std::vector<std::string> others = {Hidden(target, 1, 3),
                                           Hidden(dir / "other.hso", ended, 2),
                                           otherHost,
                                           ".t.hsi.tamrix-" + endedText + "-1",
                                           "notes.tamrix-" + endedText + "-1",
                                           Hidden(target, ended, 4) + "x",
                                           "t.hsi"};
  for (const std::string& name : others) {
    if (name != "t.hsi") dir.Write(name, "kept");
  }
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
