// Comparing with a reference run: the difference search against a plain
// walk over every event, and the marks on the diagram and the printed image.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "core/screen_geometry.h"
#include "support/test_rig.h"
#include "view/compare_command.h"
#include "view/difference_search.h"
#include "view/print_strip.h"

namespace tamrix {
namespace {

using testing::Append;
using testing::TestRig;

// The value of a port after every event up to `time`, by reading all events.
std::uint8_t PlainValue(const Store& store, std::string_view port, std::int64_t time) {
  std::uint8_t value = 255;
  for (EventPos pos = 0; pos < store.EventCount(); ++pos) {
    if (store.EventTime(pos) <= time && store.EventPort(pos) == port) {
      value = store.EventValue(pos);
    }
  }
  return value;
}

std::optional<std::int32_t> PlainDifference(const Store& a, const Store& b, ComparedPorts ports,
                                            std::int64_t from, bool forward) {
  std::set<std::int32_t> times;
  for (const Store* store : {&a, &b}) {
    for (EventPos pos = 0; pos < store->EventCount(); ++pos) {
      const std::string_view port = store->EventPort(pos);
      if (port == ports.first || (!ports.second.empty() && port == ports.second)) {
        times.insert(store->EventTime(pos));
      }
    }
  }
  const auto differs = [&](std::int32_t t) {
    for (std::string_view port : {ports.first, ports.second}) {
      if (!port.empty() && PlainValue(a, port, t) != PlainValue(b, port, t)) return true;
    }
    return false;
  };
  if (forward) {
    for (std::int32_t t : times) {
      if (t > from && differs(t)) return t;
    }
  } else {
    for (auto it = times.rbegin(); it != times.rend(); ++it) {
      if (*it < from && differs(*it)) return *it;
    }
  }
  return std::nullopt;
}

// Two runs of a few ports that mostly agree, as a changed firmware's do.
void FillRuns(std::mt19937& random, Store& current, Store& reference) {
  const char* ports[] = {"00", "01", "02"};
  std::uniform_int_distribution<int> time(0, 400), value(0, 3), port(0, 2), kind(0, 3);
  for (const char* name : ports) {
    Append(current, name, 0, 0);
    if (name != std::string("02") || kind(random) != 0) Append(reference, name, 0, 0);
  }
  for (int i = 0; i < 60; ++i) {
    const char* name = ports[port(random)];
    const int t = time(random);
    const auto v = static_cast<std::uint8_t>(value(random));
    switch (kind(random)) {
      case 0:
        Append(current, name, t, v);
        break;
      case 1:
        Append(reference, name, t, v);
        break;
      default:
        Append(current, name, t, v);
        Append(reference, name, t + (kind(random) == 0 ? 1 : 0), v);
    }
  }
}

TEST(DifferenceSearch, AgreesWithAPlainWalkOverRandomRuns) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    TestRig current;
    TestRig reference;
    FillRuns(random, current.ctx.store, reference.ctx.store);
    const ComparedPorts choices[] = {{"00", "01"}, {"01", "02"}, {"02", ""}, {"00", "03"}};
    std::uniform_int_distribution<int> from(-1, 402);
    for (const ComparedPorts& ports : choices) {
      for (int k = 0; k < 6; ++k) {
        const int start = from(random);
        for (bool forward : {true, false}) {
          EXPECT_EQ(FindDifference(current.ctx.store, reference.ctx.store, ports, start, forward),
                    PlainDifference(current.ctx.store, reference.ctx.store, ports, start, forward))
              << "round " << round << " ports " << ports.first << "," << ports.second << " from "
              << start << (forward ? " forward" : " backward");
        }
      }
    }
  }
}

TEST(DifferenceSearch, EqualRunsHaveNone) {
  TestRig current;
  TestRig reference;
  for (Store* store : {&current.ctx.store, &reference.ctx.store}) {
    Append(*store, "01", 0, 0);
    Append(*store, "01", 10, 1);
    Append(*store, "02", 20, 7);
  }
  for (bool forward : {true, false}) {
    EXPECT_EQ(FindDifference(current.ctx.store, reference.ctx.store, {"01", "02"},
                             forward ? 0 : 100, forward),
              std::nullopt);
  }
}

// Port 01 high on bit 2 from 30 us in the current data, from 31 us in the
// reference: one step apart at 1 us.
struct MarkRig : TestRig {
  MarkRig() : TestRig("", {.startScreen = true}) {
    Append(ctx.store, "01", 0, 0);
    Append(ctx.store, "01", 30, 4);
    Append(ctx.store, "02", 0, 0);
    g.ClockIndex = 1;
    g.MaxTime = 100;
    ctx.reference = std::make_unique<ReferenceRun>(ctx.heap, ctx.g);
    Append(ctx.reference->store, "01", 0, 0);
    Append(ctx.reference->store, "01", 31, 4);
    Append(ctx.reference->store, "02", 0, 0);
    Show();
  }
  int Pixel(int step, int row) const {
    return ctx.screen.GetPixel(Geometry::StepX(step) + 1, Geometry::LowLevelY(row) - 3);
  }
};

TEST(DifferenceMarks, OnlyTheDifferingStepAndRowAreMarked) {
  MarkRig rig;
  const int mark = rig.Pixel(30, 2);
  EXPECT_NE(mark, rig.g.Colours.DiagramColour);
  for (int row = 0; row < 16; ++row) {
    for (int step : {29, 30, 31}) {
      const bool marked = rig.Pixel(step, row) == mark;
      EXPECT_EQ(marked, row == 2 && step == 30) << "row " << row << " step " << step;
    }
  }
  // Not a colour that any trace, grid line or mark is drawn in.
  for (const ColourScheme& scheme : {ColourSchemeColour, ColourSchemeMonochrome}) {
    for (int used : {scheme.DiagramColour, scheme.GridColour, scheme.AlertColour, scheme.MarkColour,
                     static_cast<int>(Colour::White)}) {
      EXPECT_NE(mark, used);
    }
  }
  // It prints as a dot.
  EXPECT_TRUE(PrintDotTable[static_cast<std::size_t>(mark)]);
}

TEST(DifferenceMarks, FollowTheDataAndGoWithTheReference) {
  MarkRig rig;
  const int mark = rig.Pixel(30, 2);
  // An edit of the sampled level at step 30 (as the edit mode makes it)
  // redrawn: the step agrees with the reference now.
  rig.ctx.diagram.LevelGrid[30][2] = 0;
  EraseTrace(rig.ctx, 2);
  DrawTrace(rig.ctx, 2);
  EXPECT_NE(rig.Pixel(30, 2), mark);
  rig.ctx.diagram.LevelGrid[40][3] = 1;
  EraseTrace(rig.ctx, 3);
  DrawTrace(rig.ctx, 3);
  EXPECT_EQ(rig.Pixel(40, 3), mark);

  // C while comparing ends the comparison: no marks, the heap back.
  const std::uint64_t before = rig.ctx.heap.LargestFreeBlock();
  EXPECT_EQ(CompareCommand(rig.ctx), Msg::Ok);
  EXPECT_EQ(rig.ctx.reference, nullptr);
  EXPECT_GT(rig.ctx.heap.LargestFreeBlock(), before);
  for (int step = 0; step < StepsPerPage; ++step) EXPECT_NE(rig.Pixel(step, 2), mark);
}

TEST(DifferenceKeys, StepToTheExactMicrosecondAndBack) {
  MarkRig rig;
  rig.g.CursorTime = 0;
  ASSERT_EQ(RefreshDiagram(rig.ctx, false), Msg::Ok);
  EXPECT_EQ(StepToDifference(rig.ctx, true), Msg::Ok);
  EXPECT_EQ(rig.g.CursorTime, 30);
  ASSERT_EQ(RefreshDiagram(rig.ctx, false), Msg::Ok);
  // At 31 both are 4 again: no difference later.
  EXPECT_EQ(StepToDifference(rig.ctx, true), Msg::NotFound);
  rig.g.CursorTime = 80;
  ASSERT_EQ(RefreshDiagram(rig.ctx, false), Msg::Ok);
  EXPECT_EQ(StepToDifference(rig.ctx, false), Msg::Ok);
  EXPECT_EQ(rig.g.CursorTime, 30);
  rig.ctx.reference.reset();
  EXPECT_EQ(StepToDifference(rig.ctx, false), Msg::Undefined);
}

}  // namespace
}  // namespace tamrix
