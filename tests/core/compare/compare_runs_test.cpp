// The comparison of two runs against a plain reference that looks at every
// microsecond, on random timelines; and the tolerance on the cases that
// tell a shifted change from a pulse.
#include "core/compare/compare_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tamrix {
namespace {

// The value of a timeline at a time: FF before its first change.
std::uint8_t ValueAt(const std::vector<PortChange>& changes, std::int32_t t) {
  std::uint8_t value = 0xFF;
  for (const PortChange& c : changes) {
    if (c.time > t) break;
    value = c.value;
  }
  return value;
}

// Every microsecond looked at: the runs of times at which the two differ.
std::vector<DiffStretch> EveryMicrosecond(const std::vector<PortChange>& a,
                                          const std::vector<PortChange>& b, std::int32_t end) {
  std::vector<DiffStretch> stretches;
  for (std::int32_t t = 0; t <= end; ++t) {
    const std::uint8_t va = ValueAt(a, t);
    const std::uint8_t vb = ValueAt(b, t);
    if (va == vb) continue;
    if (!stretches.empty() && stretches.back().end == t) {
      stretches.back().end = t + 1;
    } else {
      stretches.push_back({t, t + 1, "01", va, vb});
    }
  }
  return stretches;
}

std::vector<PortChange> RandomTimeline(std::mt19937& random, std::int32_t end) {
  std::vector<PortChange> changes;
  std::uint8_t value = 0xFF;
  for (std::int32_t t = 0; t <= end; t += 1 + static_cast<std::int32_t>(random() % 6)) {
    const auto next = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random() % 4);
    if (next == value) continue;
    changes.push_back({t, next});
    value = next;
  }
  return changes;
}

TEST(ComparePortTest, WithoutToleranceTheStretchesAreThoseOfEveryMicrosecond) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t end = 20 + static_cast<std::int32_t>(random() % 200);
    const std::vector<PortChange> a = RandomTimeline(random, end);
    // Often B is A with a few changes moved, dropped or added.
    std::vector<PortChange> b = random() % 2 ? a : RandomTimeline(random, end);
    CompareOptions options;
    options.endTime = end;
    ASSERT_EQ(ComparePort("01", a, b, options), EveryMicrosecond(a, b, end)) << "trial " << trial;
  }
}

TEST(ComparePortTest, ATolerancePardonsAShiftedChangeButNotAPulse) {
  struct Case {
    const char* what;
    std::vector<PortChange> a;
    std::vector<PortChange> b;
    std::int32_t tolerance;
    std::vector<DiffStretch> expected;
  };
  const std::vector<Case> cases = {
      {"the same change 1 us later", {{10, 1}}, {{11, 1}}, 1, {}},
      {"the same change 1 us earlier", {{11, 1}}, {{10, 1}}, 1, {}},
      {"2 us later, 1 allowed", {{10, 1}}, {{12, 1}}, 1, {{10, 12, "01", 1, 0xFF}}},
      {"no tolerance", {{10, 1}}, {{11, 1}}, 0, {{10, 11, "01", 1, 0xFF}}},
      {"a pulse of 1 us in A alone", {{10, 1}, {11, 0xFF}}, {}, 5, {{10, 11, "01", 1, 0xFF}}},
      {"a change B never makes", {{10, 1}}, {}, 5, {{10, 41, "01", 1, 0xFF}}},
      {"one pin shifted, another different",
       {{10, 0xFE}},
       {{11, 0xFE}, {20, 0xFC}},
       2,
       {{20, 41, "01", 0xFE, 0xFC}}},
  };
  for (const Case& c : cases) {
    CompareOptions options;
    options.endTime = 40;
    options.toleranceUs = c.tolerance;
    EXPECT_EQ(ComparePort("01", c.a, c.b, options), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tamrix
