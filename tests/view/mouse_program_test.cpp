// The mouse in the headless program: clicks and wheel notches of the key
// script, checked on the screenshots against the keys they stand for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/edit_rig.h"
#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::AbsField;
using testing::AbsShowing;
using testing::CursorLineAt;
using testing::Pixels;

// RUN1.HSI: P00 and P01 up to 4000 us; the reader picks 20 us a step, so
// step 50 is 1000 us and the max time is step 200. Step i takes the pixel
// columns 90 + 2i and 91 + 2i.
testing::TempDir WorkDir() {
  testing::TempDir dir;
  const std::string fixture = std::string(TAMRIX_TEST_DIR) + "/view/fixtures/RUN1.HSI";
  dir.Write("RUN1.HSI", testing::ReadFileBytes(fixture));
  return dir;
}

Pixels Screen(const std::string& dir, const std::string& keys) {
  const std::string png = dir + "/screen.png";
  std::filesystem::remove(png);
  const testing::ProgramResult run = testing::RunTamrix(
      {"--headless", "--keys", "{Enter}" + keys, "--screenshot", png, "RUN1.HSI"}, dir);
  EXPECT_EQ(run.exitCode, 0) << keys << ": " << run.err;
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(png, picture, error)) << keys << ": " << error;
  return picture.indices;
}

struct SameAs {
  const char* mouse;  // keys with mouse actions
  const char* keys;   // the keys they act as
};

TEST(MouseProgramTest, MouseActionsActAsTheirKeys) {
  const testing::TempDir work = WorkDir();
  const SameAs cases[] = {
      // The words of the view menu bar, on any of their pixels.
      {"{Click 8,6}", "l"},
      {"{Click 87,15}", "s"},
      {"{Click 272,2}", "e"},
      {"{Click 359,10}", "p"},
      {"{Click 376,6}", "f"},
      {"{Click 440,6}", "h"},
      {"{Click 472,6}", "u"},
      {"{Click 540,9}", "u"},  // "names" is part of "User names"
      // The wheel: Tab and Shift-Tab a notch, with Ctrl Down and Up.
      {"{Wheel 3}", "{Tab}{Tab}{Tab}"},
      {"{Wheel 5}{Wheel -2}", "{Tab}{Tab}{Tab}{Tab}{Tab}{ShiftTab}{ShiftTab}"},
      {"{CtrlWheel 1}", "{Down}"},
      {"{CtrlWheel -2}", "{Up}{Up}"},
      // Off every command nothing happens, not even a message.
      {"{Right}{Click 120,6}", "{Right}"},
      {"{Right}{Click 50,6}", "{Right}"},
      {"{Right}{Click 300,300}", "{Right}"},
      {"{Right}{Click 40,100}", "{Right}"},
      // A dialog takes no mouse action: the menu of Find stays open.
      {"f{Click 8,6}{Click 200,100}{Wheel 1}", "f"},
      // In edit mode the edit menu's words; the view mode's are not there.
      {"e{Click 272,6}", "ea"},
      {"e{Click 335,6}", "ea"},
      {"e{Click 352,6}", "ed"},
      {"e{Click 470,6}", "em"},
      {"e{Click 512,6}", "eh"},
      {"e{Click 560,6}", "eq"},
      {"e{Click 8,6}{Click 420,6}", "e"},
      {"e{Wheel 2}{Wheel -1}", "e{Tab}{Tab}{ShiftTab}"},
      // Ctrl and the wheel would be Up and Down, which set bits here.
      {"e{Right}{CtrlWheel 1}{CtrlWheel -1}", "e{Right}"},
  };
  for (const SameAs& c : cases) {
    EXPECT_EQ(Screen(work.path, c.mouse), Screen(work.path, c.keys)) << c.mouse;
  }
}

TEST(MouseProgramTest, ClickOnTheDiagramPutsTheCursorOnThatStep) {
  const testing::TempDir work = WorkDir();
  struct Click {
    const char* keys;
    int step;
    std::int32_t time;
  };
  const Click cases[] = {
      {"{Click 190,100}", 50, 1000},           // the left column of step 50
      {"{Click 191,30}", 50, 1000},            // its right column, on another row
      {"{Click 90,250}", 0, 0},                // step 0 on the interrupt row
      {"{CtrlEnd}{Click 589,19}", 200, 4000},  // past the max time: there
      {"{Click 150,100}{Click 290,200}", 100, 2000},
  };
  for (const Click& c : cases) {
    const Pixels screen = Screen(work.path, c.keys);
    EXPECT_TRUE(CursorLineAt(screen, c.step)) << c.keys;
    EXPECT_EQ(AbsField(screen), AbsShowing(c.time)) << c.keys;
  }
  // Left of the traces, right of them and below the diagram the cursor stays.
  for (const char* keys : {"{Tab}{Click 89,100}", "{Tab}{Click 590,100}", "{Tab}{Click 190,255}"}) {
    EXPECT_TRUE(CursorLineAt(Screen(work.path, keys), 10)) << keys;
  }
}

TEST(MouseProgramTest, ClickInEditModeSelectsTheRowAndTheStep) {
  const testing::TempDir work = WorkDir();
  // Row r's band reaches from below the baseline of row r - 1 down to its
  // own: row 3 is y 59..72, row 12 (bit 4 of the second port) y 185..198.
  const Pixels row3 = Screen(work.path, "e{Click 290,59}");
  EXPECT_TRUE(CursorLineAt(row3, 100));
  EXPECT_EQ(AbsField(row3), AbsShowing(2000));
  EXPECT_EQ(testing::TraceColour(row3, 3, 30, false), Colour::LightRed);
  EXPECT_EQ(testing::TraceColour(row3, 0, 30, false), Colour::LightGray);
  // Selected by PgDn three times and moved by ten Tabs: the same screen.
  EXPECT_EQ(row3, Screen(work.path, "e{PgDn}{PgDn}{PgDn}" + std::string(10, '\t')));

  const Pixels row12 = Screen(work.path, "e{Click 50,198}");
  EXPECT_TRUE(CursorLineAt(row12, 0));  // left of the traces: the row only
  EXPECT_EQ(testing::TraceColour(row12, 12, 30, true), Colour::LightRed);
  // The bit set with Up after the click is bit 4 of port 01 at step 10.
  EXPECT_EQ(Screen(work.path, "e{Click 110,190}{Up}"),
            Screen(work.path,
                   "e{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}"
                   "{PgDn}{PgDn}{Tab}{Up}"));
}

}  // namespace
}  // namespace tamrix
