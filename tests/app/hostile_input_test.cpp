// The program given what a careless user or a script may give it: special
// files to load, save and screenshot into, devices that are not there, key
// scripts that are no files, huge files, and signals in the middle of long
// work. Nothing may hang, end the program or destroy a file.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "program_screen.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine and the sanitizer build to start the
// program and end it; far shorter than any wait without end.
constexpr auto RunDeadline = 20s;

struct Outcome {
  int exitCode = -1;  // -1: killed at the deadline
  std::string err;
};

class HostileInput : public ::testing::Test {
 protected:
  void TearDown() override { child_.Kill(); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  bool Start(Args args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), TAMRIX_BINARY);
    return child_.Start(args, env, Path("stderr.txt"), dir_);
  }
  Outcome Finish(std::chrono::milliseconds deadline = RunDeadline) {
    Outcome run;
    run.exitCode = child_.Wait(deadline);
    run.err = ReadFileBytes(Path("stderr.txt"));
    return run;
  }
  Outcome Headless(const std::string& keys, Args args = {}) {
    args.insert(args.begin(), {"--headless", "--keys", keys});
    EXPECT_TRUE(Start(args));
    return Finish();
  }

  // Waits until the program has a descriptor that `wanted` accepts (given
  // the path it names and its position); false at the deadline.
  template <typename Accept>
  bool WaitForDescriptor(Accept wanted, std::chrono::milliseconds deadline = RunDeadline) {
    const std::string fds = "/proc/" + std::to_string(child_.Pid()) + "/fd";
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(fds, error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (error) continue;
        std::ifstream info("/proc/" + std::to_string(child_.Pid()) + "/fdinfo/" +
                           entry.path().filename().string());
        std::string key;
        long long position = -1;
        if (info >> key >> position && wanted(target, position)) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // Waits until the program has read more than `bytes` bytes in all (by
  // read or pread, which leaves a descriptor's position alone); false at
  // the deadline.
  bool WaitForBytesRead(long long bytes, std::chrono::milliseconds deadline = RunDeadline) {
    const std::string io = "/proc/" + std::to_string(child_.Pid()) + "/io";
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      std::ifstream counters(io);
      std::string key;
      long long value = 0;
      while (counters >> key >> value) {
        if (key == "rchar:" && value > bytes) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp_;
  const std::string dir_ = temp_.path;
  ChildProcess child_;
};

bool SamePicture(const PngPicture& a, const PngPicture& b) {
  return a.width == b.width && a.height == b.height && a.indices == b.indices &&
         a.palette == b.palette;
}

TEST_F(HostileInput, ScreenshotsIntoADeviceOrADirectoryAreRefusedAndLeaveThemInPlace) {
  fs::create_directory(Path("shots"));
  std::vector<std::string> targets = {"shots"};
  // A node that fails every write with "no space", as /dev/full does; only
  // root may make one.
  if (mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) targets.push_back("full");
  for (const std::string& target : targets) {
    for (const bool atEnd : {true, false}) {
      const Outcome run =
          atEnd ? Headless("", {"--screenshot", target}) : Headless("{Shot " + target + "}");
      EXPECT_EQ(run.exitCode, 0) << target;
      EXPECT_NE(run.err.find("screenshot " + target + " not written"), std::string::npos)
          << run.err;
      struct stat st;
      ASSERT_EQ(stat(Path(target).c_str(), &st), 0) << target << " was removed";
      EXPECT_TRUE(target == "full" ? S_ISCHR(st.st_mode) : S_ISDIR(st.st_mode)) << target;
    }
  }
  EXPECT_TRUE(fs::is_empty(Path("shots")));
}

TEST_F(HostileInput, AScreenshotReplacesAFileOnlyWhenItIsComplete) {
  WriteFileBytes(Path("end.png"), "an older picture");
  const Outcome run = Headless("", {"--screenshot", "end.png"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LoadScreenshot(Path("end.png")).width, 640);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"end.png", "stderr.txt"}));
}

TEST_F(HostileInput, APipeWithASilentWriterIsNeitherLoadedNorSavedInto) {
  ASSERT_EQ(mkfifo(Path("X.HSO").c_str(), 0600), 0);
  // Writer and reader at once, never writing: a read would wait for ever,
  // and a save would fill the pipe and wait.
  const int silent = open(Path("X.HSO").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(silent, 0);
  WriteFileBytes(Path("DATA.HSI"), "10\tP01\t00\r\n20\tP01\t01\r\n");
  // Load X.HSO, then load the data and save it as X.HSO: both end at once
  // with "cannot open", the same screens as a name that does not exist.
  const std::string load = "l{CtrlY}X.HSO{Enter}{Shot load.png}";
  const std::string save = "l{CtrlY}DATA.HSI{Enter}s{CtrlY}X.HSO{Enter}{Shot save.png}";
  const auto started = Clock::now();
  ASSERT_TRUE(Start({"--headless", "--keys", load + save}));
  const Outcome withPipe = Finish();
  const auto took = Clock::now() - started;
  EXPECT_EQ(withPipe.exitCode, 0) << withPipe.err;
  EXPECT_LT(took, 1s);
  close(silent);
  ASSERT_TRUE(fs::is_fifo(Path("X.HSO")));
  fs::remove(Path("X.HSO"));
  const Outcome reference = Headless(
      "l{CtrlY}X.HSO{Enter}{Shot load-ref.png}"
      "l{CtrlY}DATA.HSI{Enter}s{CtrlY}NOWHERE\\X.HSO{Enter}"
      "{Shot save-ref.png}");
  EXPECT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_TRUE(SamePicture(LoadScreenshot(Path("load.png")), LoadScreenshot(Path("load-ref.png"))));
  EXPECT_TRUE(SamePicture(LoadScreenshot(Path("save.png")), LoadScreenshot(Path("save-ref.png"))));
}

TEST_F(HostileInput, APrinterThatIsNotThereGetsNoFile) {
  WriteFileBytes(Path("DATA.HSI"), "10\tP01\t00\r\n20\tP01\t01\r\n");
  // prn asks for the format (Enter: HSI); the device's target is missing.
  const std::string keys = "{Enter}s{CtrlY}prn{Enter}{Enter}{Shot prn.png}";
  const Outcome run = Headless(keys, {"--device", "PRN=" + Path("lp0"), "DATA.HSI"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(Path("lp0")));
  // The same screen as a target in a missing directory, which cannot be
  // opened either.
  const Outcome reference = Headless("{Enter}s{CtrlY}prn{Enter}{Enter}{Shot ref.png}",
                                     {"--device", "PRN=" + Path("gone/lp0"), "DATA.HSI"});
  EXPECT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_TRUE(SamePicture(LoadScreenshot(Path("prn.png")), LoadScreenshot(Path("ref.png"))));
  // A target that is there receives the text.
  WriteFileBytes(Path("lp0"), "");
  const Outcome present = Headless(keys, {"--device", "PRN=" + Path("lp0"), "DATA.HSI"});
  EXPECT_EQ(present.exitCode, 0) << present.err;
  EXPECT_EQ(ReadFileBytes(Path("lp0")), "10\tP01\t00\r\n20\tP01.0\t1\r\n");
}

TEST_F(HostileInput, TheDosSpellingWithAColonNamesTheDevice) {
  WriteFileBytes(Path("DATA.HSI"), "10\tP01\t00\r\n20\tP01\t01\r\n");
  struct Case {
    std::string keys;    // after the load; the output is the device's target
    std::string device;  // the device of --device
    bool printed;        // the print image, else the saved text
  };
  const Case cases[] = {
      {"s{CtrlY}prn:{Enter}{Enter}", "PRN", false},
      {"s{CtrlY}COM4:{Enter}{Enter}", "COM4", false},
      {"p{CtrlY}lpt1:{Enter}", "LPT1", true},
      {"p{CtrlY}PRN:{Enter}", "PRN", true},
  };
  for (const Case& c : cases) {
    WriteFileBytes(Path("target"), "");
    const Outcome run =
        Headless("{Enter}" + c.keys, {"--device", c.device + "=" + Path("target"), "DATA.HSI"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string written = ReadFileBytes(Path("target"));
    if (c.printed) {
      EXPECT_GT(written.size(), 20000u) << c.keys;  // 80 lines of bit image
    } else {
      EXPECT_EQ(written, "10\tP01\t00\r\n20\tP01.0\t1\r\n") << c.keys;
    }
    // No disk file of the device's name beside the data.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"DATA.HSI", "stderr.txt", "target"})) << c.keys;
  }
}

TEST_F(HostileInput, AKeyScriptThatIsNoSmallRegularFileIsAUsageError) {
  fs::create_directory(Path("scripts"));
  WriteFileBytes(Path("huge.keys"), std::string(16 * 1024 * 1024 + 1, 'q'));
  for (const std::string& script : {Path("scripts"), std::string("/dev/zero"), Path("huge.keys")}) {
    ASSERT_TRUE(Start({"--headless", "--keys-file", script}));
    const Outcome run = Finish();
    EXPECT_EQ(run.exitCode, 2) << script << ": " << run.err;
    EXPECT_NE(run.err.find("cannot read the key script file " + script), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("usage: tamrix"), std::string::npos) << run.err;
  }
}

// The first lines of the huge file: two event lines and the start of a
// third, whose remark goes on with nothing but zero bytes (one endless
// line).
constexpr std::string_view HugeFileStart = "10\tP01\t00\r\n20\tP01\t01\r\n30\tP01\t00\t;";

// A file of `bytes` bytes that begins with HugeFileStart, taking no room on
// the disk.
void WriteHugeFile(const std::string& path, std::uint64_t bytes) {
  WriteFileBytes(path, std::string(HugeFileStart));
  fs::resize_file(path, bytes);
}

// SIGTERM in the middle of the load of a file far too large to read in
// time: the load stops as Esc at a broken line does, and the run ends as Q
// does. Also with a heap larger than the machine's memory, which makes the
// file's size ask for more room than there is.
TEST_F(HostileInput, SigtermStopsTheLoadOfAHugeFileAndEndsTheRun) {
  for (const std::string heap : {"512M", "1000G"}) {
    SCOPED_TRACE(heap);
    fs::create_directories(Path("huge"));
    WriteHugeFile(Path("huge/BIG.HSI"), std::uint64_t{100} << 30);
    ASSERT_TRUE(Start({"--headless", "--heap", heap, "--keys", "{Enter}", "--screenshot",
                       "stopped.png", "huge/BIG.HSI"}));
    // Once the reading is well into the endless line: the reader's workers
    // read at most some 34 chunks of 256 KiB ahead of the lines taken into
    // the store, so past 64 MiB the first lines are surely in.
    ASSERT_TRUE(WaitForBytesRead(64 << 20));
    const auto signalled = Clock::now();
    ASSERT_EQ(kill(child_.Pid(), SIGTERM), 0);
    const Outcome run = Finish();
    const auto took = Clock::now() - signalled;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_LT(took, 2s) << "the run went on for "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms after the signal";

    // The same screen as Esc at a broken line after the same data, then Q:
    // the kept part of the endless line is an event line.
    fs::create_directories(Path("small"));
    WriteFileBytes(Path("small/BIG.HSI"),
                   std::string(HugeFileStart) + std::string(1000, '\0') + "\r\nbroken\r\n");
    const Outcome reference = Headless(
        "{Enter}{Esc}q", {"--heap", heap, "--screenshot", "reference.png", "small/BIG.HSI"});
    EXPECT_EQ(reference.exitCode, 0) << reference.err;
    EXPECT_TRUE(
        SamePicture(LoadScreenshot(Path("stopped.png")), LoadScreenshot(Path("reference.png"))));
    fs::remove_all(Path("huge"));
    fs::remove_all(Path("small"));
  }
}

// Event lines enough for a save that takes a while.
void WriteLongFile(const std::string& path, int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 20);
  for (int i = 1; i <= lines; ++i) {
    text += std::to_string(i * 10);
    text += i % 2 ? "\tP01\t00\r\n" : "\tP01\tFF\r\n";
  }
  WriteFileBytes(path, text);
}

TEST_F(HostileInput, AKilledSaveLeavesNothingButTheOldFile) {
  WriteLongFile(Path("LONG.HSI"), 3000000);
  const std::string old = ReadFileBytes(Path("LONG.HSI"));
  const std::string input = fs::canonical(Path("LONG.HSI")).string();
  // Load, then save under the same name: Enter at the proposed name, Yes
  // to the overwrite question.
  ASSERT_TRUE(Start({"--headless", "--keys", "{Enter}s{Enter}{Enter}", "LONG.HSI"}));
  // Once the new file holds part of the data.
  const std::string inDir = fs::canonical(dir_).string() + "/";
  ASSERT_TRUE(WaitForDescriptor([&](const std::string& target, long long position) {
    return target.rfind(inDir, 0) == 0 && target != input &&
           target.find("stderr.txt") == std::string::npos && position > 0;
  }));
  ASSERT_EQ(kill(child_.Pid(), SIGKILL), 0);
  EXPECT_EQ(Finish().exitCode, -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"LONG.HSI", "stderr.txt"}));
  EXPECT_EQ(ReadFileBytes(Path("LONG.HSI")), old);
}

// The system's limit of a file's size, below the size of the saved file:
// the save fails as a full disk makes it fail, and the program goes on.
TEST_F(HostileInput, ASaveBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
  WriteLongFile(Path("LONG.HSI"), 20000);
  const std::string old = ReadFileBytes(Path("LONG.HSI"));
  ASSERT_GT(old.size(), 128u * 1024);
  // Set here, so that the program inherits it; the signal the system sends
  // at the limit is left as it is.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool started = Start({"--headless", "--keys", "{Enter}s{Enter}{Enter}", "LONG.HSI"});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_TRUE(started);
  EXPECT_EQ(Finish().exitCode, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"LONG.HSI", "stderr.txt"}));
  EXPECT_EQ(ReadFileBytes(Path("LONG.HSI")), old);
}

}  // namespace
}  // namespace tamrix::testing
