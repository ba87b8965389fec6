#include "widgets/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::CountColour;
using testing::PaintPattern;
using testing::Pixels;
using testing::Region;
using testing::SameOutside;
using testing::ScreenPixels;
using testing::TestRig;
using testing::TextOn;

constexpr int Alert = 12;
constexpr int Value = 10;
constexpr int Mark = 14;

struct InputCase {
  const char* defaultText;
  const char* keys;
  int maxLength;
  const char* result;
};

class LineInputKeys : public ::testing::TestWithParam<InputCase> {};

TEST_P(LineInputKeys, ReturnsTheEditedTextAndRestoresTheScreen) {
  const InputCase c = GetParam();
  TestRig rig(c.keys, {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);

  const std::string text =
      LineInput(rig.ctx, c.defaultText, "File name:                     ", c.maxLength, 50, 80);

  EXPECT_EQ(text, c.result);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  EXPECT_EQ(rig.heap.Used(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineInputKeys,
    ::testing::Values(InputCase{"OLD.HSI", "{Enter}", 20, "OLD.HSI"},
                      InputCase{"OLD.HSI", "X{Esc}", 20, ""}, InputCase{"OLD.HSI", "{Esc}", 20, ""},
                      InputCase{"", "1234{Enter}", 3, "123"},
                      InputCase{"", "{Backspace}{Backspace}A{Enter}", 3, "A"},
                      InputCase{"OLD", "{Backspace}{Backspace}EW{Enter}", 20, "OEW"},
                      InputCase{"OLD.HSI", "{CtrlY}{Enter}", 20, ""},
                      InputCase{"OLD.HSI", "{CtrlY}NEW{Enter}", 20, "NEW"},
                      InputCase{"AB",
                                "{Left}{Right}{Up}{Down}{Home}{End}{Del}{Ins}{F1}{F10}{Tab}"
                                "{CtrlLeft}{ShiftTab}{Enter}",
                                20, "AB"},
                      InputCase{"", "a b~{Enter}", 20, "a b~"},
                      // A default longer than maxLength is returned whole, and
                      // nothing can be added until it is shorter.
                      InputCase{"ABCDEFG", "{Enter}", 3, "ABCDEFG"},
                      InputCase{"ABCDEFG", "X{Enter}", 3, "ABCDEFG"},
                      InputCase{"ABCD", "{Backspace}{Backspace}XY{Enter}", 3, "ABX"}));

// The edit line of a box at (x, y) shows exactly `text` and the cursor.
Pixels EditLineShowing(int x, int y, std::size_t promptLength, const std::string& text) {
  const int right = x + 8 + 8 * static_cast<int>(promptLength) - 1;
  return TextOn(x + 8, y + 22, right, y + 29, x + 8, y + 22, text + "_", Mark, 0);
}

Pixels EditLine(const Pixels& shot, int x, int y, std::size_t promptLength) {
  return Region(shot, x + 8, y + 22, x + 8 + 8 * static_cast<int>(promptLength) - 1, y + 29);
}

TEST(LineInputTest, EditLineIsRedrawnAfterEveryKey) {
  TestRig rig("AB{Backspace}{Backspace}{Backspace}C{CtrlY}D{Right}{Enter}", {.keepShots = true});
  const std::string prompt = "Port value:";
  LineInput(rig.ctx, "7", prompt, 3, 50, 50);

  const char* shown[] = {"7", "7A", "7AB", "7A", "7", "", "C", "", "D", "D"};
  ASSERT_EQ(rig.keyboard.shots.size(), std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    EXPECT_EQ(EditLine(rig.keyboard.shots[i], 50, 50, prompt.size()),
              EditLineShowing(50, 50, prompt.size(), shown[i]))
        << "after key " << i << ", expected \"" << shown[i] << "\"";
  }
}

TEST(LineInputTest, FrameAndPromptPixels) {
  TestRig rig("{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  const std::string prompt = "Remark:          ";
  const int x = 100;
  const int y = 100;
  const int right = x + 8 * static_cast<int>(prompt.size() + 2);

  LineInput(rig.ctx, "", prompt, 16, x, y);

  ASSERT_EQ(rig.keyboard.shots.size(), 1u);
  const Pixels& shot = rig.keyboard.shots[0];
  for (int row = y + 1; row <= y + 33; ++row) {
    EXPECT_EQ(CountColour(shot, x, row, x + 2, row, Alert), 3) << row;
    EXPECT_EQ(CountColour(shot, right - 2, row, right, row, Alert), 3) << row;
  }
  EXPECT_EQ(CountColour(shot, x + 3, y + 32, right - 3, y + 34, Alert), 3 * (right - x - 5));
  EXPECT_EQ(Region(shot, x + 8, y + 10, right - 9, y + 17),
            TextOn(x + 8, y + 10, right - 9, y + 17, x + 8, y + 10, prompt, Value, 0));
  EXPECT_EQ(EditLine(shot, x, y, prompt.size()), EditLineShowing(x, y, prompt.size(), ""));
  // The box has no top line: the save covers the frame's outer half too.
  EXPECT_TRUE(SameOutside(before, shot, x, y, right, y + 34));
}

TEST(LineInputTest, TooLittleHeapReturnsTheDefaultWithoutDrawing) {
  const std::string prompt = "File name:";
  const int right = 50 + 8 * static_cast<int>(prompt.size() + 2);
  const std::uint64_t image = Surface::ImageSize(50, 80, right, 80 + 34);

  TestRig shortRig("X{Enter}", {.heapSize = image - 1, .keepShots = true});
  PaintPattern(shortRig.screen);
  const Pixels before = ScreenPixels(shortRig.screen);
  EXPECT_EQ(LineInput(shortRig.ctx, "NAME.HSI", prompt, 8, 50, 80), "NAME.HSI");
  EXPECT_TRUE(shortRig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(shortRig.screen), before);

  TestRig enough("{Backspace}X{Enter}", {.heapSize = image, .keepShots = true});
  EXPECT_EQ(LineInput(enough.ctx, "NAME.HSI", prompt, 8, 50, 80), "NAME.HSX");
  EXPECT_EQ(enough.heap.Used(), 0u);
}

TEST(LineInputTest, CloseRequestLeavesLikeEsc) {
  TestRig rig("{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  rig.keyboard.RequestClose();
  EXPECT_EQ(LineInput(rig.ctx, "KEEP", "Name:  ", 6, 100, 100), "");
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(LineInputTest, OverLongDefaultNeverDrawsPastTheSavedArea) {
  TestRig rig("{Backspace}{CtrlY}{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  const std::string longName(200, 'N');
  const std::string prompt = "File name:";
  const int right = 50 + 8 * static_cast<int>(prompt.size() + 2);

  EXPECT_EQ(LineInput(rig.ctx, longName, prompt, 8, 50, 80), "");

  ASSERT_EQ(rig.keyboard.shots.size(), 3u);
  for (const Pixels& shot : rig.keyboard.shots) {
    EXPECT_TRUE(SameOutside(before, shot, 50, 80, right, 80 + 34));
    // The right-hand side of the frame is never written over.
    EXPECT_EQ(CountColour(shot, right - 2, 81, right, 113, Alert), 3 * 33);
  }
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

}  // namespace
}  // namespace tamrix
