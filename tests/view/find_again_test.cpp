// N and B in the view loop: the last Find repeated forward and backward.
#include "view/find_again.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_pixels.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::MessageField;
using testing::MessageShowing;
using testing::TestRig;

constexpr const char* NotFound = "Data not found";
constexpr const char* NothingToRepeat = "Nothing to find again - please use Find first";

// Ports 00, 01 and 02. Port 01 takes 5 at 100, 300, 320 and 700; port 00
// takes 5 at 500 (never found for 01); the last event, 02's, is 5 too.
struct AgainRig : TestRig {
  AgainRig(std::string_view keys, std::uint8_t clockIndex) : TestRig(keys, {.startScreen = true}) {
    for (const char* port : {"00", "01", "02"}) Port(port);
    Event("01", 100, 5);
    Event("01", 200, 6);
    Event("01", 300, 5);
    Event("01", 320, 5);
    Event("00", 500, 5);
    Event("01", 700, 5);
    Event("02", 900, 5);
    g.ClockIndex = clockIndex;
    Show();
  }
  std::string Current() const { return ctx.store.CurrentPort()->Name; }
};

// F on port 01 (the second item), decimal 5.
constexpr const char* FindFive = "f{Down}{Enter}{Enter}5{Enter}";

struct AgainCase {
  std::string keys;
  std::uint8_t clockIndex;
  std::int32_t cursor;
  const char* message;
  int step = -1;  // where the cursor line stands, when told
};

TEST(FindAgainTest, RepeatsTheLastFindBothWays) {
  const std::string f = FindFive;
  const AgainCase cases[] = {
      {f, 1, 100, "O.K."},
      {f + "n", 1, 300, "O.K."},
      {f + "nn", 1, 320, "O.K."},
      {f + "nnn", 1, 700, "O.K."},
      {f + "nnnn", 1, 700, NotFound},
      {f + "nnnb", 1, 320, "O.K."},
      {f + "nnnbb", 1, 300, "O.K."},
      {f + "nnnbbb", 1, 100, "O.K."},
      {f + "nnnbbbb", 1, 100, NotFound},
      {f + "N{Right}B", 1, 300, "O.K."},
      // From a cursor between events, and from one moved by other keys.
      {f + "{CtrlEnd}b", 1, 700, "O.K."},
      {f + "{CtrlEnd}n", 1, 900, NotFound},
      // At 50 us a step 300 is step 6 and 320 shows at step 7, where the
      // cursor line then stands while the time is 300: N from there goes on
      // to 700 and B back step by step, never on the same one again.
      {f + "n", 6, 300, "O.K.", 6},
      {f + "nn", 6, 300, "O.K.", 7},
      {f + "nnn", 6, 700, "O.K.", 14},
      {f + "nnnb", 6, 300, "O.K.", 7},
      {f + "nnnbb", 6, 300, "O.K.", 6},
      {f + "nnnbbb", 6, 100, "O.K.", 2},
  };
  for (const AgainCase& c : cases) {
    AgainRig rig(c.keys, c.clockIndex);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.g.CursorTime, c.cursor) << c.keys << " " << int(c.clockIndex);
    // A remark of the cursor step stays in place of "O.K.".
    if (!rig.g.RemarkShown || std::string(c.message) != "O.K.") {
      EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(c.message)) << c.keys;
    }
    if (c.step >= 0) {
      EXPECT_TRUE(testing::CursorLineAt(rig.Screen(), c.step)) << c.keys;
    }
    // 01 was the lower port of the pair 00/01: it stays there.
    EXPECT_EQ(rig.Current(), "00") << c.keys;
  }
}

TEST(FindAgainTest, BeforeAnyFindThereIsNothingToRepeat) {
  for (const char* keys : {"n", "b", "{Right}B"}) {
    AgainRig rig(keys, 1);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(MessageField(rig.Screen()), MessageShowing(NothingToRepeat)) << keys;
  }
}

// A port outside the pair becomes the current one, as with Find.
TEST(FindAgainTest, APortOutsideThePairComesToTheUpperHalf) {
  // F on 02, bit pattern "xxxxxxxx": the cursor stays, N finds 02's events.
  AgainRig rig("f{Down}{Down}{Enter}{Down}{Down}{Enter}{Enter}n", 1);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.CursorTime, 900);
  EXPECT_EQ(rig.Current(), "02");
}

TEST(FindAgainTest, WithoutDataOrPorts) {
  TestRig empty;
  EXPECT_EQ(FindAgain(empty.ctx, true), Msg::NoData);
  TestRig noPort;
  noPort.Port("01");
  noPort.ctx.store.FreePorts();
  noPort.ctx.store.FirstEvent();
  EXPECT_EQ(FindAgain(noPort.ctx, false), Msg::NoPorts);
}

}  // namespace
}  // namespace tamrix
