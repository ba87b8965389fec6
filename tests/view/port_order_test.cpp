// Ctrl-PgDn and Ctrl-PgUp in the view loop: any other port under the
// current one.
#include "view/port_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::TestRig;

// Four ports with 00 current at the start. The single event on 02 gives the view loop data to
// show; without it the keys would only report that there is none.
struct OrderRig : TestRig {
  explicit OrderRig(std::string_view keys) : TestRig(keys, {.startScreen = true}) {
    for (const char* port : {"00", "01", "02", "03"}) Port(port);
    Event("02", 100, 0x55);
    Show();
  }
  // Each name is followed by a space, the last one too, so the expected orders end in one.
  std::string Order() {
    std::string names;
    for (int i = 0; i < ctx.store.PortCount(); ++i) names += ctx.store.PortAt(i).Name + " ";
    return names;
  }
  // The displayed ports, upper/lower; "-" stands for an empty lower half, when the current port is
  // last in the list.
  std::string Pair() {
    const PortRecord* lower = ctx.store.PortAfterCurrent();
    return ctx.store.CurrentPort()->Name + "/" + (lower ? lower->Name : "-");
  }
};

TEST(PortOrderTest, EachOtherPortComesUnderTheCurrentOneInTurn) {
  struct Case {
    const char* keys;
    const char* pair;
    const char* order;
  };
  // Only the current port moves; the others keep their order. From 01 02 00 03 a further Ctrl-PgDn
  // would leave nothing under 00, so it goes to the front: 00 01 02 03.
  const Case cases[] = {
      {"{CtrlPgDn}", "00/02", "01 00 02 03 "},
      {"{CtrlPgDn}{CtrlPgDn}", "00/03", "01 02 00 03 "},
      {"{CtrlPgDn}{CtrlPgDn}{CtrlPgDn}", "00/01", "00 01 02 03 "},
      {"{CtrlPgUp}", "00/03", "01 02 00 03 "},
      {"{CtrlPgUp}{CtrlPgDn}", "00/01", "00 01 02 03 "},
      // From the last port, whose lower half is empty.
      {"{PgDn}{PgDn}{PgDn}{CtrlPgDn}", "03/00", "03 00 01 02 "},
      {"{PgDn}{PgDn}{PgDn}{CtrlPgUp}", "03/02", "00 01 03 02 "},
      // PgDn then goes on from the new place.
      {"{CtrlPgDn}{PgDn}", "02/03", "01 00 02 03 "},
  };
  for (const Case& c : cases) {
    OrderRig rig(c.keys);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.Pair(), c.pair) << c.keys;
    EXPECT_EQ(rig.Order(), c.order) << c.keys;
    // Some cases end in the starting order, which ignored keys would leave as well; the message
    // tells them apart.
    EXPECT_NE(rig.g.LastMessage, "Undefined command - please use Help") << c.keys;
    // No value changes, and nothing is there to save.
    EXPECT_FALSE(rig.g.Modified) << c.keys;
    EXPECT_EQ(rig.ctx.store.ValueBefore(rig.ctx.store.EventCount(), "02"), 0x55) << c.keys;
  }
}

TEST(PortOrderTest, OneOrTwoPortsStayAsTheyAre) {
  OrderRig two("{CtrlPgDn}{CtrlPgUp}");
  // Deleting twice from the first port removes 00 and 01, leaving 02 current with its event.
  two.ctx.store.FirstPort();
  two.ctx.store.DeletePort();
  two.ctx.store.DeletePort();
  two.Show();
  EXPECT_FALSE(two.Run());
  EXPECT_EQ(two.Pair(), "02/03");

  TestRig none("{CtrlPgDn}", {.startScreen = true});
  EXPECT_FALSE(none.Run());
  EXPECT_EQ(none.g.LastMessage, "Nothing to view - no data");
}

}  // namespace
}  // namespace tamrix
