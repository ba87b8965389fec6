// The program as a process: options, start-up failures, screenshots and the
// command line of the program proper.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_memory.h"
#include "platform/sdl_library.h"
#include "program_screen.h"
#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Diagram area, inside the frame and clear of the status panel.
constexpr int DiagramX1 = 100, DiagramY1 = 20, DiagramX2 = 600, DiagramY2 = 250;
// The file-name field of the menu bar: twelve characters from x = 152.
constexpr int NameX1 = 152, NameY1 = 6, NameX2 = 152 + 12 * 8 - 1, NameY2 = 13;

class ProgramTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void CopyFixture(const std::string& name) {
    fs::copy_file(std::string(TAMRIX_TEST_DIR) + "/app/fixtures/" + name, Path(name));
  }
  ProgramResult Run(const Args& args, const std::vector<std::string>& env = {}) {
    return RunTamrix(args, dir_, env);
  }
  // Runs headless with the keys and returns the final screen.
  PngPicture Screen(const std::string& keys, Args args) {
    args.insert(args.begin(), {"--headless", "--keys", keys, "--screenshot", "end.png"});
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return LoadScreenshot(Path("end.png"));
  }

  TempDir temp_;
  const std::string dir_ = temp_.path;
};

TEST_F(ProgramTest, HeadlessRunWithoutKeysWritesTheScreen) {
  const ProgramResult result = Run({"--headless", "--screenshot", "s.png"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const PngPicture picture = LoadScreenshot(Path("s.png"));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 350);
  EXPECT_EQ(picture.palette.size(), 16u);
  // The frame is drawn: more than one colour on the screen.
  EXPECT_GT(CountIndices(picture, 0, 0, 639, 349).size(), 2u);
}

TEST_F(ProgramTest, MalformedCommandLinesExitWithUsageBeforeAnyScreen) {
  const Args cases[] = {
      {"--headless", "--keys", "{Nope}", "--screenshot", "s.png"},
      {"--headless", "--keys", "a{Ahead}", "--screenshot", "s.png"},
      {"--headless", "--keys-file", "missing.txt", "--screenshot", "s.png"},
      {"--heap", "lots", "--headless", "--screenshot", "s.png"},
      {"--device", "PRN", "--headless", "--screenshot", "s.png"},
      {"--bogus", "--headless", "--screenshot", "s.png"},
      {"--keys", "q", "--screenshot", "s.png"},
  };
  for (const Args& args : cases) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exitCode, 2) << args[0] << " " << args[1];
    EXPECT_NE(result.err.find("usage: tamrix"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(Path("s.png"))) << args[0] << " " << args[1];
  }
}

TEST_F(ProgramTest, HelpAndVersion) {
  ProgramResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: tamrix", 0), 0u) << help.out;
  ProgramResult version = Run({"/m", "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "tamrix 1.0.0\n");
}

TEST_F(ProgramTest, WithoutADisplayAsksForAColourAdapterAndFails) {
  // No display at all, with SDL choosing its driver; no X display; and
  // SDL's fallback that shows nothing, which it picks by itself when no
  // display is there, is no display either. A script must see the failure.
  const std::vector<std::string> environments[] = {
      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"},
  };
  for (const auto& env : environments) {
    const ProgramResult result = Run({"--screenshot", "s.png"}, env);
    EXPECT_EQ(result.exitCode, 1) << env.back();
    EXPECT_EQ(result.out, "   Please use with color EGA or VGA.\n") << env.back();
    EXPECT_FALSE(result.err.empty()) << env.back();
    EXPECT_FALSE(fs::exists(Path("s.png"))) << env.back();
  }
}

// The path of a library this test program has loaded itself, from its own
// memory map ("" when none of that name is mapped).
std::string LoadedLibraryPath(const std::string& name) {
  std::istringstream maps(ReadFileBytes("/proc/self/maps"));
  for (std::string line; std::getline(maps, line);) {
    const std::size_t path = line.find('/');
    if (path != std::string::npos && line.ends_with("/" + name)) return line.substr(path);
  }
  return "";
}

TEST_F(ProgramTest, WithoutALoadableSdlFailsAsWithoutADisplay) {
  const ProgramResult noDisplay =
      Run({"--screenshot", "s.png"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
  const std::string libc = LoadedLibraryPath("libc.so.6");
  ASSERT_FALSE(libc.empty());
  // Each directory holds a file of SDL's name that the dynamic loader finds
  // first: one that is no library, and a library without SDL's functions.
  fs::create_directories(Path("garbage"));
  WriteFileBytes(Path("garbage/") + SdlLibraryName, "not a library\n");
  fs::create_directories(Path("other"));
  fs::create_symlink(libc, Path("other/") + SdlLibraryName);
  struct Case {
    std::string dir;
    std::string reason;  // from the dynamic loader
  };
  const Case cases[] = {
      {"garbage", Path("garbage/") + SdlLibraryName},
      {"other", "undefined symbol: SDL_"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run({"--screenshot", "s.png"}, {"LD_LIBRARY_PATH=" + Path(c.dir)});
    EXPECT_EQ(result.exitCode, noDisplay.exitCode) << c.dir;
    EXPECT_EQ(result.out, noDisplay.out) << c.dir;
    EXPECT_NE(
        result.err.find(std::string("tamrix: no window: cannot load ") + SdlLibraryName + ": "),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(Path("s.png"))) << c.dir;
  }
}

TEST_F(ProgramTest, HeadlessRunsAndConversionsNeverLoadSdl) {
  // With LD_DEBUG=files the dynamic loader reports on standard error every
  // library it maps, linked or loaded later.
  fs::copy_file(std::string(TAMRIX_SOURCE_DIR) + "/examples/DEMO.HSO", Path("DEMO.HSO"));
  const Args runs[] = {
      {"--headless", "--keys", "{Enter}{Right}{Tab}{PgDn}h q", "--screenshot", "s.png", "DEMO.HSO"},
      {"--convert", "DEMO.HSO", "demo.vcd"},
  };
  for (const Args& args : runs) {
    const ProgramResult result = Run(args, {"LD_DEBUG=files"});
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
    EXPECT_NE(result.err.find("file=libpng"), std::string::npos) << args[0] << ": no loader report";
    EXPECT_EQ(result.err.find(SdlLibraryName), std::string::npos) << args[0] << ": " << result.err;
  }
  EXPECT_TRUE(fs::exists(Path("s.png")));
  EXPECT_TRUE(fs::exists(Path("demo.vcd")));

  // A window run maps SDL, in the same report, as soon as it opens the window.
  const ProgramResult window =
      Run({"--screenshot", "w.png"},
          {"LD_DEBUG=files", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
  EXPECT_NE(window.err.find(std::string("file=") + SdlLibraryName), std::string::npos)
      << window.err;
}

TEST_F(ProgramTest, SlashMSelectsTheMonochromeScheme) {
  struct Case {
    Args args;
    bool monochrome;
  };
  const Case cases[] = {
      {{}, false},
      {{"/m"}, true},
      {{"/M"}, true},
      {{"/mono"}, false},
      {{"-m"}, false},
      {{"X.HSO", "/m"}, true},
      {{"/m", "X.HSO"}, true},
      {{"X.HSO", "Y.HSO", "/M"}, false},
  };
  for (const Case& c : cases) {
    const PngPicture picture = Screen("", c.args);
    EXPECT_EQ(DominantIndex(picture, DiagramX1, DiagramY1, DiagramX2, DiagramY2),
              c.monochrome ? 0 : 1)
        << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST_F(ProgramTest, NamedFileIsLoadedOnEnterAndItsNameShown) {
  CopyFixture("WINDOW.HSO");
  const PngPicture empty = Screen("", {"/M"});
  const PngPicture mono = Screen("{Enter}", {"WINDOW.HSO", "/M"});
  const PngPicture colour = Screen("{Enter}", {"WINDOW.HSO"});

  // Monochrome: the name in the accent colour 15 over the bar colour 3.
  EXPECT_EQ(CountIndices(empty, NameX1, NameY1, NameX2, NameY2).count(15), 0u);
  EXPECT_GT(CountIndices(mono, NameX1, NameY1, NameX2, NameY2)[15], 0);
  EXPECT_GT(CountIndices(colour, NameX1, NameY1, NameX2, NameY2)[4], 0);
  EXPECT_EQ(DominantIndex(mono, DiagramX1, DiagramY1, DiagramX2, DiagramY2), 0);

  // The traces of the file changed the diagram.
  EXPECT_NE(CountIndices(mono, DiagramX1, DiagramY1, DiagramX2, DiagramY2),
            CountIndices(empty, DiagramX1, DiagramY1, DiagramX2, DiagramY2));
}

TEST_F(ProgramTest, ShotItemsAndKeysFileWriteScreensAlongTheWay) {
  CopyFixture("WINDOW.HSO");
  WriteFileBytes(Path("keys.txt"), "{Shot before.png}\r\n{Enter}\n{Shot after.png}\n");
  const ProgramResult result =
      Run({"--headless", "--keys-file", "keys.txt", "--screenshot", "end.png", "WINDOW.HSO"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const PngPicture before = LoadScreenshot(Path("before.png"));
  const PngPicture after = LoadScreenshot(Path("after.png"));
  const PngPicture end = LoadScreenshot(Path("end.png"));
  EXPECT_NE(before.indices, after.indices);
  EXPECT_EQ(after.indices, end.indices);
}

TEST_F(ProgramTest, FailedScreenshotIsReportedAndTheRunStillEnds) {
  const ProgramResult result =
      Run({"--headless", "--keys", "{Shot no/such/dir/a.png}", "--screenshot", "no/such/b.png"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("no/such/dir/a.png"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("no/such/b.png"), std::string::npos) << result.err;
}

TEST_F(ProgramTest, QuitWithUnchangedDataEndsTheRun) {
  // Keys after q are never read: the run ends at q, not at the script's end.
  const PngPicture quit = Screen("q{Shot late.png}", {});
  EXPECT_EQ(quit.width, 640);
  EXPECT_FALSE(fs::exists(Path("late.png")));
}

// A file of two ports whose load runs out of a small heap: at the port
// record of its first line, or at an event after the first port is in.
constexpr std::string_view TwoPortFile =
    "0\tP01\t00\r\n10\tP01\t01\r\n20\tP02\t05\r\n30\tP01\t00\r\n";

TEST_F(ProgramTest, AStartUpLoadThatRunsOutOfTheHeapSaysSo) {
  WriteFileBytes(Path("T.HSI"), std::string(TwoPortFile));
  struct Case {
    const char* heap;
    const char* message;
  };
  const Case cases[] = {
      {"10000", "Not enough memory for additional port"},
      {"10150", "Not enough memory for additional data"},
  };
  for (const Case& c : cases) {
    const PngPicture startUp = Screen("{Enter}", {"--heap", c.heap, "T.HSI"});
    EXPECT_EQ(MessageField(startUp.indices), MessageShowing(c.message)) << c.heap;
    // The same load typed at the prompt says the same.
    const PngPicture typed = Screen("l{CtrlY}T.HSI{Enter}", {"--heap", c.heap});
    EXPECT_EQ(MessageField(typed.indices), MessageField(startUp.indices)) << c.heap;
  }
  // A load that fits says neither.
  const PngPicture loaded = Screen("{Enter}", {"T.HSI"});
  for (const Case& c : cases) {
    EXPECT_NE(MessageField(loaded.indices), MessageShowing(c.message)) << c.message;
  }
}

// Runs the program headless without keys under `ulimit -LIMIT`; the screen.
PngPicture LimitedScreen(const std::string& dir, const std::string& limit,
                         const std::string& options) {
  const std::string command = "cd '" + dir + "' && sh -c \"ulimit " + limit + " && exec '" +
                              std::string(TAMRIX_BINARY) + "' --headless --screenshot end.png " +
                              options + "\"";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return LoadScreenshot(dir + "/end.png");
}

TEST_F(ProgramTest, WithoutHeapTheHeapIsHalfOfTheProcessLimit) {
  constexpr std::uint64_t Limit = std::uint64_t{2} << 30;
  if (MachineMemoryBytes() <= Limit) GTEST_SKIP() << "the machine has no more than the limit";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's shadow memory takes more than the limit";
#endif
  const std::string kib = std::to_string(Limit / 1024);
  // The Memory field shows the free heap less the reserve of 10000 bytes.
  const std::string half = std::to_string(Limit / 2 - 10000);
  struct Case {
    std::string limit;
    std::string options;
    std::string shown;
  };
  const Case cases[] = {
      {"-v " + kib, "", half},  // the address space
      {"-d " + kib, "", half},  // the data segment
      {"-v " + kib, "--heap 1M", "1038576"},
  };
  for (const Case& c : cases) {
    const PngPicture screen = LimitedScreen(dir_, c.limit, c.options);
    EXPECT_EQ(MemoryField(screen.indices), MemoryShowing(c.shown)) << c.limit << " " << c.options;
  }
}

}  // namespace
}  // namespace tamrix::testing
