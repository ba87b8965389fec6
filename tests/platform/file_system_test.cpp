// Device output through the device map, byte files, the printer status and
// writes to pipes.
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/close_request.h"
#include "platform/file_test_dir.h"

namespace tamrix {
namespace {

using testing::TempDir;

const std::uint8_t ImageBytes[] = {24, 27, 64, 27, 'K', 2, 0, 0xFF, 0x00, 12};

TEST(DeviceOutput, PrnTextGoesToTheMappedTarget) {
  TempDir dir;
  dir.Write("printer.out", "much longer text that must be truncated away\r\n");
  auto files = MakeHostFileSystem({{"PRN", dir / "printer.out"}});
  // The device is found by the part before the first ".", in any directory.
  for (const std::string name : {"prn", "PRN.HSO", "C:\\DATA\\Prn.x"}) {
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
  dir.Write("lpt1.out", "old bytes that are truncated away");
  dir.Write("com2.out", "");
  auto files = MakeHostFileSystem({{"lpt1", dir / "lpt1.out"}, {"COM2", dir / "com2.out"}});
  for (const auto& [name, target] :
       {std::pair{"LPT1", "lpt1.out"}, std::pair{"com2", "com2.out"}}) {
    auto out = files->CreateBytes(name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes)) << name;
    EXPECT_TRUE(out->Close()) << name;
    EXPECT_EQ(dir.Read(target), std::string(std::begin(ImageBytes), std::end(ImageBytes))) << name;
    EXPECT_FALSE(out->Write(ImageBytes, 1)) << name;  // closed
  }
}

TEST(DeviceOutput, UnreachableTargetGivesNothing) {
  TempDir dir;
  dir.MakeDir("folder");
  auto files = MakeHostFileSystem({{"PRN", dir / "missing/printer"},
                                   {"COM1", ""},
                                   {"LPT1", dir / "lp0"},
                                   {"LPT2", dir / "folder"}});
  EXPECT_EQ(files->CreateText("PRN"), nullptr);
  EXPECT_EQ(files->CreateBytes("PRN"), nullptr);
  EXPECT_EQ(files->CreateBytes("COM1"), nullptr);
  // A device whose target does not exist is not there: no file is made for
  // it, whatever the directory would allow.
  for (const char* name : {"LPT1", "LPT2"}) {
    EXPECT_EQ(files->CreateText(name), nullptr) << name;
    EXPECT_EQ(files->CreateBytes(name), nullptr) << name;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"folder"});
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
  // Named by its own path it is no file to save into: refused, and left
  // as it is.
  EXPECT_EQ(files->CreateText("/dev/null"), nullptr);
  EXPECT_EQ(files->CreateBytes("/dev/null"), nullptr);
  EXPECT_FALSE(files->FileExists("/dev/null"));
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ByteOutput, FileIsCreatedOrTruncated) {
  TempDir dir;
  dir.Write("image.prn", std::string(100, 'z'));
  auto files = MakeHostFileSystem();
  for (const std::string name : {"IMAGE.PRN", "NEW.PRN"}) {
    auto out = files->CreateBytes(dir / name);
    ASSERT_NE(out, nullptr) << name;
    EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes));
    EXPECT_TRUE(out->Write(ImageBytes, 3));
    EXPECT_TRUE(out->Close());
  }
  const std::string expected =
      std::string(std::begin(ImageBytes), std::end(ImageBytes)) + "\x18\x1B\x40";
  EXPECT_EQ(dir.Read("image.prn"), expected);
  EXPECT_EQ(dir.Read("NEW.PRN"), expected);
}

TEST(ByteOutput, ClosedReaderOfAPipeIsAFailureNotASignal) {
  TempDir dir;
  const std::string pipe = dir / "pipe.prn";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A pipe is reached only as the target of a device.
  auto files = MakeHostFileSystem({{"PRN", pipe}});
  // Nobody reads yet: the open gives up at once instead of waiting.
  EXPECT_EQ(files->CreateBytes("PRN"), nullptr);
  EXPECT_EQ(files->CreateText("PRN"), nullptr);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Under its own name it is no file to write, reader or not.
  EXPECT_EQ(files->CreateBytes(pipe), nullptr);
  EXPECT_EQ(files->CreateText(pipe), nullptr);
  auto out = files->CreateBytes("PRN");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write(ImageBytes, sizeof ImageBytes));
  close(reader);
  EXPECT_FALSE(out->Write(ImageBytes, sizeof ImageBytes));
  EXPECT_FALSE(out->Close());
}

TEST(DeviceOutput, ADeviceThatTakesNothingFailsOnACloseRequestInsteadOfWaiting) {
  TempDir dir;
  const std::string pipe = dir / "pipe.prn";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader that never reads: the pipe fills and then takes nothing.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto files = MakeHostFileSystem({{"PRN", pipe}});
  auto out = files->CreateBytes("PRN");
  ASSERT_NE(out, nullptr);
  const std::vector<std::uint8_t> page(256 * 1024, 0x55);
  // A close request is pending (SIGTERM as the program takes it).
  struct sigaction savedTerm {};
  struct sigaction savedInt {};
  sigaction(SIGTERM, nullptr, &savedTerm);
  sigaction(SIGINT, nullptr, &savedInt);
  InstallCloseSignalHandlers();
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_FALSE(out->Write(page.data(), page.size()));
  EXPECT_TRUE(TakeCloseSignal());
  sigaction(SIGTERM, &savedTerm, nullptr);
  sigaction(SIGINT, &savedInt, nullptr);
  EXPECT_FALSE(out->Close());
  close(reader);
}

TEST(PrinterStatus, TargetsWithoutAParallelPortAreReady) {
  TempDir dir;
  dir.Write("printer.out", "");
  for (const std::string& target :
       {dir / "printer.out", dir / "missing", std::string("/dev/null")}) {
    auto files = MakeHostFileSystem({{"PRN", target}, {"LPT1", target}});
    EXPECT_TRUE(files->PrinterReady()) << target;
  }
}

}  // namespace
}  // namespace tamrix
