// The directory search with DOS wildcard patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_test_dir.h"
#include "platform/host_wildcard.h"

namespace tamrix {
namespace {

using Names = std::vector<std::string>;
using testing::TempDir;
using testing::WorkingDirectory;

TEST(DosPattern, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Name and extension are split at the last dot: A.TAR.HSO is "A.TAR" and "HSO", so *.HSO matches
  // and A.* does not. A pattern without a dot asks for an empty extension, which is why * leaves
  // out A.HSI. A "?" may stand for nothing only at the end of its part: *.HS? takes X.HS, but in
  // A?C.* the "?" uses up the C of AC.X and nothing is left for the pattern's own C.
  const Case cases[] = {
      {"*.*", "A.HSI", true},         {"*.*", "NOEXT", true},         {"*.*", "A.B.C", true},
      {"*", "NOEXT", true},           {"*", "A.HSI", false},          {"*.HS?", "x.hsi", true},
      {"*.HS?", "X.HS", true},        {"*.HS?", "X.HSIX", false},     {"*.HS?", "X.H", false},
      {"?.HSI", "A.HSI", true},       {"?.HSI", "AB.HSI", false},     {"??.HSI", "A.HSI", true},
      {"A?C.*", "AC.X", false},       {"A?C.*", "ABC.X", true},       {"AB*.*", "ab.x", true},
      {"AB*.*", "abcdef.x", true},    {"*C.*", "ABC.X", true},        {"*C.*", "ABD.X", false},
      {"A*B*C.X", "AXXBYYC.X", true}, {"A*B*C.X", "AXXBYY.X", false}, {"*.T?T", "d.txt", true},
      {"NAME.", "NAME", true},        {"NAME", "NAME.", true},        {"", "A", false},
      {"*.HSO", "A.TAR.HSO", true},   {"A.*", "A.TAR.HSO", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::MatchDosPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

// Every test gets a fresh directory with the same mix: ordinary files, a hidden one, directories
// and two links. A name added in SetUp changes the expected lists and the count of 4 below.
class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.hsi", "B.HSO", "c.hs", "d.txt", "noext", "e.hsix", ".hidden.hsi"}) {
      dir.Write(name, "x");
    }
    dir.MakeDir("sub.hsi");
    dir.MakeDir("lower");
    dir.Write("lower/z.hsi", "x");
    // A relative link target is resolved from the directory of the link, so link.hsi leads to
    // a.hsi there and broken.hsi leads nowhere.
    std::filesystem::create_symlink("a.hsi", dir / "link.hsi");
    std::filesystem::create_symlink("missing.hsi", dir / "broken.hsi");
  }

  Names Find(const std::string& pattern, int expectedResult = 0) {
    // The list starts with a leftover name, so a search that only appends, or leaves the list
    // alone when it fails, is noticed.
    Names names = {"stale entry"};
    EXPECT_EQ(files->FindFiles(pattern, names), expectedResult) << pattern;
    return names;
  }

  TempDir dir;
  std::unique_ptr<FileSystem> files = MakeHostFileSystem();
};

TEST_F(FileSearch, OrdinaryFilesInByteOrder) {
  struct Case {
    const char* pattern;
    Names expected;
  };
  // The order is by byte value, so B.HSO comes before a.hsi. The directories, the hidden file and
  // the broken link are missing even where the pattern fits, while the link to a file counts as a
  // file.
  const Case cases[] = {
      {"*.*", {"B.HSO", "a.hsi", "c.hs", "d.txt", "e.hsix", "link.hsi", "noext"}},
      {"*.HS?", {"B.HSO", "a.hsi", "c.hs", "link.hsi"}},
      {"*.hs?", {"B.HSO", "a.hsi", "c.hs", "link.hsi"}},
      {"*", {"noext"}},
      {"?.HSI", {"a.hsi"}},
      {"????.HSI", {"a.hsi", "link.hsi"}},
      {"*.T?T", {"d.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(dir.path + "\\" + c.pattern), c.expected) << c.pattern;
  }
}

TEST_F(FileSearch, NoMatchIsError18WithNoNames) {
  EXPECT_TRUE(Find(dir / "*.XYZ", DosNoMoreFiles).empty());
  EXPECT_TRUE(Find(dir / "SUB.HSI", DosNoMoreFiles).empty());  // a directory is no file
  // A hidden file is not found even when the pattern spells out its whole name.
  EXPECT_TRUE(Find(dir / ".HIDDEN.HSI", DosNoMoreFiles).empty());
}

TEST_F(FileSearch, UnreachableDirectoryIsPathNotFound) {
  EXPECT_TRUE(Find(dir / "MISSING/*.*", 3).empty());
  EXPECT_TRUE(Find(dir / "A.HSI/*.*", 3).empty());  // the directory part is a file
}

TEST_F(FileSearch, UnreadableDirectoryIsAccessDenied) {
  std::filesystem::permissions(dir / "lower", std::filesystem::perms::none);
  // Root can read a directory whatever its permission bits say, so the search has to run as an
  // ordinary user. A negative result means that this was not possible, and the test is skipped.
  const int result = testing::RunWithoutRoot([&] {
    Names names;
    return files->FindFiles(dir / "LOWER/*.*", names);
  });
  if (result < 0) GTEST_SKIP() << "cannot search as an ordinary user";
  EXPECT_EQ(result, 5);
}

TEST_F(FileSearch, DirectoryPartResolvedWithoutCaseAndDrive) {
  EXPECT_EQ(Find("C:" + dir.path + "\\LOWER\\*.HS?"), Names{"z.hsi"});
  WorkingDirectory cwd(dir.path);
  EXPECT_EQ(Find("LOWER\\*.*"), Names{"z.hsi"});
  EXPECT_EQ(Find("c:*.HSO"), Names{"B.HSO"});
  // Without a directory part the search runs in the working directory. The four are B.HSO, a.hsi,
  // c.hs and link.hsi.
  EXPECT_EQ(Find("*.hs?").size(), 4u);
}

TEST_F(FileSearch, FoundNamesOpen) {
  // What the list offers can be opened by its name, even upper-cased.
  for (const std::string& name : Find(dir / "*.*")) {
    EXPECT_TRUE(files->FileExists(dir / name)) << name;
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and a plain char may be negative.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(files->OpenText(dir / upper), nullptr) << upper;
  }
}

}  // namespace
}  // namespace tamrix
