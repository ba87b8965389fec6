/*
 * Drives the modal prompt LineInput with scripted keys and checks the text it returns, the pixels
 * it draws and the screen and heap it leaves behind. Most tests paint a pattern, copy the screen,
 * make the call and compare. With keepShots the keyboard records the screen each time a key is
 * awaited, so shots[i] shows the box after i keys and the last shot is the box that the closing
 * key found. Heap sizes are chosen around the image of the covered area, which LineInput must be
 * able to save before it draws.
 */
#include "widgets/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_rig.h"
#include "widgets/text_over.h"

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
using testing::TextOver;

// Palette indices expected in the box: 12 for the frame, 10 for the prompt, 14 for the edited text
// and its cursor.
constexpr int Alert = 12;
constexpr int Value = 10;
constexpr int Mark = 14;

// `maxLength` limits what can be typed, not the default. An empty `result` stands both for leaving
// with Esc and for accepting an emptied line, as the caller gets the same string for the two.
struct InputCase {
  const char* defaultText;
  const char* keys;
  int maxLength;
  const char* result;
};

class LineInputKeys : public ::testing::TestWithParam<InputCase> {};

// Holds for each case, whichever key ends the dialog: the screen is back to its old pixels and the
// heap block for the saved area is released.
TEST_P(LineInputKeys, ReturnsTheEditedTextAndRestoresTheScreen) {
  const InputCase c = GetParam();
  TestRig rig(c.keys, {.keepShots = true});
  // Over a pattern, a pixel that isn't put back is likely to differ from `before`; on a plain
  // black screen a leftover blank cell would go unnoticed.
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);

  const std::string text =
      LineInput(rig.ctx, c.defaultText, "File name:                     ", c.maxLength, 50, 80);

  EXPECT_EQ(text, c.result);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  EXPECT_EQ(rig.heap.Used(), 0u);
}

// Typing and deleting happen at the end of the text only, so the cursor and function keys leave
// "AB" alone. With limit 3, "1234" loses its 4, and "ABCD" after two Backspaces is "AB", takes X
// and refuses Y, giving "ABX". Backspace on an empty line does nothing.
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
  // The black strip is as wide as the prompt, whatever the text: 11 characters at x = 50 give
  // columns 58 to 145. Longer text is compared only up to that edge.
  const int right = x + 8 + 8 * static_cast<int>(promptLength) - 1;
  return TextOn(x + 8, y + 22, right, y + 29, x + 8, y + 22, text + "_", Mark, 0);
}

// Must cut the same rectangle as EditLineShowing, or the two pixel vectors can't be equal.
Pixels EditLine(const Pixels& shot, int x, int y, std::size_t promptLength) {
  return Region(shot, x + 8, y + 22, x + 8 + 8 * static_cast<int>(promptLength) - 1, y + 29);
}

TEST(LineInputTest, EditLineIsRedrawnAfterEveryKey) {
  TestRig rig("AB{Backspace}{Backspace}{Backspace}C{CtrlY}D{Right}{Enter}", {.keepShots = true});
  const std::string prompt = "Port value:";
  LineInput(rig.ctx, "7", prompt, 3, 50, 50);

  // One entry for each of the ten keys, showing the line before that key is handled. The third
  // Backspace empties the line, {CtrlY} wipes the C, and {Right} changes nothing, hence the two D
  // entries at the end.
  const char* shown[] = {"7", "7A", "7AB", "7A", "7", "", "C", "", "D", "D"};
  // An ASSERT, because the loop below indexes the shots by the entries of `shown`.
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
  // The box is the prompt plus one 8-pixel cell on either side; `right` is its last column.
  const int right = x + 8 * static_cast<int>(prompt.size() + 2);

  LineInput(rig.ctx, "", prompt, 16, x, y);

  ASSERT_EQ(rig.keyboard.shots.size(), 1u);
  const Pixels& shot = rig.keyboard.shots[0];
  // The sides are three pixels thick and start at y + 1, one row below the top of the saved area.
  for (int row = y + 1; row <= y + 33; ++row) {
    EXPECT_EQ(CountColour(shot, x, row, x + 2, row, Alert), 3) << row;
    EXPECT_EQ(CountColour(shot, right - 2, row, right, row, Alert), 3) << row;
  }
  // The bottom bar is three rows high. Between the sides it spans x + 3 to right - 3, which is
  // right - x - 5 columns.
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
  // The exact size of the saved image: for this ten-character prompt, columns 50 to 146 and rows
  // 80 to 114.
  const std::uint64_t image = Surface::ImageSize(50, 80, right, 80 + 34);

  TestRig shortRig("X{Enter}", {.heapSize = image - 1, .keepShots = true});
  PaintPattern(shortRig.screen);
  const Pixels before = ScreenPixels(shortRig.screen);
  EXPECT_EQ(LineInput(shortRig.ctx, "NAME.HSI", prompt, 8, 50, 80), "NAME.HSI");
  // No shot means that no key was awaited, so the call gave up before its input loop and the X was
  // never used.
  EXPECT_TRUE(shortRig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(shortRig.screen), before);

  // Exactly the image size is enough, which pins the limit to the byte. The default already has
  // the full 8 characters, so Backspace has to make room before X is taken: NAME.HSI, NAME.HS,
  // NAME.HSX.
  TestRig enough("{Backspace}X{Enter}", {.heapSize = image, .keepShots = true});
  EXPECT_EQ(LineInput(enough.ctx, "NAME.HSI", prompt, 8, 50, 80), "NAME.HSX");
  EXPECT_EQ(enough.heap.Used(), 0u);
}

TEST(LineInputTest, CloseRequestLeavesLikeEsc) {
  TestRig rig("{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  // The close request is already pending when the prompt opens. Had the scripted Enter been
  // handled first, the result would have been "KEEP".
  rig.keyboard.RequestClose();
  EXPECT_EQ(LineInput(rig.ctx, "KEEP", "Name:  ", 6, 100, 100), "");
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(LineInputTest, OverLongDefaultIsShownWholeWithItsCursorAfterIt) {
  TestRig rig("X{Backspace}{CtrlY}{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  const std::string longName = "ABCDEFGHIJKLMNOPQRST";
  const std::string prompt = "File name:";
  const int x = 50;
  const int y = 80;
  const int right = x + 8 * static_cast<int>(prompt.size() + 2);
  // Cell 0 is the margin and the 20 characters fill cells 1 to 20, so the cursor ends at 50 + 176
  // - 1 = 225, well past the box edge at 146.
  const int cursorEnd = x + 8 * 22 - 1;  // the cursor stands in cell 21
  // Guards the setup: if the prompt grew until everything fitted in the box, the checks to the
  // right of it would no longer test an overrun.
  ASSERT_GT(cursorEnd, right);

  EXPECT_EQ(LineInput(rig.ctx, longName, prompt, 8, x, y), "");

  ASSERT_EQ(rig.keyboard.shots.size(), 4u);
  const Pixels& first = rig.keyboard.shots[0];
  // Inside the box the edit line shows the text on black; right of the box
  // only the rest of its glyphs and the cursor over what was there.
  EXPECT_EQ(EditLine(first, x, y, prompt.size()), EditLineShowing(x, y, prompt.size(), longName));
  EXPECT_EQ(Region(first, right + 1, y, cursorEnd, y + 34),
            Region(TextOver(before, x + 8, y + 22, longName + "_", Mark), right + 1, y, cursorEnd,
                   y + 34));
  EXPECT_TRUE(SameOutside(before, first, x, y, cursorEnd, y + 34));
  // Nothing can be added to a text longer than maxLength.
  EXPECT_EQ(rig.keyboard.shots[1], first);
  // Backspace blanks the last character and the old cursor, and puts the
  // cursor where the character was.
  const Pixels& removed = rig.keyboard.shots[2];
  // Cells 20 and 21 are columns 210 to 225. Both turn black, even though they lie outside the box,
  // and the cursor is drawn again in cell 20.
  EXPECT_EQ(Region(removed, x + 8 * 20, y + 22, cursorEnd, y + 29),
            TextOn(x + 8 * 20, y + 22, cursorEnd, y + 29, x + 8 * 20, y + 22, "_", Mark, 0));
  EXPECT_EQ(Region(removed, x + 8, y + 22, x + 8 * 20 - 1, y + 29),
            Region(first, x + 8, y + 22, x + 8 * 20 - 1, y + 29));
  // The area that may change reaches to the end of the first cursor, not to the box edge, and no
  // later key may draw beyond it.
  for (const Pixels& shot : rig.keyboard.shots)
    EXPECT_TRUE(SameOutside(before, shot, x, y, cursorEnd, y + 34));
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  EXPECT_EQ(rig.heap.Used(), 0u);
}

TEST(LineInputTest, TextTypedPastTheBoxIsRestoredExactly) {
  // A maximum length beyond the prompt lets the text and its cursor run
  // over the frame; the saved area reaches as far.
  TestRig rig("0123456789{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  // Ten digits fill cells 1 to 10 and the cursor takes cell 11, so the drawing ends at column 195,
  // while the box for "Name:" ends at 156.
  const int cursorEnd = 100 + 8 * 12 - 1;

  EXPECT_EQ(LineInput(rig.ctx, "", "Name:", 10, 100, 100), "0123456789");

  ASSERT_EQ(rig.keyboard.shots.size(), 11u);
  const Pixels& last = rig.keyboard.shots.back();
  // Each character took the place of a cursor blanked with a black block,
  // over the frame and past it too; the cursor stands on what was there.
  EXPECT_EQ(Region(last, 108, 122, 187, 129),
            TextOn(108, 122, 187, 129, 108, 122, "0123456789", Mark, 0));
  // The cursor alone doesn't blank its cell: the pattern still shows around it until the next key
  // replaces it.
  EXPECT_EQ(Region(last, 188, 122, cursorEnd, 129),
            Region(TextOver(before, 188, 122, "_", Mark), 188, 122, cursorEnd, 129));
  // Right of the box, the rows above and below the edit line are untouched.
  EXPECT_EQ(Region(last, 157, 100, cursorEnd, 121), Region(before, 157, 100, cursorEnd, 121));
  EXPECT_EQ(Region(last, 157, 130, cursorEnd, 134), Region(before, 157, 130, cursorEnd, 134));
  for (const Pixels& shot : rig.keyboard.shots)
    EXPECT_TRUE(SameOutside(before, shot, 100, 100, cursorEnd, 134));
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(LineInputTest, TheHeapCheckCoversWhatAnOverLongDefaultDraws) {
  const std::string prompt = "File name:";
  const std::string longName = "ABCDEFGHIJKLMNOPQRST";
  // The width runs to the end of the cursor at column 225 instead of the box edge at 146, so a
  // heap that could hold just the box is too small here.
  const std::uint64_t image = Surface::ImageSize(50, 80, 50 + 8 * 22 - 1, 80 + 34);

  TestRig shortRig("{Backspace}{Enter}", {.heapSize = image - 1, .keepShots = true});
  PaintPattern(shortRig.screen);
  const Pixels before = ScreenPixels(shortRig.screen);
  // Without room to save the screen the default comes back whole, even though its 20 characters
  // exceed the limit of 8.
  EXPECT_EQ(LineInput(shortRig.ctx, longName, prompt, 8, 50, 80), longName);
  EXPECT_TRUE(shortRig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(shortRig.screen), before);

  TestRig enough("{Backspace}{Enter}", {.heapSize = image, .keepShots = true});
  // One Backspace takes off one character and no more: the 19 left are still over the limit, yet
  // Enter returns them uncut.
  EXPECT_EQ(LineInput(enough.ctx, longName, prompt, 8, 50, 80), longName.substr(0, 19));
  EXPECT_EQ(enough.heap.Used(), 0u);
}

}  // namespace
}  // namespace tamrix
