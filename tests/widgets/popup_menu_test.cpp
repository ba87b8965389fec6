/*
 * Drives PopupMenu and AskYesNo with scripted keys and checks the chosen item, the pixels drawn
 * and the heap left in use. A test builds a TestRig, fills its menu list, runs the menu, then
 * compares the kept shots with strips that MenuLayout draws afresh from the expected text and
 * colours. The shot at index i is the screen as it stood before key i was handled, so a script of
 * four keys is expected to give four shots. Where restoring matters, the screen is captured after
 * the pattern is painted and compared again once the menu returns.
 */
#include "widgets/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Palette numbers the tests expect on screen: Alert for the outline, Value for the title, Mark for
// the item text and for the bar behind the highlighted item.
constexpr int Alert = 12;
constexpr int Value = 10;
constexpr int Mark = 14;

// Where a menu at (x, y) with `lines` item lines and a title draws.
struct MenuLayout {
  // Top left corner of the outline. For a menu at (100, 100) with two lines and a ten-character
  // title, Right() is 196 and SavedBottom() is 158.
  int x;
  int y;
  int lines;
  int width;  // character cells

  int Right() const { return x + 8 * width; }
  // Lies 13 rows below the last row of the outline's sides, so the menu saves and restores more
  // than it draws.
  int SavedBottom() const { return y + 12 * lines + 34; }
  Pixels Line(const Pixels& shot, int k) const {
    return Region(shot, x + 5, y + 12 * k + 8, Right() - 5, y + 12 * k + 18);
  }
  // Expected strip for the highlighted line, in the same rectangle as Line() so the two compare
  // pixel for pixel. The text starts 3 pixels right of and 2 below the strip's corner.
  Pixels Highlighted(int k, const std::string& text) const {
    return TextOn(x + 5, y + 12 * k + 8, Right() - 5, y + 12 * k + 18, x + 8, y + 12 * k + 10, text,
                  0, Mark);
  }
  Pixels Plain(int k, const std::string& text) const {
    return TextOn(x + 5, y + 12 * k + 8, Right() - 5, y + 12 * k + 18, x + 8, y + 12 * k + 10, text,
                  Mark, 0);
  }
};

// The box is as wide as the title plus one character cell on either side; the items have no say in
// it. Trailing spaces in a title therefore widen the box.
MenuLayout LayoutFor(int x, int y, int lines, std::string_view title) {
  return {x, y, lines, static_cast<int>(title.size()) + 2};
}

// Leaves the list's cursor on the last item added, so a cursor of 0 after a menu shows that
// PopupMenu moved it.
void AddItems(TestRig& rig, const std::vector<std::string>& items) {
  for (const auto& item : items) rig.ctx.menu.AddMenuItem(item);
}

// Every line of the page shows its item, the highlighted one black on the bar.
void ExpectPage(const MenuLayout& m, const Pixels& shot, const std::vector<std::string>& page,
                int highlightedLine) {
  // Goes through every line of the window, not just those with an item, so that text left over
  // from a fuller page is caught.
  for (int k = 1; k <= m.lines; ++k) {
    // `page` counts from 0 and the lines from 1. Lines beyond the end of a short page must be
    // blank.
    const std::string text = k <= static_cast<int>(page.size()) ? page[k - 1] : "";
    if (k == highlightedLine) {
      EXPECT_EQ(m.Line(shot, k), m.Highlighted(k, text)) << "line " << k;
    } else {
      EXPECT_EQ(m.Line(shot, k), m.Plain(k, text)) << "line " << k;
    }
  }
}

TEST(PopupMenuTest, ThreeItemsInTwoLinesPageAndRestoreTheScreen) {
  // The second Down leaves the full first page for a page holding only THREE, and PgUp goes from
  // item 2 back to item 0.
  TestRig rig("{Down}{Down}{PgUp}{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  AddItems(rig, {"ONE", "TWO", "THREE"});
  const std::string title = "Choose one";
  const MenuLayout m = LayoutFor(100, 100, 2, title);

  PopupMenu(rig.ctx, 2, title, 100, 100);

  // An ASSERT, because the lines below index into the shots and must not run if there are fewer.
  ASSERT_EQ(rig.keyboard.shots.size(), 4u);
  ExpectPage(m, rig.keyboard.shots[0], {"ONE", "TWO"}, 1);
  ExpectPage(m, rig.keyboard.shots[1], {"ONE", "TWO"}, 2);
  ExpectPage(m, rig.keyboard.shots[2], {"THREE"}, 1);
  ExpectPage(m, rig.keyboard.shots[3], {"ONE", "TWO"}, 1);
  // The cursor is an index from 0, unlike the line numbers given to ExpectPage.
  EXPECT_EQ(rig.ctx.menu.Cursor(), 0);
  EXPECT_EQ(rig.ctx.menu.CursorText(), "ONE");
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(PopupMenuTest, FrameTitleAndSavedAreaPixels) {
  TestRig rig("{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  AddItems(rig, {"Yes", "No"});
  const std::string title = "File has been modified, save it ?";
  const MenuLayout m = LayoutFor(100, 100, 2, title);

  PopupMenu(rig.ctx, 2, title, 100, 100);

  ASSERT_EQ(rig.keyboard.shots.size(), 1u);
  const Pixels& shot = rig.keyboard.shots[0];
  // Last row of the outline's sides: 100 + 24 + 21 = 145 here. The bottom edge also takes the row
  // below it.
  const int frameBottom = m.y + 12 * m.lines + 21;
  // The outline, 3 pixels thick on each side of the box.
  for (int y = m.y + 1; y <= frameBottom; ++y) {
    // The range is three columns by one row, so a count of 3 means the edge has no gap in that
    // row.
    EXPECT_EQ(CountColour(shot, m.x, y, m.x + 2, y, Alert), 3) << y;
    EXPECT_EQ(CountColour(shot, m.Right() - 2, y, m.Right(), y, Alert), 3) << y;
  }
  // The blanked item area reaches the inner row of the bottom line.
  EXPECT_EQ(CountColour(shot, m.x + 3, frameBottom, m.Right() - 3, frameBottom + 1, Alert),
            2 * (m.Right() - m.x - 5));
  // Black inside, the title in ValueColour.
  EXPECT_EQ(CountColour(shot, m.x + 3, m.y + 3, m.Right() - 3, m.y + 9, 0),
            (m.Right() - m.x - 5) * 7);
  // The title has 33 characters, so its text covers 264 x 8 pixels.
  EXPECT_EQ(Region(shot, m.x + 8, m.y + 10, m.x + 8 + 8 * 33 - 1, m.y + 17),
            TextOn(m.x + 8, m.y + 10, m.x + 8 + 8 * 33 - 1, m.y + 17, m.x + 8, m.y + 10, title,
                   Value, 0));
  ExpectPage(m, shot, {"Yes", "No"}, 1);
  // Below the frame the saved area is left as it was.
  EXPECT_TRUE(SameOutside(before, shot, m.x, m.y, m.Right(), frameBottom + 1));
}

TEST(PopupMenuTest, HighlightMovesAcrossThePageWithoutRedrawingIt) {
  TestRig rig("{PgDn}{Up}{PgUp}{Enter}", {.keepShots = true});
  AddItems(rig, {"A", "B", "C", "D", "E"});
  const MenuLayout m = LayoutFor(50, 40, 5, "Ports    ");

  PopupMenu(rig.ctx, 5, "Ports    ", 50, 40);

  ASSERT_EQ(rig.keyboard.shots.size(), 4u);
  const std::vector<std::string> page = {"A", "B", "C", "D", "E"};
  ExpectPage(m, rig.keyboard.shots[0], page, 1);
  ExpectPage(m, rig.keyboard.shots[1], page, 5);
  ExpectPage(m, rig.keyboard.shots[2], page, 4);
  ExpectPage(m, rig.keyboard.shots[3], page, 1);
  EXPECT_EQ(rig.ctx.menu.Cursor(), 0);
}

// One key script with the list size and window height it runs against; `chosen` is the expected
// index, counted from 0.
struct KeyCase {
  const char* keys;
  int items;
  int lines;
  int chosen;
};

class PopupMenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PopupMenuKeys, ChoosesTheHighlightedItem) {
  const KeyCase c = GetParam();
  TestRig rig(c.keys, {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  for (int i = 0; i < c.items; ++i) rig.ctx.menu.AddMenuItem("ITEM" + std::to_string(i));

  PopupMenu(rig.ctx, c.lines, "Choose an item", 100, 100);

  EXPECT_EQ(rig.ctx.menu.Cursor(), c.chosen);
  // Choosing an item keeps the list, so the caller can still read the item under the cursor.
  EXPECT_EQ(rig.ctx.menu.Count(), c.items);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  // Only the items may still occupy the heap, which shows that the memory for the saved screen
  // area was given back.
  EXPECT_EQ(rig.heap.Used(), MenuItemSize * static_cast<std::uint64_t>(c.items));
}

// PgUp and PgDn move by the number of lines and stop at the ends of the list. With five items in
// two lines, three Downs reach item 3 and PgUp then gives 3 - 2 = 1; from item 1 it would stop at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, PopupMenuKeys,
    ::testing::Values(KeyCase{"{Enter}", 3, 2, 0}, KeyCase{"{Down}{Enter}", 3, 2, 1},
                      KeyCase{"{Down}{Down}{Down}{Down}{Enter}", 3, 2, 2},
                      KeyCase{"{Up}{Enter}", 3, 2, 0},
                      // PgDn on the last page stops at the last item, PgUp on
                      // the first page at the first.
                      KeyCase{"{PgDn}{PgDn}{PgDn}{Enter}", 5, 2, 4},
                      KeyCase{"{PgDn}{Down}{PgUp}{PgUp}{Enter}", 5, 2, 0},
                      KeyCase{"{PgDn}{PgUp}{Enter}", 5, 3, 0},
                      KeyCase{"{Down}{Down}{Down}{PgUp}{Enter}", 5, 2, 1},
                      // Capitals H, P, I and Q are Up, Down, PgUp and PgDn.
                      KeyCase{"PP{Enter}", 3, 2, 2}, KeyCase{"PPH{Enter}", 3, 2, 1},
                      KeyCase{"QQ{Enter}", 7, 2, 4}, KeyCase{"QQI{Enter}", 7, 2, 2},
                      // Lower case letters and other keys do nothing.
                      KeyCase{"Phpiq{Enter}", 5, 2, 1},
                      KeyCase{"{Left}{Right}{Home}{End}{F1}{Tab}x{Enter}", 3, 2, 0}));

TEST(PopupMenuTest, EscEmptiesTheListWhateverWasHighlighted) {
  TestRig rig("{Down}{Esc}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  AddItems(rig, {"ONE", "TWO", "THREE"});

  PopupMenu(rig.ctx, 2, "Choose one", 100, 100);

  EXPECT_FALSE(rig.ctx.menu.HasCursor());
  // The emptied list is how a caller tells Esc from a choice, and the heap check below shows that
  // the items' memory went with it.
  EXPECT_EQ(rig.ctx.menu.Count(), 0);
  EXPECT_EQ(rig.heap.Used(), 0u);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(PopupMenuTest, CloseRequestLeavesLikeEsc) {
  TestRig rig("{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  AddItems(rig, {"Yes", "No"});
  // Made before the menu opens, so the request has to win over the Enter already in the script.
  rig.keyboard.RequestClose();

  PopupMenu(rig.ctx, 2, "Quit ?", 100, 100);

  EXPECT_EQ(rig.ctx.menu.Count(), 0);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
  EXPECT_FALSE(rig.keyboard.Exhausted());  // the Enter is still waiting
}

TEST(PopupMenuTest, LongItemIsShownAsItsFirstTwentyCharacters) {
  TestRig rig("{Down}{Enter}", {.keepShots = true});
  AddItems(rig, {"ABCDEFGHIJKLMNOPQRSTUVWXY", "SHORT"});
  // 24 blanks give a box of 26 cells with its right edge at 308. Twenty characters end at column
  // 267, so the whole shortened item lies inside the strip being compared.
  const std::string title(24, ' ');
  const MenuLayout m = LayoutFor(100, 100, 2, title);

  PopupMenu(rig.ctx, 2, title, 100, 100);

  ASSERT_EQ(rig.keyboard.shots.size(), 2u);
  ExpectPage(m, rig.keyboard.shots[0], {"ABCDEFGHIJKLMNOPQRST", "SHORT"}, 1);
  ExpectPage(m, rig.keyboard.shots[1], {"ABCDEFGHIJKLMNOPQRST", "SHORT"}, 2);
  EXPECT_EQ(rig.ctx.menu.CursorText(), "SHORT");
}

TEST(PopupMenuTest, TitleDecidesTheWidthAndLongItemsRunWholeOverTheRightEdge) {
  TestRig rig("{Down}{Enter}", {.keepShots = true});
  PaintPattern(rig.screen);
  const Pixels before = ScreenPixels(rig.screen);
  const std::string longItem = "ABCDEFGHIJKLMNOPQRST";
  AddItems(rig, {"MMMMMMMMMM", longItem});
  const std::string title = "0123456789";  // 12 cells: 96 pixels
  const MenuLayout m = LayoutFor(100, 100, 2, title);
  // Pins the layout that the literal columns below rely on: the edge takes columns 194 to 196, and
  // the first column past the box is 197.
  ASSERT_EQ(m.Right(), 196);
  // Text starts at column 108 and a character is 8 pixels wide, so twenty of them end at column
  // 267.
  const int textEnd = 108 + 8 * 20 - 1;  // the last column of the long item

  PopupMenu(rig.ctx, 2, title, 100, 100);

  ASSERT_EQ(rig.keyboard.shots.size(), 2u);
  const Pixels& first = rig.keyboard.shots[0];
  ExpectPage(m, first, {"MMMMMMMMMM", longItem}, 1);
  // Ten characters stay clear of the right-hand edge ...
  EXPECT_EQ(CountColour(first, 193, 120, 196, 130, Alert), 3 * 11);
  // ... a longer item runs over it and is drawn whole past the box: right
  // of the box the screen shows only its glyphs over what was there.
  EXPECT_GT(CountColour(first, 193, 132, 196, 142, Mark), 0);
  EXPECT_EQ(Region(first, 197, 100, textEnd, m.SavedBottom()),
            Region(TextOver(before, 108, 134, longItem, Mark), 197, 100, textEnd, m.SavedBottom()));
  // Nothing may change beyond the end of the long text, so the area to be restored is wider than
  // the box.
  EXPECT_TRUE(SameOutside(before, first, 100, 100, textEnd, m.SavedBottom()));

  // Highlighted, its text is black, past the bar too.
  const Pixels& second = rig.keyboard.shots[1];
  ExpectPage(m, second, {"MMMMMMMMMM", longItem}, 2);
  // The bar ends inside the box, so out here the black glyphs stand directly on the old picture.
  EXPECT_EQ(Region(second, 197, 100, textEnd, m.SavedBottom()),
            Region(TextOver(before, 108, 134, longItem, 0), 197, 100, textEnd, m.SavedBottom()));

  EXPECT_EQ(rig.ctx.menu.CursorText(), longItem);
  EXPECT_EQ(ScreenPixels(rig.screen), before);
}

TEST(PopupMenuTest, LongItemsOnEveryPageAreRestoredExactly) {
  // The first script stays on the first two pages, with texts of at most 17 characters. The second
  // reaches the last page and its 20-character item, then leaves with Esc, so both ways out are
  // covered.
  for (const char* keys : {"{Down}{Down}{Down}{Up}{Enter}", "{PgDn}{PgDn}{PgUp}{Esc}"}) {
    TestRig rig(keys, {.keepShots = true});
    PaintPattern(rig.screen);
    const Pixels before = ScreenPixels(rig.screen);
    // Only the item of the last page reaches as far as the whole 20 cells.
    AddItems(rig, {"SHORT", "ABCDEFGHIJKLMNOP", "B", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQRST"});

    PopupMenu(rig.ctx, 2, "Files", 100, 100);

    for (const Pixels& shot : rig.keyboard.shots)
      EXPECT_TRUE(SameOutside(before, shot, 100, 100, 108 + 8 * 20 - 1, 100 + 12 * 2 + 34)) << keys;
    EXPECT_EQ(ScreenPixels(rig.screen), before) << keys;
  }
}

TEST(PopupMenuTest, NothingHappensForABadLineCountOrAnEmptyList) {
  // Values just outside the accepted range of 1 to 20, and a negative one.
  for (int lines : {0, 21, -1}) {
    TestRig rig("{Enter}", {.keepShots = true});
    PaintPattern(rig.screen);
    const Pixels before = ScreenPixels(rig.screen);
    AddItems(rig, {"ONE", "TWO", "THREE"});
    EXPECT_FALSE(PopupMenu(rig.ctx, lines, "Choose", 100, 100)) << lines;
    EXPECT_EQ(rig.ctx.menu.Cursor(), 2) << lines;  // still on the newest item
    EXPECT_TRUE(rig.keyboard.shots.empty()) << lines;
    EXPECT_EQ(ScreenPixels(rig.screen), before) << lines;
  }
  // Here the line count is valid, so the refusal comes from the empty list alone.
  TestRig rig("{Enter}", {.keepShots = true});
  EXPECT_FALSE(PopupMenu(rig.ctx, 2, "Choose", 100, 100));
  EXPECT_FALSE(rig.ctx.menu.HasCursor());
  EXPECT_TRUE(rig.keyboard.shots.empty());
}

TEST(PopupMenuTest, TwentyLinesIsTheLargestWindow) {
  // Up on the first item stays there, but the key is still read, hence two shots and a cursor of
  // 0.
  TestRig rig("{Up}{Enter}", {.keepShots = true});
  for (int i = 0; i < 25; ++i) rig.ctx.menu.AddMenuItem("F" + std::to_string(i));
  PopupMenu(rig.ctx, 20, "Files     ", 100, 20);
  EXPECT_EQ(rig.keyboard.shots.size(), 2u);
  EXPECT_EQ(rig.ctx.menu.Cursor(), 0);
}

TEST(PopupMenuTest, TooLittleHeapForTheSavedAreaChoosesTheFirstItemUnseen) {
  const std::string title = "Choose one";
  const MenuLayout m = LayoutFor(100, 100, 2, title);
  // Memory for the rectangle from (100, 100) to (196, 158). The items here are short enough to
  // stay inside the box, so its right edge is the limit.
  const std::uint64_t image = Surface::ImageSize(100, 100, m.Right(), m.SavedBottom());
  const std::uint64_t items = 3 * MenuItemSize;

  // One byte less than the items and the saved area need together. The second rig has exactly
  // enough, which pins the limit from both sides.
  TestRig shortRig("{Down}{Enter}", {.heapSize = items + image - 1, .keepShots = true});
  PaintPattern(shortRig.screen);
  const Pixels before = ScreenPixels(shortRig.screen);
  AddItems(shortRig, {"ONE", "TWO", "THREE"});
  EXPECT_FALSE(PopupMenu(shortRig.ctx, 2, title, 100, 100));
  // The cursor was on item 2 after the list was filled. Unlike a refused line count, lack of
  // memory moves it to the first item, and Down and Enter are never read.
  EXPECT_EQ(shortRig.ctx.menu.Cursor(), 0);
  EXPECT_TRUE(shortRig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(shortRig.screen), before);
  EXPECT_EQ(shortRig.heap.Used(), items);

  TestRig enough("{Down}{Enter}", {.heapSize = items + image, .keepShots = true});
  AddItems(enough, {"ONE", "TWO", "THREE"});
  EXPECT_TRUE(PopupMenu(enough.ctx, 2, title, 100, 100));
  // With enough memory the keys do count: Down and Enter choose item 1.
  EXPECT_EQ(enough.ctx.menu.Cursor(), 1);
  EXPECT_EQ(enough.heap.Used(), items);
}

TEST(PopupMenuTest, TheHeapCheckCoversWhatALongItemDrawsPastTheBox) {
  const std::string title = "Choose";
  const MenuLayout m = LayoutFor(100, 100, 2, title);
  const int textEnd = 108 + 8 * 20 - 1;
  // Makes sure the long item really passes the box, here 267 against 164; otherwise this would
  // only repeat the check on the box's own size.
  ASSERT_GT(textEnd, m.Right());
  const std::uint64_t image = Surface::ImageSize(100, 100, textEnd, m.SavedBottom());
  const std::uint64_t items = 2 * MenuItemSize;

  TestRig shortRig("{Down}{Enter}", {.heapSize = items + image - 1, .keepShots = true});
  PaintPattern(shortRig.screen);
  const Pixels before = ScreenPixels(shortRig.screen);
  // The long item is the second one, so the width has to come from the whole list and not just
  // from the item highlighted first.
  AddItems(shortRig, {"A", "ABCDEFGHIJKLMNOPQRST"});
  EXPECT_FALSE(PopupMenu(shortRig.ctx, 2, title, 100, 100));
  EXPECT_EQ(shortRig.ctx.menu.Cursor(), 0);
  EXPECT_TRUE(shortRig.keyboard.shots.empty());
  EXPECT_EQ(ScreenPixels(shortRig.screen), before);

  TestRig enough("{Down}{Enter}", {.heapSize = items + image, .keepShots = true});
  AddItems(enough, {"A", "ABCDEFGHIJKLMNOPQRST"});
  EXPECT_TRUE(PopupMenu(enough.ctx, 2, title, 100, 100));
  EXPECT_EQ(enough.ctx.menu.Cursor(), 1);
  EXPECT_EQ(enough.heap.Used(), items);
}

TEST(PopupMenuTest, AskYesNoBuildsItsOwnList) {
  struct Case {
    const char* keys;
    const char* answer;
  };
  // The last case also shows that no old items follow No: the second Down must stop at No for Up
  // to return to Yes. With a longer list it would go on to a third item, and Up would land on No.
  for (const Case c : {Case{"{Enter}", "Yes"}, Case{"{Down}{Enter}", "No"}, Case{"{Esc}", ""},
                       Case{"{Down}{Down}{Up}{Enter}", "Yes"}}) {
    TestRig rig(c.keys, {.keepShots = true});
    PaintPattern(rig.screen);
    const Pixels before = ScreenPixels(rig.screen);
    // Items already in the list, which AskYesNo has to drop before it adds its own.
    AddItems(rig, {"LEFT", "OVER"});
    EXPECT_EQ(AskYesNo(rig.ctx, "Overwrite ?"), c.answer) << c.keys;
    EXPECT_EQ(ScreenPixels(rig.screen), before) << c.keys;
    ASSERT_FALSE(rig.keyboard.shots.empty());
    const MenuLayout m = LayoutFor(100, 100, 2, "Overwrite ?");
    // AskYesNo takes no position or line count; the question is expected at (100, 100) with two
    // lines, starting on Yes.
    ExpectPage(m, rig.keyboard.shots[0], {"Yes", "No"}, 1);
  }
}

}  // namespace
}  // namespace tamrix
