#include "view/bitmask_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_pixels.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::PaintPattern;
using testing::Pixels;
using testing::Region;
using testing::ScreenPixels;
using testing::TestRig;
using testing::TextOn;

constexpr int X = 100;
constexpr int Y = 100;

struct PatternCase {
  const char* keys;
  const char* pattern;
  int cursorCell;  // the inverted cell at the last read, 1 = leftmost
};

class BitmaskKeys : public ::testing::TestWithParam<PatternCase> {};

// The pattern line as drawn with the cursor on `cursor`.
Pixels PatternLine(const std::string& pattern, int cursor, int mark) {
  Surface s;
  s.SetFillStyle(FillKind::Solid, 0);
  s.Bar(X + 16, Y + 22, X + 8 * 9 + 7, Y + 29);
  for (int cell = 1; cell <= static_cast<int>(pattern.size()); ++cell) {
    const int cx = X + 8 * cell + 8;
    const Pixels one =
        cell == cursor
            ? TextOn(cx, Y + 22, cx + 7, Y + 29, cx, Y + 22, pattern.substr(cell - 1, 1), 0, mark)
            : TextOn(cx, Y + 22, cx + 7, Y + 29, cx, Y + 22, pattern.substr(cell - 1, 1), mark, 0);
    std::size_t i = 0;
    for (int y = Y + 22; y <= Y + 29; ++y) {
      for (int x = cx; x <= cx + 7; ++x) s.PutPixel(x, y, one[i++]);
    }
  }
  return Region(ScreenPixels(s), X + 16, Y + 22, X + 79, Y + 29);
}

TEST_P(BitmaskKeys, EditThePattern) {
  const PatternCase& c = GetParam();
  TestRig rig(std::string(c.keys) + "{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  EXPECT_EQ(BitmaskInput(rig.ctx, 7, X, Y), c.pattern);
  // The box is gone without a trace.
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  ASSERT_FALSE(rig.keyboard.shots.empty());
  const Pixels& last = rig.keyboard.shots.back();
  EXPECT_EQ(Region(last, X + 16, Y + 22, X + 79, Y + 29),
            PatternLine(c.pattern, c.cursorCell, rig.ctx.g.Colours.MarkColour));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BitmaskKeys,
    ::testing::Values(
        // Typing fills from bit 0 towards bit 7.
        PatternCase{"", "xxxxxxxx", 8}, PatternCase{"10", "xxxxxx01", 6},
        PatternCase{"1x0", "xxxxx0x1", 5},
        // Capital X is no pattern character, Esc does not end the editor.
        PatternCase{"1X0", "xxxxxx01", 6}, PatternCase{"{Esc}1", "xxxxxxx1", 7},
        // K and M move like Left and Right, never beyond the ends.
        PatternCase{"KK1", "xxxxx1xx", 5}, PatternCase{"KKM1", "xxxxxx1x", 6},
        PatternCase{"{Left}{Left}{Right}0", "xxxxxx0x", 6},
        PatternCase{"{Right}{Right}1", "xxxxxxx1", 7},
        PatternCase{"{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}10", "0xxxxxxx", 1},
        // Other letters and keys change nothing.
        PatternCase{"ab2{Up}{Down}h{Tab}", "xxxxxxxx", 8}));

TEST(BitmaskInputTest, ShowsTitleAndFrameLikeALineInput) {
  TestRig rig("{Enter}", {.keepShots = true});
  BitmaskInput(rig.ctx, 7, X, Y);
  const Pixels& shown = rig.keyboard.shots.front();
  const int value = rig.ctx.g.Colours.ValueColour;
  EXPECT_EQ(
      Region(shown, X + 8, Y + 10, X + 8 + 14 * 8 - 1, Y + 17),
      TextOn(X + 8, Y + 10, X + 8 + 14 * 8 - 1, Y + 17, X + 8, Y + 10, "Enter bitmask:", value, 0));
  // The frame's outline on all four sides, and nothing outside the box.
  const int alert = rig.ctx.g.Colours.AlertColour;
  EXPECT_EQ(shown[static_cast<std::size_t>((Y + 1) * ScreenWidth + X + 60)], alert);
  EXPECT_EQ(shown[static_cast<std::size_t>((Y + 33) * ScreenWidth + X + 60)], alert);
  EXPECT_EQ(shown[static_cast<std::size_t>((Y + 17) * ScreenWidth + X + 1)], alert);
  EXPECT_EQ(shown[static_cast<std::size_t>((Y + 17) * ScreenWidth + X + 127)], alert);
  EXPECT_TRUE(testing::SameOutside(shown, ScreenPixels(rig.screen), X, Y, X + 128, Y + 34));
}

// Without room for the screen under the box nothing is shown and no key is
// read: the pattern of "any value" comes back.
TEST(BitmaskInputTest, WithoutHeapForTheBoxReturnsAnyValue) {
  TestRig rig("1{Enter}", {.heapSize = 100, .keepShots = true});
  const Pixels before = ScreenPixels(rig.screen);
  EXPECT_EQ(BitmaskInput(rig.ctx, 7, X, Y), "xxxxxxxx");
  EXPECT_TRUE(rig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

// A close request ends the editor with an empty text, and F then moves
// nothing.
TEST(BitmaskInputTest, CloseRequestEndsTheEditor) {
  TestRig rig("1");
  rig.keyboard.RequestClose();
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  EXPECT_EQ(BitmaskInput(rig.ctx, 7, X, Y), "");
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

}  // namespace
}  // namespace tamrix
