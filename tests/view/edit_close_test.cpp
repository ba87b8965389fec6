// The edit mode entered from the view loop: E shows the edit mode's result,
// and a close request in edit mode leaves it and the program as Q would,
// with every question about unsaved data asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "view/view_loop.h"
#include "widgets/screen_rig.h"

namespace tamrix {
namespace {

using testing::Pixels;
using testing::Region;
using testing::TextOn;

// Keeps the screen of every waiting read, and asks for a close before the
// reads whose numbers (from 1) are listed.
struct ClosingKeyboard : Keyboard {
  ClosingKeyboard(std::string_view keys, const Surface& s, std::vector<int> at)
      : inner(testing::ScriptOrThrow(keys)), screen(s), closes(std::move(at)) {}
  int ReadKey() override {
    ++reads;
    for (int n : closes) {
      if (n == reads) inner.RequestClose();
    }
    shots.push_back(testing::ScreenPixels(screen));
    return inner.ReadKey();
  }
  int ReadNext() override { return inner.ReadNext(); }
  int PollKey() override { return inner.PollKey(); }
  ScriptKeyboard inner;
  const Surface& screen;
  std::vector<int> closes;
  int reads = 0;
  std::vector<Pixels> shots;
};

struct CloseRig {
  CloseRig(std::string_view keys, std::vector<int> closes)
      : keyboard(keys, tc.screen, std::move(closes)),
        ctx(Platform{tc.screen, keyboard, tc.display, *tc.files, tc.heap}) {
    InitGlobals(ctx, CommandLine{});
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
    ctx.store.AddPort("00");
    ctx.store.InsertEvent("00", 0, 0, NoRemarkMark);
    ctx.store.CompactEvents();
    ctx.g.MaxTime = 5000;
    ctx.g.ClockIndex = 4;
    ctx.g.CursorTime = 100;
    ctx.store.FirstPort();
    RefreshDiagram(ctx, true);
  }
  bool Run() {
    try {
      ViewLoop(ctx);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  testing::TestContext tc;
  ClosingKeyboard keyboard;
  Context ctx;
};

bool ShowsTitle(const Pixels& s, std::string_view title) {
  const int right = 108 + 8 * static_cast<int>(title.size()) - 1;
  return Region(s, 108, 110, right, 117) == TextOn(108, 110, right, 117, 108, 110, title, 10, 0);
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
