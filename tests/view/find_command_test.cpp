#include "view/find_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/screen_pixels.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::MessageField;
using testing::MessageShowing;
using testing::TestRig;

// Ports 00, 01 and 02 in that order, 10 us a step. Port 01 takes 5 twice;
// the last event of the list is 02's, with the value 5 as well. The remarks
// tell on the message line where the cursor stands.
struct FindRig : TestRig {
  FindRig(std::string_view keys, std::int32_t cursor) : TestRig(keys, {.startScreen = true}) {
    for (const char* port : {"00", "01", "02"}) Port(port);
    Event("01", 100, 5, "FIRST");
    Event("00", 150, 5);
    Event("01", 200, 0x81);
    Event("01", 250, 0x80, "HALF");
    Event("01", 300, 5, "THIRD");
    Event("00", 350, 0xFF, "ALL");
    Event("02", 400, 5, "LAST");
    g.ClockIndex = 4;
    g.CursorTime = cursor;
    Show();
  }
  std::string Current() const { return ctx.store.CurrentPort()->Name; }
};

// The keys of F up to the value: the port by its place in the menu, then
// the form (0 decimal, 1 hexadecimal, 2 bit pattern).
std::string Find(int port, int form) {
  std::string keys = "f";
  for (int i = 0; i < port; ++i) keys += "{Down}";
  keys += "{Enter}";
  for (int i = 0; i < form; ++i) keys += "{Down}";
  return keys + "{Enter}";
}
std::string Decimal(int port, std::string_view text) {
  return Find(port, 0) + std::string(text) + "{Enter}";
}
std::string Hex(int port, std::string_view text) {
  return Find(port, 1) + std::string(text) + "{Enter}";
}
// Pattern keys go to the bitmask editor as typed.
std::string Pattern(int port, std::string_view keys) {
  return Find(port, 2) + std::string(keys) + "{Enter}";
}

struct FindCase {
  const char* what;
  std::int32_t cursor;
  std::string keys;
  std::int32_t time;    // CursorTime afterwards
  const char* current;  // CurrentPort afterwards
  const char* message;
  bool remark = false;  // the message is the remark of the cursor step
};

class FindCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindCases, MoveTheCursorOrReport) {
  const FindCase& c = GetParam();
  FindRig rig(c.keys, c.cursor);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.CursorTime, c.time);
  EXPECT_EQ(rig.Current(), c.current);
  EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(c.message, c.remark ? 13 : 11));
  EXPECT_TRUE(rig.ctx.menu.Empty());
}

constexpr const char* Ok = "O.K.";
constexpr bool Remark = true;
// An event without remark shows its mark, an arrow.
constexpr const char* Arrow = "\x18";
constexpr const char* NotFound = "Data not found";
constexpr const char* Invalid = "Invalid Port Value";

INSTANTIATE_TEST_SUITE_P(
    Find, FindCases,
    ::testing::Values(
        // The start event is the first one later than the cursor: the equal
        // event under the cursor is passed over.
        FindCase{"from the first of two equal events", 100, Decimal(1, "5"), 300, "00", "THIRD",
                 Remark},
        FindCase{"from before both", 0, Decimal(1, "5"), 100, "00", "FIRST", Remark},
        // From 300 only the last event of the list is left, and it is 02's.
        FindCase{"the last event of another port", 300, Decimal(1, "5"), 300, "00", NotFound},
        FindCase{"an earlier event of the port", 300, Decimal(0, "5"), 300, "00", NotFound},
        // At the time of the last event it is the start event, and tested.
        FindCase{"the last event under the cursor", 400, Decimal(2, "5"), 400, "02", "LAST",
                 Remark},
        // 1 in the leftmost cell, 0 in the rightmost: 0x81 is passed over.
        FindCase{"bit 7 high and bit 0 low", 0,
                 Pattern(1, "0{Left}{Left}{Left}{Left}{Left}{Left}1"), 250, "00", "HALF", Remark},
        FindCase{"bit 0 high", 0, Pattern(1, "1"), 100, "00", "FIRST", Remark},
        FindCase{"nothing fits", 0, Pattern(0, "0{Left}{Left}{Left}{Left}{Left}{Left}1"), 0, "00",
                 NotFound},
        // "xxxxxxxx" is found where the cursor is, without a search.
        FindCase{"any value on another port", 200, Pattern(2, ""), 200, "02", Ok},
        FindCase{"any value on the lower port", 200, Pattern(1, ""), 200, "00", Arrow, Remark},
        FindCase{"hexadecimal FF", 0, Hex(0, "FF"), 350, "00", "ALL", Remark},
        FindCase{"hexadecimal ff", 0, Hex(0, "ff"), 350, "00", "ALL", Remark},
        FindCase{"hexadecimal 100", 0, Hex(0, "100"), 0, "00", Invalid},
        FindCase{"hexadecimal empty", 0, Hex(0, ""), 0, "00", Invalid},
        FindCase{"decimal 255", 0, Decimal(0, "255"), 350, "00", "ALL", Remark},
        FindCase{"decimal 256", 0, Decimal(0, "256"), 0, "00", Invalid},
        FindCase{"decimal minus 1", 0, Decimal(0, "-1"), 0, "00", Invalid},
        FindCase{"decimal empty", 0, Decimal(0, ""), 0, "00", Invalid},
        FindCase{"decimal left with Esc", 0, Find(0, 0) + "12{Esc}", 0, "00", Invalid},
        // A port found in the upper half makes it the current port.
        FindCase{"on a port not on display", 0, Decimal(2, "5"), 400, "02", "LAST", Remark},
        FindCase{"Esc in the port menu", 100, "f{Esc}", 100, "00", "FIRST", Remark},
        // Esc in the form menu goes back to the port menu.
        FindCase{"Esc in the form menu", 0, "f{Enter}{Esc}{Down}{Down}" + Decimal(0, "5").substr(1),
                 400, "02", "LAST", Remark}),
    [](const ::testing::TestParamInfo<FindCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// After the lower port was found the displayed pair is the same; after
// another port it has moved.
TEST(FindCommandTest, FoundPortDecidesTheDisplayedPair) {
  FindRig lower(Decimal(1, "5"), 0);
  FindRig other(Decimal(2, "5"), 0);
  EXPECT_FALSE(lower.Run());
  EXPECT_FALSE(other.Run());
  ASSERT_NE(lower.ctx.store.PortAfterCurrent(), nullptr);
  EXPECT_EQ(lower.ctx.store.PortAfterCurrent()->Name, "01");
  EXPECT_EQ(other.ctx.store.PortAfterCurrent(), nullptr);
}

TEST(FindCommandTest, NothingToSearchOpensNoMenu) {
  TestRig noData("f", {.startScreen = true});
  noData.Port("00");
  noData.ctx.store.FreeEvents();
  EXPECT_EQ(FindCommand(noData.ctx), Msg::NoData);

  TestRig noPorts("f", {.startScreen = true});
  noPorts.Port("00");
  noPorts.Event("00", 10, 1);
  noPorts.ctx.store.FirstEvent();
  noPorts.ctx.store.FreePorts();
  EXPECT_EQ(FindCommand(noPorts.ctx), Msg::NoPorts);
  // The script's key is still there: no dialog read it.
  EXPECT_FALSE(noPorts.keyboard.Exhausted());
}

}  // namespace
}  // namespace tamrix
