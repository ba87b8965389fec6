// Device output through the device map, byte files, the printer status and
// writes to pipes.
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_test_dir.h"

namespace tamrix {
namespace {

using testing::TempDir;

// The zero bytes and 0xFF are there on purpose for these tests: output that stops at a null or
// treats the data as text would not give the same ten bytes back.
const std::uint8_t ImageBytes[] = {24, 27, 64, 27, 'K', 2, 0, 0xFF, 0x00, 12};

TEST(DeviceOutput, PrnTextGoesToTheMappedTarget) {
  TempDir dir;
  dir.Write("printer.out", "much longer text that must be truncated away\r\n");
  auto files = MakeHostFileSystem({{"PRN", dir / "printer.out"}});
  // The device is found by the part before the first ".", in any directory.
  for (const std::string name : {"prn", "PRN.HSO", "C:\\DATA\\Prn.x"}) {
    // All three names lead to the same target, which is opened anew each time. The comparison
    // below holds only if each open drops what the previous round, or the longer first text, left
    // there.
    auto out = files->CreateText(name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->WriteLine("0\tP01\tFF")) << name;
    EXPECT_TRUE(out->WriteLine("10\tP01.0\t0")) << name;
    EXPECT_TRUE(out->Commit()) << name;
    EXPECT_EQ(dir.Read("printer.out"), "0\tP01\tFF\r\n10\tP01.0\t0\r\n") << name;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"printer.out"});  // written in place
}

TEST(DeviceOutput, ImageBytesGoToTheMappedTarget) {
  TempDir dir;
  // The map key is lower-case for one device and upper-case for the other, and the loop asks for
  // each in the opposite case, so neither side's spelling may matter.
  auto files = MakeHostFileSystem({{"lpt1", dir / "lpt1.out"}, {"COM2", dir / "com2.out"}});
  for (const auto& [name, target] :
       {std::pair{"LPT1", "lpt1.out"}, std::pair{"com2", "com2.out"}}) {
    auto out = files->CreateBytes(name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes)) << name;
    EXPECT_TRUE(out->Close()) << name;
    // Building the string from a pair of iterators keeps the zero bytes; from a pointer it would
    // end at the first one.
    EXPECT_EQ(dir.Read(target), std::string(std::begin(ImageBytes), std::end(ImageBytes))) << name;
    EXPECT_FALSE(out->Write(ImageBytes, 1)) << name;  // closed
  }
}

TEST(DeviceOutput, UnreachableTargetGivesNothing) {
  TempDir dir;
  auto files = MakeHostFileSystem({{"PRN", dir / "missing/printer"}, {"COM1", ""}});
  EXPECT_EQ(files->CreateText("PRN"), nullptr);
  EXPECT_EQ(files->CreateBytes("PRN"), nullptr);
  EXPECT_EQ(files->CreateBytes("COM1"), nullptr);
  // Devices are not files to read or to ask about.
  EXPECT_EQ(files->OpenText("PRN"), nullptr);
  EXPECT_FALSE(files->FileExists("PRN"));
}

TEST(DeviceOutput, CharacterDeviceIsWrittenNotReplaced) {
  auto files = MakeHostFileSystem({{"PRN", "/dev/null"}});
  auto text = files->CreateText("PRN");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->WriteLine("line"));
  EXPECT_TRUE(text->Commit());
  // A device named by its own path is not renamed over either.
  auto direct = files->CreateText("/dev/null");
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(direct->WriteLine("line"));
  EXPECT_TRUE(direct->Commit());
  // Had Commit renamed a finished file over the path, a regular file would now stand where the
  // character device was.
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ByteOutput, FileIsCreatedOrTruncated) {
  TempDir dir;
  dir.Write("image.prn", std::string(100, 'z'));
  auto files = MakeHostFileSystem();
  // The first name finds image.prn without regard to case and empties it; the second matches
  // nothing and is created as spelled.
  for (const std::string name : {"IMAGE.PRN", "NEW.PRN"}) {
    auto out = files->CreateBytes(dir / name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes));
    EXPECT_TRUE(out->Write(ImageBytes, 3));
    EXPECT_TRUE(out->Close());
  }
  // The second Write continues after the first, so the file holds 10 + 3 = 13 bytes and none of
  // the 100 old ones. The three escapes are 24, 27 and 64, the start of ImageBytes.
  const std::string expected =
      std::string(std::begin(ImageBytes), std::end(ImageBytes)) + "\x18\x1B\x40";
  EXPECT_EQ(dir.Read("image.prn"), expected);
  EXPECT_EQ(dir.Read("NEW.PRN"), expected);
}

TEST(ByteOutput, ClosedReaderOfAPipeIsAFailureNotASignal) {
  TempDir dir;
  const std::string pipe = dir / "pipe.prn";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto files = MakeHostFileSystem();
  // Nobody reads yet: the open gives up at once instead of waiting.
  EXPECT_EQ(files->CreateBytes(pipe), nullptr);
  EXPECT_EQ(files->CreateText(pipe), nullptr);
  // With O_NONBLOCK the reading end opens at once; without it this call would wait for a writer
  // that only comes afterwards, in the same thread.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto out = files->CreateBytes(pipe);
  ASSERT_NE(out, nullptr);
  // Nobody reads these bytes, but so few fit into the pipe's buffer and the write succeeds.
  EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes));
  close(reader);
  // The last reader is gone, so the system answers with EPIPE and, by default, a SIGPIPE that
  // would end the whole test program. The output has to turn this into a plain false.
  EXPECT_FALSE(out->Write(ImageBytes, sizeof ImageBytes));
  // Close reports failure after a failed write, so a caller that checks only Close still learns of
  // the loss.
  EXPECT_FALSE(out->Close());
}

TEST(PrinterStatus, TargetsWithoutAParallelPortAreReady) {
  TempDir dir;
  dir.Write("printer.out", "");
  // The explicit std::string gives all elements of the list one type, which the loop needs to
  // deduce it.
  for (const std::string& target :
       {dir / "printer.out", dir / "missing", std::string("/dev/null")}) {
    // Both printer names get the same target, so the answer does not depend on which of them is
    // asked. Even a target that does not exist counts as ready.
    auto files = MakeHostFileSystem({{"PRN", target}, {"LPT1", target}});
    EXPECT_TRUE(files->PrinterReady()) << target;
  }
}

}  // namespace
}  // namespace tamrix
