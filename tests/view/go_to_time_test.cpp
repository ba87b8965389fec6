// G in the view loop: where the cursor goes and what the message line says.
#include "view/go_to_time.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_pixels.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::AbsField;
using testing::AbsShowing;
using testing::CursorLineAt;
using testing::MessageField;
using testing::MessageShowing;
using testing::PageField;
using testing::PageShowing;
using testing::TestRig;

constexpr const char* Invalid = "Invalid time - 0 .. 99 000 000 us, e.g. 9012, 9.012ms, 1.5s, -2ms";
constexpr const char* Aborted = "Operation aborted ... ";

// Ports 00 and 01, data up to 100000 us, the cursor at 5000 us.
struct GoRig : TestRig {
  GoRig(std::string_view keys, std::uint8_t clockIndex) : TestRig(keys, {.startScreen = true}) {
    Port("00");
    Port("01");
    Event("00", 1000, 0x0F);
    Event("01", 100000, 3);
    g.ClockIndex = clockIndex;
    g.CursorTime = 5000;
    Show();
  }
};

struct GoCase {
  const char* keys;
  std::uint8_t clockIndex;
  std::int32_t cursor;  // CursorTime after the refresh
  std::int32_t page;
  int step;  // where the cursor line stands
  const char* message;
};

TEST(GoToTimeTest, PutsTheCursorOnTheTimeOrSaysWhy) {
  const GoCase cases[] = {
      // At 1 us a step the exact microsecond, on the page that holds it.
      {"g9012{Enter}", 1, 9012, 36, 12, "O.K."},
      {"g9.012ms{Enter}", 1, 9012, 36, 12, "O.K."},
      {"g00,009 012.0{Enter}", 1, 9012, 36, 12, "O.K."},
      {"g+104{Enter}", 1, 5104, 20, 104, "O.K."},
      {"g-2ms{Enter}", 1, 3000, 12, 0, "O.K."},
      {"g0{Enter}", 1, 0, 0, 0, "O.K."},
      // Coarser clocks: between two steps the line stands on the later one
      // and the time goes back to the earlier, as after any move.
      {"g9012{Enter}", 6, 9000, 0, 181, "O.K."},
      {"g9050{Enter}", 6, 9050, 0, 181, "O.K."},
      // Past the data: its end.
      {"g1.5s{Enter}", 1, 100000, 400, 0, "O.K."},
      // No time, or none of a file: the cursor stays.
      {"g-6ms{Enter}", 1, 5000, 20, 0, Invalid},
      {"g99000001{Enter}", 1, 5000, 20, 0, Invalid},
      {"gabc{Enter}", 1, 5000, 20, 0, Invalid},
      {"g1.5us{Enter}", 1, 5000, 20, 0, Invalid},
      {"g{Enter}", 1, 5000, 20, 0, Aborted},
      {"g123{Esc}", 1, 5000, 20, 0, Aborted},
  };
  for (const GoCase& c : cases) {
    GoRig rig(c.keys, c.clockIndex);
    EXPECT_FALSE(rig.Run());
    const testing::Pixels screen = rig.Screen();
    EXPECT_EQ(rig.g.CursorTime, c.cursor) << c.keys << " " << int(c.clockIndex);
    EXPECT_EQ(AbsField(screen), AbsShowing(c.cursor)) << c.keys;
    EXPECT_EQ(PageField(screen), PageShowing(c.page)) << c.keys;
    EXPECT_TRUE(CursorLineAt(screen, c.step)) << c.keys;
    // A remark of the cursor step stays in place of "O.K.".
    if (!rig.g.RemarkShown || std::string(c.message) != "O.K.") {
      EXPECT_EQ(MessageField(screen), MessageShowing(c.message)) << c.keys;
    }
  }
}

TEST(GoToTimeTest, WithoutDataNothingIsAsked) {
  TestRig rig("g", {.startScreen = true});
  EXPECT_EQ(GoToTime(rig.ctx), Msg::NoData);
  EXPECT_FALSE(rig.keyboard.Exhausted());  // the g is still unread
}

}  // namespace
}  // namespace tamrix
