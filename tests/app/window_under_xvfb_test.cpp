// The real SDL window on a virtual X server: keys typed with xdotool must
// leave exactly the screen that the same keys leave in a headless run, a
// resized window must show that screen scaled on black borders, and the
// window must carry the program's icon.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "display/window_icon.h"
#include "platform/surface.h"
#include "program_screen.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "x_window_dump.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every read of the program discards keys typed ahead, so each key is sent
// only once the program reports on its standard output that it waits.
constexpr const char* ReadyEnv = "TAMRIX_READY_FD=1";
constexpr const char* WaitingLine = "waiting";
constexpr auto ReadyDeadline = 30s;

struct TypedKey {
  const char* xdotool;  // X key name
  const char* script;   // the same key in a key script
};

constexpr TypedKey Keys[] = {
    {"Return", "{Enter}"},  // takes the name the load prompt proposes
    {"Right", "{Right}"},  {"Right", "{Right}"}, {"Tab", "{Tab}"}, {"Up", "{Up}"},
    {"Next", "{PgDn}"},    {"h", "h"},           {"space", " "},   {"q", "q"},
};

std::string DemoFile() { return (fs::path(TAMRIX_SOURCE_DIR) / "examples" / "DEMO.HSO").string(); }

// An X server of its own with the program's window on it, and the tools
// that type into the window and look at it.
class WindowUnderXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = FindOnPath("Xvfb");
    xdotool_ = FindOnPath("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    fs::copy_file(DemoFile(), dir_ + "/" + file_);
  }

  // Starts the server with a screen of `screen` (WIDTHxHEIGHTxDEPTH).
  void StartServer(const std::string& screen) {
    // The server picks a free display and writes its number to standard output.
    ASSERT_TRUE(server_.Start(
        {xvfb_, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}));
    const std::string number = server_.ReadLine(15s);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    env_ = {"DISPLAY=:" + number, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="};
  }

  // Starts the program on the example, waits until it waits for a key and
  // finds its window.
  void StartProgram() {
    // The X and D-Bus client libraries keep a few blocks until the process
    // ends, which a leak-checking build would report as the program's exit
    // code; the headless runs are still checked for leaks.
    std::vector<std::string> windowEnv = env_;
    windowEnv.push_back("LSAN_OPTIONS=detect_leaks=0");
    windowEnv.push_back(ReadyEnv);
    ASSERT_TRUE(program_.Start({TAMRIX_BINARY, "--screenshot", dir_ + "/window.png", file_},
                               windowEnv, dir_ + "/window.err", dir_));
    ASSERT_TRUE(WaitsForKey()) << "the program never waited for a key: " << Errors();
    const int found = RunToEnd({xdotool_, "search", "--sync", "--onlyvisible", "--name", "^Tamrix"},
                               env_, 20s, &windowId_);
    ASSERT_EQ(found, 0) << "no Tamrix window appeared: " << Errors();
    windowId_ = windowId_.substr(0, windowId_.find('\n'));
    ASSERT_FALSE(windowId_.empty());
  }

  // True once the program has shown its screen and waits for a key.
  bool WaitsForKey() {
    for (;;) {
      const std::string line = program_.ReadLine(ReadyDeadline);
      if (line == WaitingLine) return true;
      if (line.empty()) return false;
    }
  }

  // Runs xdotool with `arguments` on the program's window ("%w" in them).
  bool OnWindow(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {xdotool_};
    for (std::string& argument : arguments) {
      argv.push_back(argument == "%w" ? windowId_ : std::move(argument));
    }
    return RunToEnd(argv, env_, 10s) == 0;
  }

  bool Type(const char* key) { return OnWindow({"key", "--window", "%w", key}); }

  // Types the first key, which answers the load prompt, and waits for the
  // file: the title names it once it is loaded.
  void LoadTheFile() {
    ASSERT_TRUE(Type(Keys[0].xdotool));
    ASSERT_TRUE(WaitsForKey()) << "no key read after the load prompt";
    ASSERT_EQ(RunToEnd({xdotool_, "search", "--sync", "--name", "^Tamrix - "}, env_, 10s), 0)
        << "the file was not loaded";
  }

  // The last key ends the program on its press, so the release that
  // xdotool sends after it may find no window: only the exit counts.
  void Quit() {
    static_cast<void>(Type("q"));
    ASSERT_EQ(program_.Wait(20s), 0) << "the windowed run did not end with q: " << Errors();
  }

  // The headless run of the same keys, its screenshot at the end.
  PngPicture Headless(const std::string& script) {
    const ProgramResult headless = RunTamrix(
        {"--headless", "--keys", script, "--screenshot", dir_ + "/headless.png", file_}, dir_);
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    return LoadScreenshot(dir_ + "/headless.png");
  }

  std::string Errors() { return ReadFileBytes(dir_ + "/window.err"); }

  const TempDir temp_;
  const std::string& dir_ = temp_.path;
  const std::string file_ = fs::path(DemoFile()).filename().string();
  std::string xvfb_;
  std::string xdotool_;
  ChildProcess server_;
  std::vector<std::string> env_;
  ChildProcess program_;
  std::string windowId_;
};

TEST_F(WindowUnderXvfbTest, TypedKeysGiveTheSameScreenAsTheHeadlessRun) {
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x1024x24"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(LoadTheFile());
  std::string script = Keys[0].script;
  const std::size_t last = std::size(Keys) - 1;
  for (std::size_t i = 1; i < last; ++i) {
    ASSERT_TRUE(Type(Keys[i].xdotool)) << Keys[i].xdotool;
    ASSERT_TRUE(WaitsForKey()) << "no key read after " << Keys[i].xdotool;
    script += Keys[i].script;
  }
  ASSERT_NO_FATAL_FAILURE(Quit());
  script += Keys[last].script;

  const PngPicture expected = Headless(script);
  const PngPicture window = LoadScreenshot(dir_ + "/window.png");
  ASSERT_EQ(window.width, 640);
  ASSERT_EQ(window.height, 350);
  EXPECT_EQ(window.palette, expected.palette);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < window.indices.size() && i < expected.indices.size(); ++i) {
    differing += window.indices[i] != expected.indices[i] ? 1 : 0;
  }
  EXPECT_EQ(window.indices.size(), expected.indices.size());
  EXPECT_EQ(differing, 0u) << "pixels differ between the window and the headless run";
}

// How far the window's picture is from the screen shown `scale` times, on
// black borders of `left` and `top` pixels: "" when it is exactly that.
std::string ScaledDifference(const RgbPicture& window, const PngPicture& screen, int scale,
                             int left, int top) {
  std::size_t wrong = 0;
  std::size_t wrongBorder = 0;
  std::string first;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int sx = (x - left) / scale;
      const int sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < screen.width && sy < screen.height;
      const std::uint32_t expected =
          inside ? screen.palette[screen.indices[static_cast<std::size_t>(sy * screen.width + sx)]]
                 : 0u;
      if (window.At(x, y) == expected) continue;
      ++(inside ? wrong : wrongBorder);
      if (first.empty()) first = " first at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  if (wrong == 0 && wrongBorder == 0) return "";
  return std::to_string(wrong) + " pixels of the picture and " + std::to_string(wrongBorder) +
         " of the borders differ," + first;
}

TEST_F(WindowUnderXvfbTest, AResizedWindowShowsTheScreenAtTwiceItsSizeOnBlackBorders) {
  const std::string xwd = FindOnPath("xwd");
  if (xwd.empty()) GTEST_SKIP() << "xwd is not installed";
  constexpr int WindowWidth = 1600;
  constexpr int WindowHeight = 1000;
  // 1600 x 1000 holds the screen twice (1280 x 700) but not three times.
  constexpr int Scale = 2;
  constexpr int Left = (WindowWidth - Scale * 640) / 2;
  constexpr int Top = (WindowHeight - Scale * 350) / 2;
  // A point of the diagram, and where it lies in the scaled window.
  constexpr int ClickX = 400;
  constexpr int ClickY = 120;

  ASSERT_NO_FATAL_FAILURE(StartServer("1920x1200x24"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(LoadTheFile());
  // The whole window on the screen, so that the server can read all of it.
  ASSERT_TRUE(OnWindow({"windowmove", "--sync", "%w", "0", "0"}));
  ASSERT_TRUE(OnWindow(
      {"windowsize", "--sync", "%w", std::to_string(WindowWidth), std::to_string(WindowHeight)}));
  ASSERT_TRUE(Type("Right"));
  ASSERT_TRUE(WaitsForKey());
  // A click in the scaled window lands on the screen pixel it shows.
  ASSERT_TRUE(OnWindow({"mousemove", "--window", "%w", std::to_string(Left + Scale * ClickX + 1),
                        std::to_string(Top + Scale * ClickY + 1)}));
  ASSERT_TRUE(OnWindow({"click", "--window", "%w", "1"}));
  ASSERT_TRUE(WaitsForKey()) << "no key read after the click";

  const PngPicture expected = Headless(std::string(Keys[0].script) + "{Right}{Click " +
                                       std::to_string(ClickX) + "," + std::to_string(ClickY) + "}");
  // The window shows its new size once the program has drawn it there.
  const std::string dump = dir_ + "/window.xwd";
  std::string difference = "no dump taken";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    RgbPicture window;
    std::string error;
    if (RunToEnd({xwd, "-id", windowId_, "-silent", "-out", dump}, env_, 10s) != 0 ||
        !ReadWindowDump(dump, window, error)) {
      difference = "xwd failed: " + error;
    } else if (window.width != WindowWidth || window.height != WindowHeight) {
      difference =
          "the window is " + std::to_string(window.width) + " x " + std::to_string(window.height);
    } else {
      difference = ScaledDifference(window, expected, Scale, Left, Top);
    }
  }
  EXPECT_EQ(difference, "");
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(WindowUnderXvfbTest, TheWindowShowsTheProgramsIcon) {
  const std::string xprop = FindOnPath("xprop");
  if (xprop.empty()) GTEST_SKIP() << "xprop is not installed";
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x1024x24"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(LoadTheFile());
  // The icon property as numbers: the width, the height, then one ARGB
  // value a pixel.
  std::string text;
  ASSERT_EQ(RunToEnd({xprop, "-id", windowId_, "-notype", "-f", "_NET_WM_ICON", "32c", " $0+",
                      "_NET_WM_ICON"},
                     env_, 10s, &text),
            0);
  std::vector<std::uint32_t> numbers;
  std::istringstream in(text.substr(text.find(' ') + 1));
  for (std::string item; std::getline(in, item, ',');) {
    numbers.push_back(static_cast<std::uint32_t>(std::stoul(item)));
  }
  const Image icon = WindowIcon();
  std::vector<std::uint32_t> expected = {static_cast<std::uint32_t>(icon.width),
                                         static_cast<std::uint32_t>(icon.height)};
  for (const std::uint8_t index : icon.pixels) {
    expected.push_back(0xFF000000u | EgaColour(DefaultPalette[index]));
  }
  EXPECT_EQ(numbers, expected) << text.substr(0, 200);
  ASSERT_NO_FATAL_FAILURE(Quit());
}

}  // namespace
}  // namespace tamrix::testing
