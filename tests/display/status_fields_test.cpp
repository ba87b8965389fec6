/*
 * Checks the value fields of the lower panel: port values, cursor times, clock period and free
 * memory. Each test sets the context, calls an update function and compares the field's rectangle
 * with the expected text on black. Many tests write a long value and then a short one into the
 * same field, because a field has to erase its old figure before drawing the new one. The frame is
 * drawn first, as the updates fill in only the values and leave the labels to it.
 */
#include "display/status_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "display/screen_frame.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::ColoursIn;
using testing::ShowsText;
using testing::TestRig;

// Both corners belong to the rectangle, as in ColoursIn.
struct Rect {
  int x1, y1, x2, y2;
};

// The value areas of the second port column.
constexpr Rect SecondColumn[] = {{376, 287, 408, 295},
                                 {336, 299, 384, 307},
                                 {336, 311, 360, 319},
                                 {336, 323, 360, 331},
                                 {336, 335, 400, 343}};

class StatusFieldsTest : public ::testing::Test {
 protected:
  StatusFieldsTest() { DrawScreenFrame(tc.ctx); }
  int value() const { return tc.ctx.g.Colours.ValueColour; }
  TestRig tc;
};

TEST_F(StatusFieldsTest, OnePortLeavesTheSecondColumnEmpty) {
  tc.ctx.store.AddPort("01");
  // Leftovers of an earlier pair of ports.
  tc.screen.SetColor(5);
  for (const Rect& r : SecondColumn) tc.screen.Bar(r.x1, r.y1, r.x2, r.y2);

  // With one port there is nothing to show the second value for, so the 77 must not appear
  // anywhere; the 5 appears as 00000101.
  UpdatePortFields(tc.ctx, 5, 77);
  for (const Rect& r : SecondColumn)
    EXPECT_EQ(ColoursIn(tc.screen, r.x1, r.y1, r.x2, r.y2), std::set<int>{0})
        << r.x1 << "," << r.y1;
  EXPECT_TRUE(ShowsText(tc.screen, 248, 288, 280, "01", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 208, 336, 272, "00000101", value(), 0));
  // The labels of the column stay.
  EXPECT_TRUE(ShowsText(tc.screen, 296, 336, 327, "Bin:", 15, 0));
}

TEST_F(StatusFieldsTest, BothColumnsShowNameUserNameAndValues) {
  tc.ctx.store.AddPort("00");
  tc.ctx.store.AddPort("02");
  // The leading blanks are dropped on display: "AB" is expected right at the start of the field.
  tc.ctx.store.PortAt(0).UserName = "  AB";
  tc.ctx.store.PortAt(1).UserName = "MOTOR";
  // Makes "00" the current port, which fills the first column; the port after it, "02", fills the
  // second.
  tc.ctx.store.FirstPort();
  UpdatePortFields(tc.ctx, 128, 1);
  EXPECT_TRUE(ShowsText(tc.screen, 248, 288, 280, "00", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 208, 300, 256, "AB", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 376, 288, 408, "02", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 336, 300, 384, "MOTOR", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 208, 336, 272, "10000000", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 336, 336, 400, "00000001", value(), 0));
  EXPECT_TRUE(ShowsText(tc.screen, 336, 312, 360, "1", value(), 0));
  // Decimal is shown without leading zeros, hex with two digits and binary with eight, so 1 reads
  // "1", "01" and "00000001".
  EXPECT_TRUE(ShowsText(tc.screen, 336, 324, 360, "01", value(), 0));
}

TEST_F(StatusFieldsTest, DecimalAndHexOfTypicalValues) {
  tc.ctx.store.AddPort("00");
  struct Case {
    std::uint8_t value;
    const char* dec;
    const char* hex;
  };
  // Each case overwrites the one before: a longer old text must not shine through.
  for (const Case& c :
       {Case{255, "255", "FF"}, Case{10, "10", "0A"}, Case{0, "0", "00"}, Case{171, "171", "AB"}}) {
    UpdatePortFields(tc.ctx, c.value, 0);
    EXPECT_TRUE(ShowsText(tc.screen, 208, 312, 232, c.dec, value(), 0)) << c.dec;
    EXPECT_TRUE(ShowsText(tc.screen, 208, 324, 232, c.hex, value(), 0)) << c.hex;
  }
}

TEST_F(StatusFieldsTest, CursorFieldsWithNegativeRelativeTime) {
  tc.ctx.g.PageNumber = 12;
  tc.ctx.g.CursorTime = 1234567;
  // Lies after the cursor: 1234567 - 1236000 = -1433, shown as "-1 433 us". Thousands are set off
  // by a blank and millions by a comma, as in "1,234 567 us".
  tc.ctx.g.RelativeOrigin = 1236000;
  tc.ctx.g.CursorStep = 249;
  UpdateCursorFields(tc.ctx);
  const ColourScheme& c = tc.ctx.g.Colours;
  EXPECT_TRUE(ShowsText(tc.screen, 496, 276, 576, "12", c.ValueColour, 0));
  EXPECT_TRUE(ShowsText(tc.screen, 40, 288, 152, "1,234 567 us", c.MarkColour, 0));
  EXPECT_TRUE(ShowsText(tc.screen, 40, 300, 152, "-1 433 us", c.MessageColour, 0));
  EXPECT_TRUE(ShowsText(tc.screen, 88, 312, 112, "249", 15, 0));

  // With the origin at 0 the relative time equals the cursor time, and the short "5 us" must wipe
  // out the longer negative figure.
  tc.ctx.g.RelativeOrigin = 0;
  tc.ctx.g.CursorTime = 5;
  UpdateCursorFields(tc.ctx);
  EXPECT_TRUE(ShowsText(tc.screen, 40, 300, 152, "5 us", c.MessageColour, 0));
}

TEST_F(StatusFieldsTest, ClockFieldGroupsTheLongestPeriod) {
  tc.ctx.g.ClockIndex = 21;
  UpdateClockField(tc.ctx);
  EXPECT_TRUE(ShowsText(tc.screen, 264, 276, 360, "5,000 000", tc.ctx.g.Colours.AlertColour, 0));
  tc.ctx.g.ClockIndex = 1;
  UpdateClockField(tc.ctx);
  EXPECT_TRUE(ShowsText(tc.screen, 264, 276, 360, "1", tc.ctx.g.Colours.AlertColour, 0));
}

TEST(MemoryFieldTest, ShowsTheFreeBlockLessTheReserve) {
  struct Case {
    std::uint64_t heap;
    const char* shown;
  };
  // The reserve is 10000 bytes, so 10001 shows 1. A heap of 9000 is smaller than the reserve and
  // must show 0; a plain unsigned subtraction would wrap round to a huge number.
  for (const Case& c :
       {Case{10000, "0"}, Case{10001, "1"}, Case{9000, "0"}, Case{DefaultHeapSize, "536860912"}}) {
    TestRig tc("", {.heapSize = c.heap});
    DrawScreenFrame(tc.ctx);
    UpdateMemoryField(tc.ctx);
    EXPECT_TRUE(ShowsText(tc.screen, 496, 288, 576, c.shown, tc.ctx.g.Colours.ValueColour, 0))
        << c.heap;
  }
}

TEST_F(StatusFieldsTest, NineDigitMemoryFigureIsFullyErased) {
  UpdateMemoryField(tc.ctx);
  // Leaves 20000 bytes free, which less the reserve is 10000: five digits over the nine drawn
  // before, whose last four cells must turn black.
  tc.heap.Allocate(DefaultHeapSize - 20000);
  UpdateMemoryField(tc.ctx);
  EXPECT_TRUE(ShowsText(tc.screen, 496, 288, 576, "10000", tc.ctx.g.Colours.ValueColour, 0));
}

TEST(MemoryFieldTest, AFigureOfAMachineShareIsShownWholeAndFullyErased) {
  // 1 TiB free: thirteen digits, up to x = 599, then a short one over it.
  const std::uint64_t tebibyte = std::uint64_t{1} << 40;
  // Adding the reserve makes the shown figure exactly 2 to the power of 40.
  TestRig tc("", {.heapSize = tebibyte + MemoryReserve});
  DrawScreenFrame(tc.ctx);
  UpdateMemoryField(tc.ctx);
  const int colour = tc.ctx.g.Colours.ValueColour;
  EXPECT_TRUE(ShowsText(tc.screen, 496, 288, 632, "1099511627776", colour, 0));
  // Leaves the reserve and 7 bytes. The check runs on to x = 632, as the thirteen digits reached
  // past the 576 used in the other tests.
  tc.heap.Allocate(tebibyte - 7);
  UpdateMemoryField(tc.ctx);
  EXPECT_TRUE(ShowsText(tc.screen, 496, 288, 632, "7", colour, 0));
}

TEST_F(StatusFieldsTest, ClearValueFieldsKeepsClockMemoryAndLabels) {
  tc.ctx.store.AddPort("00");
  tc.ctx.store.AddPort("01");
  tc.ctx.store.FirstPort();
  tc.ctx.g.CursorTime = 700;
  UpdateClockField(tc.ctx);
  UpdateMemoryField(tc.ctx);
  UpdateCursorFields(tc.ctx);
  // 255 gives the widest text in each number field, so a field cleared too narrowly leaves pixels
  // behind.
  UpdatePortFields(tc.ctx, 255, 255);
  ClearValueFields(tc.ctx);

  // The reference screen never had cursor or port values drawn. It gets the same two ports so that
  // its Memory figure agrees with the one on the cleared screen.
  TestRig fresh;
  fresh.ctx.store.AddPort("00");
  fresh.ctx.store.AddPort("01");
  DrawScreenFrame(fresh.ctx);
  UpdateClockField(fresh.ctx);
  UpdateMemoryField(fresh.ctx);
  for (int y = 274; y < 350; ++y) {
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(tc.screen.GetPixel(x, y), fresh.screen.GetPixel(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace tamrix
