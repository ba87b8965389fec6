// The edit mode entered from the view loop: E shows the edit mode's result,
// and a close request in edit mode leaves it and the program as Q would,
// with every question about unsaved data asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen_geometry.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::Pixels;
using testing::Region;
using testing::TextOn;

// One port, value 0 from time 0, data up to 5000 us at 10 us; the keyboard
// keeps the screen of every read and asks for a close before the reads
// whose numbers (from 1) are listed.
struct CloseRig : testing::TestRig {
  CloseRig(std::string_view keys, std::vector<int> closes)
      : TestRig(keys, {.keepShots = true, .startScreen = true}) {
    keyboard.onRead = [this, closes] {
      for (int n : closes) {
        if (n == keyboard.reads + 1) keyboard.RequestClose();
      }
    };
    Port("00");
    Event("00", 0, 0);
    ctx.store.CompactEvents();
    g.MaxTime = 5000;
    g.ClockIndex = 4;
    g.CursorTime = 100;
    Show();
  }
};

bool ShowsTitle(const Pixels& s, std::string_view title) {
  const int x = Geometry::QuestionX + Geometry::CharWidth;
  const int y = Geometry::QuestionY + 10;
  const int right = x + Geometry::CharWidth * static_cast<int>(title.size()) - 1;
  return Region(s, x, y, right, y + 7) ==
         TextOn(x, y, right, y + 7, x, y, title, Colour::LightGreen, Colour::Black);
}

constexpr const char* Update = "Update data ?";
constexpr const char* SaveIt = "File has been modified, save it ?";

TEST(EditFromViewTest, CloseInEditModeAsksBothQuestionsAndEnds) {
  // E, Up; the close request at read 3; Yes to the update, No to saving.
  CloseRig rig("e{Up}{Enter}{Down}{Enter}", {3});
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(rig.keyboard.shots.size(), 6u);
  EXPECT_TRUE(ShowsTitle(rig.keyboard.shots[3], Update));
  EXPECT_TRUE(ShowsTitle(rig.keyboard.shots[4], SaveIt));
  EXPECT_FALSE(rig.ctx.g.EditMode);
  EXPECT_EQ(rig.ctx.store.EventCount(), 4);  // INIT, 0, and the pulse at 100 and 110
}

TEST(EditFromViewTest, ACloseAtTheUpdateQuestionAsksItAgain) {
  // Close requests at the edit loop's read and at the question: the
  // question comes back and takes the user's Yes.
  CloseRig rig("e{Up}{Enter}{Down}{Enter}", {3, 4});
  EXPECT_TRUE(rig.Run());
  EXPECT_TRUE(ShowsTitle(rig.keyboard.shots[3], Update));
  EXPECT_TRUE(ShowsTitle(rig.keyboard.shots[4], Update));
  EXPECT_TRUE(ShowsTitle(rig.keyboard.shots[5], SaveIt));
  EXPECT_TRUE(rig.ctx.g.Modified);
  EXPECT_EQ(rig.ctx.store.EventValue(rig.ctx.store.EventCount() - 2), 1);
}

TEST(EditFromViewTest, CloseInEditModeWithoutChangesEndsAtOnce) {
  CloseRig rig("e", {2});
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.keyboard.shots.size(), 2u);
}

TEST(EditFromViewTest, ACloseAtADialogOfTheEditModeOnlyEndsTheDialog) {
  CloseRig rig("e*q", {3});
  EXPECT_FALSE(rig.Run());
  // The menu of * took the close as Esc; q left the edit mode, the view
  // loop still runs.
  EXPECT_FALSE(rig.ctx.g.EditMode);
  EXPECT_EQ(rig.keyboard.reads, 5);
}

}  // namespace
}  // namespace tamrix
