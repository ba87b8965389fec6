// The example files load without a broken line: the HSO file in its two
// runs, the HSI file at once.
#include <gtest/gtest.h>

#include <string>

#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

const std::string Examples = std::string(TAMRIX_SOURCE_DIR) + "/examples/";

TEST(Examples, DemoHsoHoldsTwoRuns) {
  TestRig k;  // a broken line would ask for a key, and there is none
  auto first = k.ctx.files.OpenText(Examples + "DEMO.HSO");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, *first, FileKind::Hso, false), Msg::Ok);
  EXPECT_TRUE(k.ctx.g.ContinueAvailable);
  EXPECT_EQ(k.ctx.store.PortCount(), 3);
  EXPECT_EQ(k.ctx.store.EventCount(), 100);
  EXPECT_EQ(k.ctx.store.MarkCount(), 80);
  EXPECT_EQ(k.ctx.store.PortAt(0).UserName, "KEYPAD");
  std::int32_t firstEnd = k.ctx.g.MaxTime;

  auto second = k.ctx.files.OpenText(Examples + "DEMO.HSO");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, *second, FileKind::Hso, true), Msg::Ok);
  EXPECT_FALSE(k.ctx.g.ContinueAvailable);
  EXPECT_GT(k.ctx.g.MaxTime, firstEnd);
  EXPECT_EQ(k.ctx.store.MarkCount(), 79);
  EXPECT_EQ(k.ctx.store.PortAt(0).UserName, "KEYPAD");
}

TEST(Examples, DemoHsiLoadsWhole) {
  TestRig k;
  auto input = k.ctx.files.OpenText(Examples + "DEMO.HSI");
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, *input, FileKind::Hsi, false), Msg::Ok);
  EXPECT_FALSE(k.ctx.g.ContinueAvailable);
  EXPECT_EQ(k.ctx.g.MaxTime, 79400);
  EXPECT_EQ(PortsText(k.ctx.store), "01:KEYPAD.4=COL0.5=COL1 03:SERIAL");
}

}  // namespace
}  // namespace tamrix::testing
