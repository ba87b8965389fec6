/*
 * Checks the help texts, the drawing of the help screen, and the round trip of showing the help
 * over a diagram. The drawing tests take the text tables as the expected picture, so they judge
 * place and colour, while the table test judges the texts themselves. The round-trip tests build a
 * full screen, copy its pixels, let a scripted key or a close request end the help, and then
 * compare the screen with the copy. Each test owns its TestRig, so no state passes from one to the
 * next.
 */
#include "display/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/diagram.h"
#include "display/help_texts.h"
#include "display/screen_frame.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::Append;
using testing::ColoursIn;
using testing::ShowsText;
using testing::TestRig;

constexpr int White = 15;
constexpr int Red = 4;

// Takes a copy because the surface is drawn over before the comparison. Pixels lie row by row, so
// (x, y) is found at y * ScreenWidth + x.
std::vector<int> Pixels(const Surface& screen) {
  return {screen.Pixels(), screen.Pixels() + ScreenWidth * ScreenHeight};
}

TEST(HelpTextsTest, LinesHoldTheirFullWidth) {
  for (const auto* table : {&ViewHelp, &EditHelp}) {
    for (std::size_t i = 6; i < HelpLineCount; ++i) {
      const std::size_t width = table == &ViewHelp && i == 21 ? 65 : 69;
      EXPECT_EQ((*table)[i].Text.size(), width) << i;
    }
    for (const HelpLine& line : *table) EXPECT_EQ(line.Column, 5);
  }
  // Looked up by index, so a text that slipped by one column fails here even if its length still
  // fits.
  EXPECT_EQ(ViewHelp[7].Text[38], '\x18');
  EXPECT_EQ(ViewHelp[8].Text[38], '\x19');
  EXPECT_EQ(EditHelp[12].Text[39], '\x18');
  EXPECT_EQ(EditHelp[13].Text[39], '\x19');
}

struct HelpCase {
  const char* name;
  bool monochrome;
  bool editMode;
};

class HelpScreenTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpScreenTest, DrawsTheTableOfTheModeInTheSchemeColours) {
  TestRig tc;
  tc.ctx.g.Monochrome = GetParam().monochrome;
  tc.ctx.g.Colours = GetParam().monochrome ? ColourSchemeMonochrome : ColourSchemeColour;
  tc.ctx.g.EditMode = GetParam().editMode;
  tc.screen.ClearDevice();
  DrawHelpScreen(tc.ctx);

  const int fill = GetParam().monochrome ? 0 : Red;
  for (int x : {0, 1, 2, 637, 638, 639}) EXPECT_EQ(tc.screen.GetPixel(x, 200), White) << x;
  for (int y : {0, 1, 2, 347, 348, 349}) EXPECT_EQ(tc.screen.GetPixel(300, y), White) << y;
  // (3, 3) and (636, 346) are the outermost pixels inside the border; a border one pixel too thick
  // would cover them.
  EXPECT_EQ(tc.screen.GetPixel(3, 3), fill);
  EXPECT_EQ(tc.screen.GetPixel(636, 346), fill);

  const auto& table = GetParam().editMode ? EditHelp : ViewHelp;
  // Lines 6 on are drawn on rows of their own, each over the plain fill.
  for (std::size_t i = 6; i < HelpLineCount; ++i) {
    const HelpLine& line = table[i];
    // Monochrome ignores the colour stored with the line and draws every text white.
    const int colour = GetParam().monochrome ? White : line.Colour;
    // Column 5 starts at x = 40 and a character is 8 pixels wide, so 69 characters end at 40 + 552
    // - 1 = 591.
    const int right = 40 + 8 * static_cast<int>(line.Text.size()) - 1;
    EXPECT_TRUE(ShowsText(tc.screen, 40, line.Row * 12, right, line.Text, colour, fill)) << i;
    EXPECT_EQ(ColoursIn(tc.screen, 3, line.Row * 12, 39, line.Row * 12 + 7), std::set<int>{fill});
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HelpScreenTest,
                         ::testing::Values(HelpCase{"ViewColour", false, false},
                                           HelpCase{"ViewMonochrome", true, false},
                                           HelpCase{"EditColour", false, true},
                                           HelpCase{"EditMonochrome", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Relies on a new rig starting in view mode with the colour scheme, as nothing is set before
// drawing.
TEST(HelpScreenTest, LastViewLineStandsAtY312FromX40) {
  TestRig tc;
  DrawHelpScreen(tc.ctx);
  // The expected text has one blank more in front and so starts at 32, a cell before the line; the
  // right edge, 567, lies one cell past its end at 559. Stray characters on either side would
  // fail.
  EXPECT_TRUE(ShowsText(
      tc.screen, 32, 312, 40 + 65 * 8 + 7,
      std::string(" ") + "  Tamrix 1.01   11.11.1991                   press  any key ...  ", 14,
      Red));
  // The rows between the last command line and it stay plain.
  EXPECT_EQ(ColoursIn(tc.screen, 3, 216, 636, 311), std::set<int>{Red});
}

// The key script is a constructor argument so that a derived fixture can replace it; the default
// "x" is the single key that closes the help.
class ShowHelpTest : public ::testing::Test {
 protected:
  explicit ShowHelpTest(const char* keys = "x") : tc(keys) {
    Context& ctx = tc.ctx;
    Append(ctx.store, "00", 100, 0x0F, "GO");
    Append(ctx.store, "01", 300, 0xF0);
    ctx.store.FirstPort();
    ctx.store.AddMark(120);
    ctx.g.ClockIndex = 4;
    ctx.g.FileName = "RUN1.HSI";
    ctx.g.CursorTime = 100;
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
    RefreshDiagram(ctx, true);
    ShowFileName(ctx, ctx.g.FileName);
  }
  TestRig tc;
};

TEST_F(ShowHelpTest, ScreenComesBackFromTheKeptTables) {
  const std::vector<int> before = Pixels(tc.screen);
  // The store changes while the help is up; the picture must not.
  tc.ctx.store.SetEventValue(tc.ctx.store.EventCount() - 1, 0x00);
  // Time 20 lies on the displayed page, as does the last event at 300, so sampling the store again
  // could not go unnoticed.
  tc.ctx.store.AddMark(20);
  EXPECT_EQ(ShowHelp(tc.ctx), Msg::Ok);
  // Only the Memory field tells of the new mark's record.
  std::vector<int> after = Pixels(tc.screen);
  for (int y = 288; y <= 295; ++y) {
    for (int x = 496; x <= 576; ++x) {
      const auto i = static_cast<std::size_t>(y * ScreenWidth + x);
      after[i] = before[i];
    }
  }
  EXPECT_EQ(after, before);
  EXPECT_FALSE(tc.ctx.g.RedrawFromSamples);
  EXPECT_TRUE(tc.keyboard.Exhausted());
}

TEST_F(ShowHelpTest, EditedTablesSurviveTheHelp) {
  tc.ctx.g.EditMode = true;
  tc.ctx.g.EditRow = 2;
  // An edit of bit 2 at step 30 that is not yet written back.
  tc.ctx.diagram.LevelGrid[30][2] = 0;
  EXPECT_EQ(ShowHelp(tc.ctx), Msg::Ok);
  const int alert = tc.ctx.g.Colours.AlertColour;
  // A step is 2 pixels wide and a row 14 high. Port 00 holds 0x0F from time 100, so bit 2 was high
  // at step 30; a low trace there, at y = 55, proves the edit was kept. Step 31 is high again, at
  // y = 48.
  EXPECT_EQ(tc.screen.GetPixel(91 + 2 * 30, 14 * 2 + 27), alert);
  EXPECT_EQ(tc.screen.GetPixel(91 + 2 * 31, 14 * 2 + 20), alert);
  EXPECT_TRUE(ShowsText(tc.screen, 104, 6, 143, "file:", tc.ctx.g.Colours.BarTextColour,
                        tc.ctx.g.Colours.BarColour));
  EXPECT_TRUE(ShowsText(tc.screen, 152, 6, 247, "RUN1.HSI", tc.ctx.g.Colours.AccentColour,
                        tc.ctx.g.Colours.BarColour));
}

class ShowHelpExtendedKeyTest : public ShowHelpTest {
 protected:
  ShowHelpExtendedKeyTest() : ShowHelpTest("{Right}q") {}
};

TEST_F(ShowHelpExtendedKeyTest, ExtendedKeyClosesTheHelpAndIsUsedUp) {
  const std::vector<int> before = Pixels(tc.screen);
  EXPECT_EQ(ShowHelp(tc.ctx), Msg::Ok);
  EXPECT_EQ(Pixels(tc.screen), before);
  // The next read gets the key after the arrow, not its extended code.
  EXPECT_EQ(tc.keyboard.ReadKey(), 'q');
}

TEST_F(ShowHelpTest, CloseRequestJustClosesTheHelp) {
  const std::vector<int> before = Pixels(tc.screen);
  tc.keyboard.RequestClose();
  EXPECT_EQ(ShowHelp(tc.ctx), Msg::Ok);
  EXPECT_EQ(Pixels(tc.screen), before);
  // The scripted "x" is still waiting: the close request ended the help without a key being read.
  EXPECT_FALSE(tc.keyboard.Exhausted());
}

TEST(ShowHelpEmptyTest, NothingLoadedReportsNoData) {
  TestRig tc("{Esc}");
  DrawScreenFrame(tc.ctx);
  DrawDiagramBackground(tc.ctx);
  const std::vector<int> before = Pixels(tc.screen);
  EXPECT_EQ(ShowHelp(tc.ctx), Msg::NoData);
  std::vector<int> after = Pixels(tc.screen);
  // The frame is back; the default pattern stands in the file-name field.
  EXPECT_TRUE(ShowsText(tc.screen, 152, 6, 247, "*.hs?", tc.ctx.g.Colours.AccentColour,
                        tc.ctx.g.Colours.BarColour));
  // Starts below the menu bar, since the file-name field was empty in the first copy and now holds
  // the pattern.
  for (int y = 16; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * ScreenWidth + x);
      ASSERT_EQ(after[i], before[i]) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tamrix
