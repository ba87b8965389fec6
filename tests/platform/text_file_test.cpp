// Text files by lines: the reader's line ends, Ctrl-Z, long lines and read
// errors, and the writer that replaces a file only when all of it is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_test_dir.h"
#include "platform/host_text_reader.h"

namespace tamrix {
namespace {

using Lines = std::vector<std::string>;
using testing::TempDir;

// File contents and the lines a reader must deliver for them; `what` only labels failures.
struct ReadCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

// The long strings lie on both sides of the 255-character limit. What exceeds it is skipped up to
// the line end and does not become a line of its own, yet a Ctrl-Z in the skipped part still ends
// the text.
std::vector<ReadCase> ReadCases() {
  const std::string long300(300, 'L');
  const std::string exact255(255, 'E');
  // Some literals are split after \x1A because a hex escape takes every hex digit that follows:
  // "\x1AB" would be one escape, not Ctrl-Z and a B.
  return {
      {"CR LF", "A\r\nBB\r\n", {"A", "BB"}},
      {"LF alone", "A\nBB\n", {"A", "BB"}},
      {"mixed ends", "A\r\nB\nC\r\n", {"A", "B", "C"}},
      {"no final line end", "A\r\nB", {"A", "B"}},
      {"empty file", "", {}},
      {"empty lines", "\r\n\n\r\n", {"", "", ""}},
      {"CR inside a line stays", "A\rB\r\n", {"A\rB"}},
      {"CR only before LF is dropped", "A\r\r\n", {"A\r"}},
      {"Ctrl-Z ends the text",
       "A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"Ctrl-Z inside a line",
       "AB\x1A"
       "CD\r\nE\r\n",
       {"AB"}},
      {"Ctrl-Z first",
       "\x1A"
       "A\r\n",
       {}},
      {"300 characters: 255 kept", long300 + "\r\nNEXT\r\n", {long300.substr(0, 255), "NEXT"}},
      {"300 characters without line end", long300, {long300.substr(0, 255)}},
      {"255 characters and CR LF", exact255 + "\r\nX\n", {exact255, "X"}},
      {"256 characters and CR LF", exact255 + "Y\r\nX\n", {exact255, "X"}},
      {"Ctrl-Z in the skipped rest",
       long300 + "\x1A"
                 "\r\nX\r\n",
       {long300.substr(0, 255)}},
  };
}

// Reads through `input`, checking that AtEnd is false exactly while a line
// is still to come.
Lines ReadAllLines(TextInput& input, const std::string& what) {
  Lines lines;
  // Starts non-empty so that a reader which appends to the string instead of replacing it is
  // noticed.
  std::string line = "garbage left by the caller";
  for (;;) {
    // Asked before ReadLine, since reading moves on; the answer has to predict the status that
    // follows.
    const bool atEnd = input.AtEnd();
    const ReadStatus status = input.ReadLine(line);
    EXPECT_NE(status, ReadStatus::Error) << what;
    EXPECT_EQ(atEnd, status == ReadStatus::End) << what << " after " << lines.size() << " lines";
    if (status != ReadStatus::Line) break;
    lines.push_back(line);
    // Stops a reader that never reports its end; no case has more than three lines.
    if (lines.size() > 100) break;
  }
  // The end must last: asking and reading again give the same answer.
  EXPECT_TRUE(input.AtEnd()) << what;
  EXPECT_EQ(input.ReadLine(line), ReadStatus::End) << what;
  return lines;
}

TEST(TextInput, LineEndsCtrlZAndLongLines) {
  TempDir dir;
  auto files = MakeHostFileSystem();
  for (const ReadCase& c : ReadCases()) {
    dir.Write("case.hsi", c.bytes);
    // The file is written in lower case and opened in upper case, so the file system has to match
    // names regardless of case.
    auto input = files->OpenText(dir / "CASE.HSI");
    ASSERT_NE(input, nullptr) << c.what;
    EXPECT_EQ(ReadAllLines(*input, c.what), c.lines) << c.what;
  }
}

// Lines, CR LF pairs and Ctrl-Z split across reads must come out the same.
TEST(TextInput, SmallBlocksGiveTheSameLines) {
  TempDir dir;
  // Blocks of 1 split every CR LF. With 255 characters and CR LF, a block of 255 ends just before
  // the CR and one of 256 between CR and LF.
  for (std::size_t block : {1u, 2u, 3u, 7u, 255u, 256u}) {
    for (const ReadCase& c : ReadCases()) {
      dir.Write("case.hsi", c.bytes);
      // Opened directly, without the file system's name matching, so the name must have its real
      // case.
      const int fd = open((dir / "case.hsi").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      host::FdTextReader input(fd, block);
      const std::string what = std::string(c.what) + " in blocks of " + std::to_string(block);
      EXPECT_EQ(ReadAllLines(input, what), c.lines) << what;
    }
  }
}

TEST(TextInput, ReadFailureIsAnErrorNotTheEnd) {
  TempDir dir;
  // Reading a directory fails (EISDIR) like a broken disk would.
  const int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  host::FdTextReader input(fd);
  std::string line;
  // AtEnd must not hide the failure: a loop that asks it first would take an unreadable file for
  // an empty one and never see the error.
  EXPECT_FALSE(input.AtEnd());
  EXPECT_EQ(input.ReadLine(line), ReadStatus::Error);
  // Once reported, a loop over AtEnd stops.
  EXPECT_TRUE(input.AtEnd());
}

TEST(TextInput, OnlyRegularFilesAreOpened) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.hsi").c_str(), 0600), 0);
  dir.MakeDir("folder.hsi");
  auto files = MakeHostFileSystem();
  // A pipe, with or without a writer that says nothing, would keep the read
  // waiting; it is not opened, and neither are devices or directories.
  EXPECT_EQ(files->OpenText(dir / "PIPE.HSI"), nullptr);
  // Opening a FIFO for reading and writing does not wait for a partner on Linux. It also counts as
  // a writer, so a reader would wait for data instead of seeing the end.
  const int writer = open((dir / "pipe.hsi").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(files->OpenText(dir / "PIPE.HSI"), nullptr);
  EXPECT_FALSE(files->FileExists(dir / "PIPE.HSI"));
  close(writer);
  // This device delivers bytes without end and no line end among them, so a reader would never
  // finish a line.
  EXPECT_EQ(files->OpenText("/dev/zero"), nullptr);
  EXPECT_EQ(files->OpenText(dir / "FOLDER.HSI"), nullptr);
}

TEST(TextOutput, LinesEndWithCrLfAndAppearOnCommit) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  auto files = MakeHostFileSystem();
  auto out = files->CreateText(dir / "T.HSI");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->WriteLine("0\tP01\tFF"));
  EXPECT_TRUE(out->WriteLine(""));
  EXPECT_TRUE(out->WriteLine(std::string(300, 'x')));  // the writer does not cut
  // Read before Commit, to show that the lines written so far have not touched the old file.
  EXPECT_EQ(dir.Read("t.hsi"), "old\r\n");
  EXPECT_TRUE(out->Commit());
  EXPECT_EQ(dir.Read("t.hsi"), "0\tP01\tFF\r\n\r\n" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
  EXPECT_FALSE(out->WriteLine("late"));
  // Destroying the writer after a commit must neither remove the file nor leave another one
  // behind.
  out.reset();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
}

TEST(TextOutput, WithoutCommitTheOldFileStays) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  auto files = MakeHostFileSystem();
  {
    // The inner scope destroys the writer without a commit, and only then is the old file checked.
    auto out = files->CreateText(dir / "T.HSI");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->WriteLine("new"));
    // The new file has no name until it is complete.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
  }
  EXPECT_EQ(dir.Read("t.hsi"), "old\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
}

// Writes beyond the file size limit fail with EFBIG for every user, root too.
struct FileSizeLimit {
  // Lowers the limit for the whole process while the object lives, so it should enclose only the
  // writes meant to fail.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns
    // an error instead.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can meet the low limit with the default signal
    // action restored.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }
  rlimit saved{};
  void (*previousHandler)(int) = SIG_DFL;
};

// Room set aside for far more than is written: the file holds what was
// written, and no more room than that once it is complete, whether it
// replaces a file or is written straight (a file behind a device name).
TEST(TextOutput, RoomSetAsideIsGivenBackOnCommit) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  const std::string direct = dir / "direct.txt";
  // Maps the device name PRN to an ordinary file, which is the case written straight to its
  // target.
  auto files = MakeHostFileSystem({{"PRN", direct}});
  dir.Write("direct.txt", "");
  for (const char* name : {"T.HSI", "PRN"}) {
    auto out = files->CreateText(std::string(name) == "PRN" ? "PRN" : dir / name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->WriteLine("0\tP01\tFF"));
    // Asks for 64 MiB, though the text comes to 10 + 1000 * 17 = 17010 bytes. The call comes after
    // the first line, so that line must survive it.
    out->ExpectBytes(64 << 20);
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(out->WriteLine("12345678\tP01\tFF"));
    EXPECT_TRUE(out->Commit()) << name;
    const std::string path = std::string(name) == "PRN" ? direct : dir / "t.hsi";
    std::string expected = "0\tP01\tFF\r\n";
    for (int i = 0; i < 1000; ++i) expected += "12345678\tP01\tFF\r\n";
    EXPECT_EQ(dir.Read(std::filesystem::path(path).filename().string()), expected) << name;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // st_blocks counts units of 512 bytes. The 64 KiB bound leaves room for the file system's
    // rounding but is far below the space set aside.
    EXPECT_LE(status.st_blocks * 512, 64 * 1024) << name;
  }
}

TEST(TextOutput, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  dir.Write("t.hsi", "old\r\n");
  auto files = MakeHostFileSystem();
  auto out = files->CreateText(dir / "T.HSI");
  ASSERT_NE(out, nullptr);
  {
    FileSizeLimit limit(4096);
    bool allWritten = true;
    // Lines take 17 bytes, so the 241st passes the limit of 4096. The loop goes much further
    // because a writer that collects lines reports the failure later.
    for (int i = 0; i < 200000 && allWritten; ++i) allWritten = out->WriteLine("12345678\tP01\tFF");
    // The failure may show in WriteLine or only in Commit; either is accepted, but not success in
    // both.
    EXPECT_FALSE(allWritten && out->Commit());
  }
  // The limit is lifted by now, yet Commit must still fail: part of the text is lost, and the rest
  // must not replace the old file.
  EXPECT_FALSE(out->Commit());
  EXPECT_EQ(dir.Read("t.hsi"), "old\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.hsi"});
}

TEST(TextOutput, FailedRenameKeepsNothingBehind) {
  TempDir dir;
  dir.MakeDir("gone");
  auto files = MakeHostFileSystem();
  auto out = files->CreateText(dir / "GONE/NEW.HSI");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->WriteLine("data"));
  // The directory disappears while the writer is open, so the finished file has nowhere to go and
  // Commit has to report it.
  std::filesystem::remove_all(dir / "gone");
  EXPECT_FALSE(out->Commit());
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST(TextOutput, UncreatableTargetsGiveNothing) {
  TempDir dir;
  dir.Write("file.hsi", "x");
  dir.MakeDir("folder.hsi");
  auto files = MakeHostFileSystem();
  EXPECT_EQ(files->CreateText(""), nullptr);
  EXPECT_EQ(files->CreateText(dir / "FILE.HSI/NEW.HSI"), nullptr);  // parent is a file
  EXPECT_EQ(files->CreateText(dir / "MISSING/NEW.HSI"), nullptr);
  EXPECT_EQ(files->CreateText(dir / "FOLDER.HSI"), nullptr);
  // A path ending in a slash names a directory, here one that exists.
  EXPECT_EQ(files->CreateText(dir.path + "/"), nullptr);
  EXPECT_EQ(files->CreateBytes(dir / "FILE.HSI/NEW.PRN"), nullptr);
  EXPECT_EQ(files->CreateBytes(dir / "FOLDER.HSI"), nullptr);
  EXPECT_EQ(dir.Read("file.hsi"), "x");
}

TEST(TextOutput, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  // The ordinary user below must be able to create files here, so that only the mode of ro.hsi can
  // cause a refusal.
  std::filesystem::permissions(dir.path, std::filesystem::perms::all);
  dir.Write("ro.hsi", "old\r\n");
  std::filesystem::permissions(dir / "ro.hsi", std::filesystem::perms(0444));
  auto files = MakeHostFileSystem();
  // Permission bits do not stop root, so the attempt runs as an ordinary user. A negative result
  // means that this was not possible, and the test is skipped.
  const int result = testing::RunWithoutRoot([&] {
    // Replacing a file by renaming needs write permission only on the directory, so a read-only
    // target has to be refused explicitly.
    const bool refused = files->CreateText(dir / "RO.HSI") == nullptr;
    auto other = files->CreateText(dir / "NEW.HSI");  // the directory itself is writable
    return refused && other && other->Commit() ? 1 : 0;
  });
  if (result < 0) GTEST_SKIP() << "cannot write as an ordinary user";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dir.Read("ro.hsi"), "old\r\n");
}

TEST(TextOutput, ReplacedFileKeepsPermissionsAndLink) {
  TempDir dir;
  dir.Write("real.hsi", "old\r\n");
  std::filesystem::permissions(dir / "real.hsi", std::filesystem::perms(0640));
  // Renaming a new file onto the link's own name would replace the link, so the writer has to
  // follow it and replace real.hsi.
  std::filesystem::create_symlink("real.hsi", dir / "link.hsi");
  auto files = MakeHostFileSystem();
  auto out = files->CreateText(dir / "LINK.HSI");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->WriteLine("new"));
  ASSERT_TRUE(out->Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.hsi"));
  EXPECT_EQ(dir.Read("real.hsi"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "real.hsi").c_str(), &st), 0);
  // The mask drops the file type bits. A newly created file would not normally have mode 0640, so
  // it must come from the old file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace tamrix
