#include "view/user_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/screen_pixels.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"

namespace tamrix {
namespace {

using testing::Pixels;
using testing::Region;
using testing::TestRig;

// Ports 00 and 03 on display; 03 starts with the controller's pin names.
struct NamesRig : TestRig {
  explicit NamesRig(std::string_view keys) : TestRig(keys, {.startScreen = true}) {
    Port("00");
    Port("03");
    Event("00", 100, 1);
    Event("03", 200, 2);
    Show();
  }
  PortRecord& PortNamed(std::string_view name) {
    for (int i = 0; i < ctx.store.PortCount(); ++i) {
      if (ctx.store.PortAt(i).Name == name) return ctx.store.PortAt(i);
    }
    throw std::logic_error("no such port");
  }
};

Pixels Diagram(const Pixels& s) { return Region(s, 0, 16, 639, 260); }

std::string DosPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// U, port 03, "Pin names", pin 0, "AB", then Esc in every menu.
constexpr const char* NamePin0Of03 =
    "u{Down}{Enter}{Down}{Enter}{Enter}{CtrlY}AB{Enter}{Esc}{Esc}{Esc}";

TEST(UserNamesTest, NewPinNameLabelsItsRowAndIsSaved) {
  const testing::TempDir dir;
  const std::string file = dir / "NAMES.HSI";
  NamesRig rig(std::string(NamePin0Of03) + "S{CtrlY}" + DosPath(file) + "{Enter}q");
  const Pixels before = rig.Screen();
  // The loop ends at q without asking: the save took the change.
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.PortNamed("03").PinNames[0], "AB");
  EXPECT_FALSE(rig.g.Modified);

  // The same store with the name given directly, drawn in full.
  NamesRig named("");
  named.PortNamed("03").PinNames[0] = "AB";
  RefreshDiagram(named.ctx, true);
  EXPECT_EQ(Diagram(rig.Screen()), Diagram(named.Screen()));
  EXPECT_NE(Diagram(rig.Screen()), Diagram(before));

  const std::string saved = dir.Read("NAMES.HSI");
  EXPECT_NE(saved.find(";@P03.0\tAB\r\n"), std::string::npos) << saved;
}

// A port's user name appears in the status panel after the refresh.
TEST(UserNamesTest, UserNameShowsInTheStatusPanel) {
  NamesRig rig("u{Enter}{Enter}KEYS{Enter}{Esc}{Esc}");
  const Pixels before = rig.Screen();
  EXPECT_FALSE(rig.Run());
  NamesRig named("");
  named.PortNamed("00").UserName = "KEYS";
  RefreshDiagram(named.ctx, true);
  // Below the message line: the value fields of the panel.
  EXPECT_EQ(Region(rig.Screen(), 0, 273, 639, 349), Region(named.Screen(), 0, 273, 639, 349));
  EXPECT_NE(Region(rig.Screen(), 0, 273, 639, 349), Region(before, 0, 273, 639, 349));
}

struct NameCase {
  const char* what;
  const char* keys;
  const char* port;
  int pin;  // -1: the port's user name
  const char* name;
};

class NameEdits : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameEdits, SetTheNameAndMarkTheDataModified) {
  const NameCase& c = GetParam();
  // After the command, q asks about the modified data and waits there.
  NamesRig rig(std::string(c.keys) + "q");
  EXPECT_FALSE(rig.Run()) << c.what;
  PortRecord& port = rig.PortNamed(c.port);
  EXPECT_EQ(c.pin < 0 ? port.UserName : port.PinNames[static_cast<std::size_t>(c.pin)], c.name)
      << c.what;
  EXPECT_TRUE(rig.g.Modified) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameEdits,
    ::testing::Values(
        NameCase{"user name stops at 6", "u{Enter}{Enter}ABCDEFGH{Enter}{Esc}{Esc}", "00", -1,
                 "ABCDEF"},
        NameCase{"pin name stops at 4", "u{Enter}{Down}{Enter}{Enter}ABCDEF{Enter}{Esc}{Esc}{Esc}",
                 "00", 0, "ABCD"},
        NameCase{"Enter keeps the old name",
                 "u{Down}{Enter}{Down}{Enter}{Enter}{Enter}{Esc}{Esc}{Esc}", "03", 0, "RxD"},
        NameCase{"Enter on an empty user name", "u{Enter}{Enter}{Enter}{Esc}{Esc}", "00", -1, ""},
        NameCase{"Esc clears the name",
                 "u{Down}{Enter}{Down}{Enter}{Down}{Enter}{Esc}{Esc}{Esc}{Esc}", "03", 1, ""},
        // The pin menu comes back after each pin, the item menu after the
        // user name.
        NameCase{"second pin",
                 "u{Enter}{Down}{Enter}{Enter}A{Enter}{Down}{Enter}B{Enter}{Esc}{Esc}{Esc}", "00",
                 1, "B"},
        NameCase{"pin after the user name",
                 "u{Enter}{Enter}N{Enter}{Down}{Enter}{Enter}P{Enter}{Esc}{Esc}{Esc}", "00", 0,
                 "P"},
        // Esc in the item menu goes back to the port menu.
        NameCase{"another port after Esc", "u{Enter}{Esc}{Down}{Enter}{Enter}XY{Enter}{Esc}{Esc}",
                 "03", -1, "XY"}));

TEST(UserNamesTest, EscInThePortMenuChangesNothing) {
  NamesRig rig("u{Esc}q");
  EXPECT_TRUE(rig.Run());
  EXPECT_FALSE(rig.g.Modified);
}

TEST(UserNamesTest, NothingToNameOpensNoMenu) {
  NamesRig noData("");
  noData.ctx.store.FreeEvents();
  EXPECT_EQ(UserNamesCommand(noData.ctx), Msg::NoData);

  NamesRig noPorts("");
  noPorts.ctx.store.FreePorts();
  EXPECT_EQ(UserNamesCommand(noPorts.ctx), Msg::NoPorts);
  EXPECT_FALSE(noData.g.Modified);
  EXPECT_TRUE(noData.ctx.menu.Empty());
}

// Ports but no events: U shows "Nothing to view - no data", and the Enter
// after it reaches the loop as a command, not a menu.
TEST(UserNamesTest, PortsWithoutEventsGive137) {
  NamesRig rig("u{Enter}");
  rig.ctx.store.FreeEvents();
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.g.LastMessage, "Undefined command - please use Help");
  NamesRig once("u");
  once.ctx.store.FreeEvents();
  EXPECT_FALSE(once.Run());
  EXPECT_EQ(once.g.LastMessage, "Nothing to view - no data");
}

// When the heap cannot hold the item menu, the command ends instead of
// answering "Port name" for ever.
TEST(UserNamesTest, MenuWithoutHeapEndsTheCommand) {
  // Port 00 is chosen; nothing else is asked.
  NamesRig rig("{Enter}");
  // The port menu still fits, the wider item menu does not.
  ASSERT_TRUE(rig.heap.Allocate(rig.heap.LargestFreeBlock() - 8000));
  EXPECT_EQ(UserNamesCommand(rig.ctx), Msg::NoMemory);
  EXPECT_TRUE(rig.keyboard.Exhausted());
}

}  // namespace
}  // namespace tamrix
