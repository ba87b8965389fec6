// DOS names on the host: separators, drives, case-insensitive lookup,
// device names and the refused console.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/file_test_dir.h"

namespace tamrix {
namespace {

using testing::TempDir;
using testing::WorkingDirectory;

// Joins the lines with a "|" after each, so one string shows both their text and where they end: a
// file of one line "lower" gives "lower|". The loop stops at the first status other than Line, so
// an end and a read error look alike here. A failed open gives a marker without "|", which cannot
// pass for a line that was read.
std::string ReadAll(FileSystem& files, const std::string& name) {
  auto input = files.OpenText(name);
  if (!input) return "<cannot open>";
  std::string all;
  std::string line;
  while (input->ReadLine(line) == ReadStatus::Line) all += line + "|";
  return all;
}

// Only the file name changes case here; the path of the temporary directory stays as it is.
// Opening and the existence check must find the same file.
TEST(FileNames, UpperCaseNameOpensLowerCaseFile) {
  TempDir dir;
  dir.Write("abc.hsi", "lower\n");
  auto files = MakeHostFileSystem();
  EXPECT_EQ(ReadAll(*files, dir / "ABC.HSI"), "lower|");
  EXPECT_TRUE(files->FileExists(dir / "ABC.HSI"));
  EXPECT_TRUE(files->FileExists(dir / "Abc.Hsi"));
}

// Each directory level has to be looked up without case, not just the last name, and both
// separators may stand in one path. In the last check DATA is found but OTHER is not, so a match
// at one level does not carry a missing one.
TEST(FileNames, NestedDirectoriesResolveWithBackslashes) {
  TempDir dir;
  dir.MakeDir("data/Sub");
  dir.Write("data/Sub/x.hsi", "nested\n");
  auto files = MakeHostFileSystem();
  EXPECT_EQ(ReadAll(*files, dir.path + "\\DATA\\SUB\\X.HSI"), "nested|");
  EXPECT_TRUE(files->FileExists(dir.path + "/DATA\\sub/X.hsi"));
  EXPECT_FALSE(files->FileExists(dir.path + "/DATA/OTHER/X.HSI"));
}

// This needs a host directory that keeps names differing only in case apart; otherwise the three
// writes would land in one file. For aBC.HSI no spelling is exact, and "ABC.HSI" sorts before
// "Abc.hsi" and "abc.hsi" because upper-case letters have the smaller byte values, hence "upper|".
TEST(FileNames, ExactMatchWinsOverCaseVariants) {
  TempDir dir;
  dir.Write("ABC.HSI", "upper\n");
  dir.Write("Abc.hsi", "mixed\n");
  dir.Write("abc.hsi", "lower\n");
  auto files = MakeHostFileSystem();
  EXPECT_EQ(ReadAll(*files, dir / "abc.hsi"), "lower|");
  EXPECT_EQ(ReadAll(*files, dir / "Abc.hsi"), "mixed|");
  // No exact match: the first name in byte order.
  EXPECT_EQ(ReadAll(*files, dir / "aBC.HSI"), "upper|");
}

TEST(FileNames, DriveLetterIsIgnored) {
  TempDir dir;
  dir.MakeDir("sub");
  dir.Write("sub/f.hsi", "here\n");
  auto files = MakeHostFileSystem();
  // Followed by a separator the path is absolute ...
  EXPECT_EQ(ReadAll(*files, "C:" + dir.path + "\\SUB\\F.HSI"), "here|");
  // ... otherwise it continues from the working directory.
  WorkingDirectory cwd(dir.path);
  // Without a separator after the colon, SUB is looked up in the current directory, which the
  // object above has set to the temporary one. The next line gives the same path without a drive
  // and must reach the same file.
  EXPECT_EQ(ReadAll(*files, "c:SUB\\F.HSI"), "here|");
  EXPECT_EQ(ReadAll(*files, "SUB/f.HSI"), "here|");
}

TEST(FileNames, FileExistsOnlyForReadableFiles) {
  TempDir dir;
  dir.Write("plain.hsi", "x");
  dir.MakeDir("folder.hsi");
  auto files = MakeHostFileSystem();
  EXPECT_TRUE(files->FileExists(dir / "PLAIN.HSI"));
  EXPECT_FALSE(files->FileExists(""));
  EXPECT_FALSE(files->FileExists(dir / "FOLDER.HSI"));
  EXPECT_FALSE(files->FileExists(dir / "MISSING.HSI"));
  // A plain file cannot serve as a directory, neither with a name after it nor with just a
  // trailing separator as in the next check.
  EXPECT_FALSE(files->FileExists(dir / "PLAIN.HSI/INNER.HSI"));
  EXPECT_FALSE(files->FileExists(dir / "PLAIN.HSI/"));
  // The length 14 covers "plain.hsi" (9), the null byte and ".bak" (4). Without it the string
  // would end at the null and name the existing file. A name with a null inside must be refused,
  // since a system call would read only the part before it.
  EXPECT_FALSE(files->FileExists(dir / std::string("plain.hsi\0.bak", 14)));
  EXPECT_EQ(files->OpenText(dir / "FOLDER.HSI"), nullptr);
  EXPECT_EQ(files->OpenText(dir / "MISSING.HSI"), nullptr);
}

TEST(FileNames, NewFileKeepsTheNameAsGiven) {
  TempDir dir;
  dir.MakeDir("data");
  auto files = MakeHostFileSystem();
  // DATA resolves to the existing "data", while New.Hsi matches nothing there and so keeps its own
  // spelling.
  auto out = files->CreateText(dir / "DATA/New.Hsi");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->WriteLine("A"));
  ASSERT_TRUE(out->Commit());
  // Comparing the whole listing also shows that no second directory entry is left after Commit.
  EXPECT_EQ(dir.Entries("data"), std::vector<std::string>{"New.Hsi"});
  EXPECT_EQ(dir.Read("data/New.Hsi"), "A\r\n");
}

TEST(FileNames, ExistingCaseVariantIsTheFileReplaced) {
  TempDir dir;
  dir.Write("old.hsi", "before\r\n");
  dir.Write("image.prn", "0123456789");
  auto files = MakeHostFileSystem();
  auto text = files->CreateText(dir / "OLD.HSI");
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->WriteLine("after"));
  ASSERT_TRUE(text->Commit());
  auto bytes = files->CreateBytes(dir / "IMAGE.PRN");
  ASSERT_NE(bytes, nullptr);
  const std::uint8_t data[] = {'a', 'b'};
  ASSERT_TRUE(bytes->Write(data, sizeof data));
  ASSERT_TRUE(bytes->Close());
  // Both files keep their old lower-case spelling, and no upper-case twin appears beside them.
  // That holds for text output, finished with Commit, and for byte output, finished with Close.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"image.prn", "old.hsi"}));
  EXPECT_EQ(dir.Read("old.hsi"), "after\r\n");
  EXPECT_EQ(dir.Read("image.prn"), "ab");  // truncated, not overwritten in part
}

TEST(FileNames, DeviceNames) {
  struct Case {
    const char* name;
    bool device;
  };
  // What counts is the last part of the path up to its first dot, in either case, with at most one
  // colon at its end. So dir/Com2.x.y is COM2, but IMAGE.PRN has the device name only as its
  // extension and PRN\FILE.HSI only as a directory. LPT goes from 1 to 3 and COM from 1 to 4; a
  // missing number or a further letter makes an ordinary name.
  const Case cases[] = {
      {"PRN", true},
      {"prn", true},
      {"LPT1", true},
      {"lpt2.hsi", true},
      {"LPT3", true},
      {"COM1", true},
      {"com4.txt", true},
      {"C:\\DATA\\PRN", true},
      {"dir/Com2.x.y", true},
      {"COMPUTER.HSI", false},
      {"PRNX", false},
      {"LPT4", false},
      {"COM5", false},
      {"LPT", false},
      {"COM", false},
      {"IMAGE.PRN", false},
      {"PRN\\FILE.HSI", false},
      {"CON", false},
      {"AUX", false},
      {"", false},
      {"XPRN", false},
      {"PRN:", true},
      {"lpt1:", true},
      {"COM4:", true},
      {"PRN::", false},
      {"PRN:X", false},
  };
  auto files = MakeHostFileSystem();
  // Only whether a device is found is compared, not which one.
  for (const Case& c : cases) EXPECT_EQ(files->DeviceOf(c.name).has_value(), c.device) << c.name;
}

TEST(FileNames, DefaultDeviceTargets) {
  const DeviceMap devices = DefaultDevices();
  const std::pair<const char*, const char*> expected[] = {
      {"PRN", "/dev/lp0"},    {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"},
      {"LPT3", "/dev/lp2"},   {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"},
      {"COM3", "/dev/ttyS2"}, {"COM4", "/dev/ttyS3"},
  };
  // Equal sizes together with the lookups below mean that the map holds these names and no others.
  EXPECT_EQ(devices.size(), std::size(expected));
  for (const auto& [name, path] : expected) {
    // The count is asserted first because at() throws on a name that is not there.
    ASSERT_TRUE(devices.count(name)) << name;
    EXPECT_EQ(devices.at(name), path) << name;
  }
}

TEST(FileNames, ConsoleIsRefusedEvenWhenSuchAFileExists) {
  TempDir dir;
  dir.Write("CON", "not the console\n");
  dir.Write("con.hsi", "not the console\n");
  auto files = MakeHostFileSystem();
  // CON and con.hsi exist in the directory, so lookup without case would find them for the first
  // three names. The refusal therefore has to come from the name itself, with or without a
  // directory before it.
  for (const std::string name : {"CON", "con", "Con.hsi", "CON.PRN"}) {
    EXPECT_EQ(files->CreateText(name), nullptr) << name;
    EXPECT_EQ(files->CreateBytes(name), nullptr) << name;
    EXPECT_EQ(files->OpenText(name), nullptr) << name;
    EXPECT_FALSE(files->FileExists(name)) << name;
    EXPECT_FALSE(files->FileExists(dir / name)) << name;
    EXPECT_EQ(files->OpenText(dir / name), nullptr) << name;
  }
  EXPECT_EQ(dir.Read("CON"), "not the console\n");
  EXPECT_EQ(dir.Read("con.hsi"), "not the console\n");
}

}  // namespace
}  // namespace tamrix
