// The real SDL window on a virtual X server: keys typed with xdotool must
// leave exactly the screen that the same keys leave in a headless run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_screen.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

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

TEST(WindowUnderXvfbTest, TypedKeysGiveTheSameScreenAsTheHeadlessRun) {
  const std::string xvfb = FindOnPath("Xvfb");
  const std::string xdotool = FindOnPath("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";

  const TempDir temp;
  const std::string& dir = temp.path;
  const std::string file = fs::path(DemoFile()).filename().string();
  fs::copy_file(DemoFile(), dir + "/" + file);

  // The server picks a free display and writes its number to standard output.
  ChildProcess server;
  ASSERT_TRUE(server.Start(
      {xvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}));
  const std::string number = server.ReadLine(15s);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = "DISPLAY=:" + number;
  const std::vector<std::string> env = {display, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="};

  // The X and D-Bus client libraries keep a few blocks until the process
  // ends, which a leak-checking build would report as the program's exit
  // code; the headless run below is still checked for leaks.
  std::vector<std::string> windowEnv = env;
  windowEnv.push_back("LSAN_OPTIONS=detect_leaks=0");
  windowEnv.push_back(ReadyEnv);
  ChildProcess program;
  ASSERT_TRUE(program.Start({TAMRIX_BINARY, "--screenshot", dir + "/window.png", file}, windowEnv,
                            dir + "/window.err", dir));
  // True once the program has shown its screen and waits for a key.
  auto waitsForKey = [&] {
    for (;;) {
      const std::string line = program.ReadLine(ReadyDeadline);
      if (line == WaitingLine) return true;
      if (line.empty()) return false;
    }
  };
  ASSERT_TRUE(waitsForKey()) << "the program never waited for a key: "
                             << ReadFileBytes(dir + "/window.err");
  std::string windowId;
  const int found = RunToEnd({xdotool, "search", "--sync", "--onlyvisible", "--name", "^Tamrix"},
                             env, 20s, &windowId);
  ASSERT_EQ(found, 0) << "no Tamrix window appeared: " << ReadFileBytes(dir + "/window.err");
  windowId = windowId.substr(0, windowId.find('\n'));
  ASSERT_FALSE(windowId.empty());
  auto type = [&](const char* key) {
    return RunToEnd({xdotool, "key", "--window", windowId, key}, env, 10s) == 0;
  };
  // The first key answers the load prompt; the title names the file once
  // it is loaded.
  ASSERT_TRUE(type(Keys[0].xdotool));
  ASSERT_TRUE(waitsForKey()) << "no key read after the load prompt";
  ASSERT_EQ(RunToEnd({xdotool, "search", "--sync", "--name", "^Tamrix - "}, env, 10s), 0)
      << "the file was not loaded";
  std::string script = Keys[0].script;
  const std::size_t last = std::size(Keys) - 1;
  for (std::size_t i = 1; i < last; ++i) {
    ASSERT_TRUE(type(Keys[i].xdotool)) << Keys[i].xdotool;
    ASSERT_TRUE(waitsForKey()) << "no key read after " << Keys[i].xdotool;
    script += Keys[i].script;
  }
  // The last key ends the program on its press, so the release that
  // xdotool sends after it may find no window: only the exit counts.
  static_cast<void>(type(Keys[last].xdotool));
  script += Keys[last].script;
  ASSERT_EQ(program.Wait(20s), 0) << "the windowed run did not end with q: "
                                  << ReadFileBytes(dir + "/window.err");

  const ProgramResult headless =
      RunTamrix({"--headless", "--keys", script, "--screenshot", dir + "/headless.png", file}, dir);
  ASSERT_EQ(headless.exitCode, 0) << headless.err;

  const PngPicture window = LoadScreenshot(dir + "/window.png");
  const PngPicture expected = LoadScreenshot(dir + "/headless.png");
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

}  // namespace
}  // namespace tamrix::testing
