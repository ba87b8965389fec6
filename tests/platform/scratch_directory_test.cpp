// Scratch directories: private, absolute, under $TMPDIR; files written and
// followed while they grow; and nothing left of them afterwards, while
// whatever their links point to stays untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/child_process.h"
#include "platform/file_test_dir.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Sets $TMPDIR for one test and puts the old value back.
class TmpDirVariable {
 public:
  explicit TmpDirVariable(const std::string& value) {
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirVariable() {
    if (previous_) {
      setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      // A variable that was not set before is removed again; setting it to an empty text would not
      // be the same.
      unsetenv("TMPDIR");
    }
  }
  // A copy would put the old value back a second time, at the wrong moment.
  TmpDirVariable(const TmpDirVariable&) = delete;
  TmpDirVariable& operator=(const TmpDirVariable&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Returns null after recording the error text as a failure, so callers must check the result
// before they use it.
std::unique_ptr<ScratchDirectory> MakeScratch() {
  std::string error;
  auto scratch = MakeHostProcessHost()->MakeScratchDirectory(error);
  EXPECT_TRUE(scratch) << error;
  return scratch;
}

// Reads until Read gives 0 or less, which means the present end of the file or an error. The small
// buffer makes longer texts take several reads: the 33 bytes of "first part, longer than one read"
// with its line end need at least three.
std::string ReadNow(ByteInput& input) {
  std::string text;
  char buffer[16];
  for (std::int64_t n; (n = input.Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(ScratchDirectory, IsPrivateAndAbsoluteUnderTmpdir) {
  TempDir base;
  struct Case {
    std::string tmpdir;
    std::string parent;  // of the scratch directory
  };
  // A slash at the end of $TMPDIR must not be doubled in the path, and a relative value must come
  // out absolute.
  const Case cases[] = {
      {base.path, base.path},
      {base.path + "/", base.path},
      {"rel", base / "rel"},  // from the working directory
  };
  base.MakeDir("rel");
  // Declared after base, so that the test leaves the directory before base is destroyed.
  testing::WorkingDirectory here(base.path);
  for (const Case& c : cases) {
    TmpDirVariable tmpdir(c.tmpdir);
    auto scratch = MakeScratch();
    ASSERT_TRUE(scratch) << c.tmpdir;
    EXPECT_EQ(fs::path(scratch->Path()).parent_path().string(), c.parent) << c.tmpdir;
    EXPECT_EQ(scratch->FilePath("a.hex"), scratch->Path() + "/a.hex");
    struct stat st {};
    ASSERT_EQ(stat(scratch->Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
}

TEST(ScratchDirectory, WithoutTmpdirItIsInTmp) {
  const char* old = std::getenv("TMPDIR");
  // Kept as a copy before the variable is removed; the null check is needed because a string
  // cannot be made from a null pointer.
  const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
  unsetenv("TMPDIR");
  auto scratch = MakeScratch();
  // Restored before the assertion, which would leave the function on failure.
  if (previous) setenv("TMPDIR", previous->c_str(), 1);
  ASSERT_TRUE(scratch);
  EXPECT_EQ(fs::path(scratch->Path()).parent_path(), "/tmp");
}

TEST(ScratchDirectory, ABaseThatIsMissingIsAnError) {
  TempDir base;
  TmpDirVariable tmpdir(base / "missing");
  std::string error;
  EXPECT_EQ(MakeHostProcessHost()->MakeScratchDirectory(error), nullptr);
  // The whole text is compared: the base directory and the system's reason both belong in it.
  EXPECT_EQ(error, "cannot make a scratch directory in " + (base / "missing") +
                       ": No such file or directory");
}

TEST(ScratchDirectory, IsGoneWithEverythingInItButNothingOutside) {
  TempDir outside;
  outside.Write("kept.txt", "kept");
  outside.MakeDir("kept-dir");
  outside.Write("kept-dir/inner.txt", "inner");
  std::string path;
  {
    // Lives until the end of this block, where its destructor clears the directory away; path
    // outlives it for the checks below.
    auto scratch = MakeScratch();
    ASSERT_TRUE(scratch);
    path = scratch->Path();
    fs::create_directories(path + "/a/b/c");
    testing::WriteFileBytes(path + "/a/b/c/deep.txt", "deep");
    testing::WriteFileBytes(path + "/top.txt", "top");
    fs::create_directory(path + "/locked");
    testing::WriteFileBytes(path + "/locked/file", "x");
    // With mode 0 its owner can neither list nor enter the directory unless root, so the removal
    // must first give itself the rights. The file inside has to be written before this.
    ASSERT_EQ(chmod((path + "/locked").c_str(), 0), 0);
    // Links to a file, to a directory and to nothing: the removal must take away the links
    // themselves and not follow them.
    fs::create_symlink(outside / "kept.txt", path + "/a/link-to-file");
    fs::create_directory_symlink(outside / "kept-dir", path + "/link-to-dir");
    fs::create_symlink("/nonexistent", path + "/dangling");
  }
  // symlink_status does not follow a link, so even a dangling one left at the path would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_EQ(outside.Read("kept.txt"), "kept");
  EXPECT_EQ(outside.Read("kept-dir/inner.txt"), "inner");
}

TEST(ScratchDirectory, CreateWritesBytesAsTheyStandAndLinesWithLf) {
  auto scratch = MakeScratch();
  ASSERT_TRUE(scratch);
  // Longer than the new content, so that a file not cut to its new length would show a rest of the
  // old text.
  testing::WriteFileBytes(scratch->FilePath("in.cmd"), "an older and longer text\n");
  auto out = scratch->Create("in.cmd");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->WriteLine("run"));
  EXPECT_TRUE(out->WriteBytes("a\r\nb\nc"));
  EXPECT_TRUE(out->Commit());
  // WriteLine ends its line with a bare LF, while WriteBytes leaves the CR LF and the missing last
  // line end as they are.
  EXPECT_EQ(testing::ReadFileBytes(scratch->FilePath("in.cmd")), "run\na\r\nb\nc");
  struct stat st {};
  ASSERT_EQ(stat(scratch->FilePath("in.cmd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ScratchDirectory, OnlyPlainNamesOfFilesInItAreOpenedOrCreated) {
  TempDir outside;
  outside.Write("secret", "s");
  auto scratch = MakeScratch();
  ASSERT_TRUE(scratch);
  fs::create_directory(scratch->FilePath("sub"));
  fs::create_symlink(outside / "secret", scratch->FilePath("link"));
  // Refused are names that are empty or lead elsewhere, a directory, and a link even though its
  // target can be read.
  for (const char* name : {"", ".", "..", "sub/x", "../x", "missing", "sub", "link"}) {
    EXPECT_EQ(scratch->Open(name), nullptr) << name;
  }
  // "missing" and "link" are not in this list, since Create may make a new file and may replace a
  // link.
  for (const char* name : {"", ".", "..", "sub/x", "../x", "sub"}) {
    EXPECT_EQ(scratch->Create(name), nullptr) << name;
  }
  // A link is replaced by a file of its own; what it pointed to stays.
  auto out = scratch->Create("link");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->WriteLine("new") && out->Commit());
  EXPECT_FALSE(fs::is_symlink(scratch->FilePath("link")));
  EXPECT_EQ(testing::ReadFileBytes(scratch->FilePath("link")), "new\n");
  EXPECT_EQ(outside.Read("secret"), "s");
}

// A file another process still writes is read as far as it goes, and then
// further as it grows.
TEST(ScratchDirectory, OpenFollowsAFileThatGrows) {
  auto scratch = MakeScratch();
  ASSERT_TRUE(scratch);
  std::ofstream writer(scratch->FilePath("trace.out"), std::ios::binary);
  // Without the flush the bytes could stay in the stream's buffer, where the reader cannot see
  // them.
  writer << "first part, longer than one read\n" << std::flush;
  auto input = scratch->Open("trace.out");
  ASSERT_TRUE(input);
  EXPECT_EQ(ReadNow(*input), "first part, longer than one read\n");
  char byte;
  // At the present end a read gives 0 and not an error, and the input stays usable: the next one
  // goes on where this one stopped.
  EXPECT_EQ(input->Read(&byte, 1), 0);
  writer << "second\n" << std::flush;
  EXPECT_EQ(ReadNow(*input), "second\n");
  writer << "third" << std::flush;
  // A last line without its line end is handed over too, not held back until the rest arrives.
  EXPECT_EQ(ReadNow(*input), "third");
}

}  // namespace
}  // namespace tamrix
