/*
 * Checks the fixed parts of the screen and the text lines drawn on them: boxes, panel lines,
 * labels, menu, file name, messages and remarks. The FrameTest cases run once per colour scheme,
 * set in the context before anything is drawn; the message and remark tests use the rig's default
 * scheme. Expected texts are rendered on a scratch surface and compared pixel by pixel, so a check
 * also fails on leftovers within its rectangle. Tests that draw menus, names or messages first
 * draw the frame, because those calls work on top of it.
 */
#include "display/screen_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::ColoursIn;
using testing::ShowsText;
using testing::TestRig;

constexpr int White = 15;

// Keeps the flag and the colour table together, since the context stores them as separate fields
// and a test needs both to agree.
struct Scheme {
  const char* name;
  bool monochrome;
  ColourScheme colours;
};

class FrameTest : public ::testing::TestWithParam<Scheme> {
 protected:
  // Runs before the test body, so the first DrawScreenFrame already sees the scheme.
  FrameTest() {
    tc.ctx.g.Monochrome = GetParam().monochrome;
    tc.ctx.g.Colours = GetParam().colours;
  }
  const ColourScheme& colours() const { return tc.ctx.g.Colours; }
  TestRig tc;
};

TEST_P(FrameTest, BoxesHaveThreePixelWhiteOutlinesAndTheirFills) {
  tc.screen.SetColor(9);
  tc.screen.Bar(0, 0, 639, 349);  // leftovers the frame must clear
  DrawScreenFrame(tc.ctx);
  const Surface& s = tc.screen;

  // Left and right outlines of all three boxes, 3 pixels wide around x = 1, 638.
  for (int y : {10, 100, 300}) {
    // One height is probed in each box: 10 in the bar, 100 in the diagram, 300 in the panel.
    for (int x : {0, 1, 2, 637, 638, 639}) EXPECT_EQ(s.GetPixel(x, y), White) << x << "," << y;
  }
  // Top of the bar, the shared edges at y = 16 and 260, the bottom at 348.
  for (int y : {0, 1, 2, 15, 16, 17, 259, 260, 261, 347, 348, 349})
    EXPECT_EQ(s.GetPixel(620, y), White) << y;

  EXPECT_EQ(s.GetPixel(3, 10), colours().BarColour);
  // Row 14 is the last of the bar before the shared edge at 15 to 17, and row 18 the first of the
  // diagram after it.
  EXPECT_EQ(s.GetPixel(620, 14), colours().BarColour);
  EXPECT_EQ(s.GetPixel(3, 18), colours().DiagramColour);
  // The whole inside of the middle box holds one colour: the frame draws no part of the diagram
  // itself.
  EXPECT_EQ(ColoursIn(s, 3, 18, 636, 258), std::set<int>{colours().DiagramColour});
  // The lower panel is filled with colour 0 in both schemes, unlike the two boxes above it.
  EXPECT_EQ(s.GetPixel(3, 262), 0);
  EXPECT_EQ(s.GetPixel(636, 346), 0);
}

TEST_P(FrameTest, PanelLinesAreOnePixelWhite) {
  DrawScreenFrame(tc.ctx);
  const Surface& s = tc.screen;
  struct Probe {
    int x, y, colour;
  };
  // White probes are paired with black ones beside them or past a line's end, so both thickness
  // and extent are tested. For example, the line at y = 321 is white at x = 100 but black at x =
  // 200, so it must stop between them.
  const Probe probes[] = {
      {100, 273, White}, {100, 272, 0},     {100, 274, 0},  // under the message line
      {300, 285, White}, {100, 285, 0},                     // from x = 160 on
      {500, 297, White}, {300, 297, 0},                     // under the Memory field
      {100, 321, White}, {200, 321, 0},                     // under the Position field
      {160, 280, White}, {159, 280, 0},     {161, 280, 0},
      {160, 345, White}, {288, 290, White}, {288, 280, 0},  // from y = 285 on
      {416, 280, White}, {416, 345, White}, {417, 345, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(s.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_P(FrameTest, LabelsStandInPlaceAndColour) {
  DrawScreenFrame(tc.ctx);
  struct Label {
    int x, y;
    std::string text;
    int colour;
  };
  // Compared without the leading blank, whose cell holds the frame lines.
  const Label labels[] = {
      {8, 264, "Message:", White},
      {8, 276, "Cursor at time:", White},
      {168, 276, "Clock [us]:", White},
      {424, 276, "Page  :", White},
      {8, 288, "Abs:", White},
      {168, 288, "Port No.:", White},
      {296, 288, "Port No.:", White},
      {424, 288, "Memory:", White},
      {8, 300, "Rel:", White},
      {168, 300, "Name:", White},
      {296, 300, "Name:", White},
      {8, 312, "Position:", White},
      {168, 312, "Dec:", White},
      {296, 312, "Dec:", White},
      {168, 324, "Hex:", White},
      {296, 324, "Hex:", White},
      {168, 336, "Bin:", White},
      {296, 336, "Bin:", White},
      {16, 324, "Microcontroller:", colours().MarkColour},
      {32, 336, "* * 8051 * *", colours().MarkColour},
  };
  for (const Label& l : labels) {
    // The last pixel of the last character cell: "Message:" has 8 characters, so from x = 8 it
    // ends at 8 + 64 - 1 = 71.
    const int right = l.x + 8 * static_cast<int>(l.text.size()) - 1;
    EXPECT_TRUE(ShowsText(tc.screen, l.x, l.y, right, l.text, l.colour, 0)) << l.text;
  }
}

TEST_P(FrameTest, MenuCapitalsInAccentRestInBarText) {
  DrawScreenFrame(tc.ctx);
  const ColourScheme& c = colours();
  // Menu text is split by letter case, so each capital is compared apart from the letters that
  // follow it. Text column n begins at x = 8 * n; the "U" in column 59 is at 472.
  EXPECT_TRUE(ShowsText(tc.screen, 8, 6, 15, "L", c.AccentColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 16, 6, 47, "oad ", c.BarTextColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 104, 6, 143, "file:", c.BarTextColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 59, 6, 8 * 59 + 7, "U", c.AccentColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 60, 6, 8 * 64 - 1, "ser ", c.BarTextColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 71, 6, 8 * 71 + 7, "Q", c.AccentColour, c.BarColour));
  // The file-name field stays empty until a name is shown.
  EXPECT_EQ(ColoursIn(tc.screen, 152, 6, 247, 13), std::set<int>{c.BarColour});
}

TEST_P(FrameTest, EditModeFrameShowsTheEditMenu) {
  tc.ctx.g.EditMode = true;
  DrawScreenFrame(tc.ctx);
  const ColourScheme& c = colours();
  // In edit mode no menu words stand to the left of "file:", where the view menu has its first
  // ones.
  EXPECT_EQ(ColoursIn(tc.screen, 8, 6, 103, 13), std::set<int>{c.BarColour});
  EXPECT_TRUE(ShowsText(tc.screen, 104, 6, 143, "file:", c.BarTextColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 34, 6, 8 * 34 + 7, "A", c.AccentColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 35, 6, 8 * 42 - 1, "dd port", c.BarTextColour, c.BarColour));
}

TEST_P(FrameTest, FileNameFieldIsErasedBeforeEachName) {
  DrawScreenFrame(tc.ctx);
  const ColourScheme& c = colours();
  ShowFileName(tc.ctx, "LONGNAME.HSO");
  EXPECT_TRUE(ShowsText(tc.screen, 152, 6, 247, "LONGNAME.HSO", c.AccentColour, c.BarColour));
  // Five characters after twelve: the cells from x = 192 on would still show the end of the longer
  // name if the field were not erased first.
  ShowFileName(tc.ctx, "X.HSI");
  EXPECT_TRUE(ShowsText(tc.screen, 152, 6, 247, "X.HSI", c.AccentColour, c.BarColour));
  EXPECT_EQ(tc.display.Title(), "X.HSI");
}

TEST_P(FrameTest, MaskSwapsMenusAroundTheFileName) {
  DrawScreenFrame(tc.ctx);
  ShowFileName(tc.ctx, "RUN1.HSI");
  // Character i of a menu text is drawn at x = 8 + 8 * i. The 12 filled cells cover 8 to 103, the
  // 20 blanks pass over 104 to 263 with "file:" and the name, and the 42 filled cells cover 264 to
  // 599.
  const std::string mask = std::string(12, '\xDB') + std::string(20, ' ') + std::string(42, '\xDB');
  // The mask has to come first: it turns the old words into plain bar, and the edit menu is then
  // drawn on the cleared cells.
  DrawMenuText(tc.ctx, mask);
  DrawMenuText(tc.ctx, EditMenuText);
  const ColourScheme& c = colours();
  EXPECT_EQ(ColoursIn(tc.screen, 8, 6, 103, 13), std::set<int>{c.BarColour});
  EXPECT_TRUE(ShowsText(tc.screen, 104, 6, 143, "file:", c.BarTextColour, c.BarColour));
  // The name was drawn before both calls, so it survives only because blanks in a menu text leave
  // their cells alone.
  EXPECT_TRUE(ShowsText(tc.screen, 152, 6, 247, "RUN1.HSI", c.AccentColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 34, 6, 8 * 34 + 7, "A", c.AccentColour, c.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 8 * 35, 6, 8 * 42 - 1, "dd port", c.BarTextColour, c.BarColour));
  // Nothing of the view-mode words is left after "Quit".
  EXPECT_EQ(ColoursIn(tc.screen, 8 * 74, 6, 8 * 75 - 1, 13), std::set<int>{c.BarColour});
}

INSTANTIATE_TEST_SUITE_P(Schemes, FrameTest,
                         ::testing::Values(Scheme{"Colour", false, ColourSchemeColour},
                                           Scheme{"Monochrome", true, ColourSchemeMonochrome}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MenuTextTest, MaskLeavesItsCapitalsVisible) {
  TestRig tc;
  DrawScreenFrame(tc.ctx);
  const ColourScheme& c = tc.ctx.g.Colours;
  DrawMenuText(tc.ctx, "\xDB\xDB\xDB\xDB");
  // The Q has index 2 and lands at x = 24. It may follow the escape directly because Q is no hex
  // digit; a letter from A to F would be read as part of the escape.
  DrawMenuText(tc.ctx, "\xDB\xDBQ\xDB");
  EXPECT_EQ(ColoursIn(tc.screen, 8, 6, 23, 13), std::set<int>{c.BarColour});
  EXPECT_TRUE(ShowsText(tc.screen, 24, 6, 31, "Q", c.AccentColour, c.BarColour));
  EXPECT_EQ(ColoursIn(tc.screen, 32, 6, 39, 13), std::set<int>{c.BarColour});
}

TEST(MessageLineTest, MessageIsCutKeptAndDrawnOverACleanLine) {
  TestRig tc;
  DrawScreenFrame(tc.ctx);
  // A line full of wide letters goes first, so that any pixel not erased would show between or
  // behind the letters of the next message.
  ShowMessage(tc.ctx, std::string(70, 'W'));
  // Two characters over the limit of 68. The kept text ends at 80 + 544 - 1 = 623, and a 69th
  // character would fall inside the compared area, which runs to 632.
  const std::string text = std::string(68, 'A') + "BC";
  ShowMessage(tc.ctx, text);
  EXPECT_EQ(tc.ctx.g.LastMessage, std::string(68, 'A'));
  EXPECT_TRUE(
      ShowsText(tc.screen, 80, 264, 632, std::string(68, 'A'), tc.ctx.g.Colours.MessageColour, 0));
  EXPECT_EQ(ColoursIn(tc.screen, 72, 263, 79, 271), std::set<int>{0});

  ClearMessageLine(tc.ctx);
  EXPECT_EQ(ColoursIn(tc.screen, 72, 263, 632, 271), std::set<int>{0});
  EXPECT_EQ(tc.screen.GetPixel(633, 264), 0);
  EXPECT_EQ(tc.screen.GetPixel(100, 273), 15);  // the panel line below is untouched
}

TEST(MessageLineTest, WriteTextDoesNotBecomeTheLastMessage) {
  TestRig tc;
  DrawScreenFrame(tc.ctx);
  ShowMessage(tc.ctx, "O.K.");
  // Writes into the message line itself, so only the stored text tells the two calls apart.
  WriteText(tc.ctx, 200, 264, "123", 12);
  EXPECT_EQ(tc.ctx.g.LastMessage, "O.K.");
  EXPECT_TRUE(ShowsText(tc.screen, 200, 264, 223, "123", 12, 0));
}

struct RemarkCase {
  const char* first;
  const char* second;
  const char* shown;  // nullptr: the line keeps what it showed
};

// A single remark is shown as it is. With two, the first is shown behind "* " and the second is
// only hinted at by the star. The result is at most 16 characters, so a 16-character remark loses
// its last two when the star is added.
class RemarkTest : public ::testing::TestWithParam<RemarkCase> {};

TEST_P(RemarkTest, CombinesTheRemarksOfBothPorts) {
  TestRig tc;
  DrawScreenFrame(tc.ctx);
  ShowMessage(tc.ctx, "Data not found");
  // Raised by hand, so that the case of two empty remarks has a flag to lower.
  tc.ctx.g.RemarkShown = true;
  ShowRemark(tc.ctx, GetParam().first, GetParam().second);
  if (GetParam().shown == nullptr) {
    EXPECT_FALSE(tc.ctx.g.RemarkShown);
    EXPECT_TRUE(
        ShowsText(tc.screen, 80, 264, 632, "Data not found", tc.ctx.g.Colours.MessageColour, 0));
    return;
  }
  EXPECT_TRUE(tc.ctx.g.RemarkShown);
  EXPECT_TRUE(
      ShowsText(tc.screen, 80, 264, 632, GetParam().shown, tc.ctx.g.Colours.RemarkColour, 0));
  // A remark covers the message on the screen but does not replace the stored one.
  EXPECT_EQ(tc.ctx.g.LastMessage, "Data not found");
}

INSTANTIATE_TEST_SUITE_P(Cases, RemarkTest,
                         ::testing::Values(RemarkCase{"GO", "", "GO"},
                                           RemarkCase{"", "STOP", "STOP"},
                                           RemarkCase{"GO", "STOP", "* GO"},
                                           RemarkCase{"0123456789ABCDEF", "X", "* 0123456789ABCD"},
                                           RemarkCase{"0123456789ABCDEF", "", "0123456789ABCDEF"},
                                           RemarkCase{"", "", nullptr}));

}  // namespace
}  // namespace tamrix
