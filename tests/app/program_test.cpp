// The program as a process: options, start-up failures, screenshots and the
// command line of the program proper.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_screen.h"
#include "support/run_program.h"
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

TEST_F(ProgramTest, WithoutADisplayAsksForAColourAdapter) {
  // No X display; and SDL's fallback that shows nothing, which it picks by
  // itself when no display is there, is no display either.
  const std::vector<std::string> environments[] = {
      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"},
  };
  for (const auto& env : environments) {
    const ProgramResult result = Run({"--screenshot", "s.png"}, env);
    EXPECT_EQ(result.exitCode, 0) << env.back();
    EXPECT_EQ(result.out, "   Please use with color EGA or VGA.\n") << env.back();
    EXPECT_FALSE(result.err.empty()) << env.back();
    EXPECT_FALSE(fs::exists(Path("s.png"))) << env.back();
  }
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

}  // namespace
}  // namespace tamrix::testing
