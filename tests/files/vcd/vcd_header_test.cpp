// Paths of signals in the scope tree: found by name and shown to the user.
#include "files/vcd/vcd_header.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

// top.dut.data [7:0], top.row3 and the top-level clk; an empty scope name
// under dut holds x.
VcdHeader Scopes() {
  VcdHeader header;
  // Each scope names its parent by index, -1 for none, so dut hangs under top and the empty name
  // under dut. In the signals below, the second last number is the scope's index in the same way.
  header.scopes = {{"top", -1}, {"dut", 0}, {"", 1}};
  header.signals.push_back({"data", "[7:0]", "wire", VcdVarKind::Bits, 8, 1, 0});
  header.signals.push_back({"row3", "", "reg", VcdVarKind::Bits, 1, 0, 1});
  header.signals.push_back({"clk", "", "wire", VcdVarKind::Bits, 1, -1, 2});
  header.signals.push_back({"x", "", "real", VcdVarKind::Real, 64, 2, 3});
  return header;
}

TEST(VcdHeaderPath, ANameIsThePathOfScopesAndReferenceExactly) {
  const VcdHeader header = Scopes();
  // The whole path must match, without the bit range. An empty scope name still brings its dot, so
  // x is top.dut..x, while a signal outside any scope has no leading dot.
  const struct {
    std::size_t signal;
    std::string name;
    bool is;
  } cases[] = {
      {0, "top.dut.data", true},   {0, "dut.data", false},
      {0, "xtop.dut.data", false}, {0, "top.dut.data[7:0]", false},
      {0, "top.dutdata", false},   {0, "topdut.data", false},
      {0, "data", false},          {1, "top.row3", true},
      {1, ".top.row3", false},     {2, "clk", true},
      {2, ".clk", false},          {2, "", false},
      {3, "top.dut..x", true},     {3, "top.dut.x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VcdPathIs(header, header.signals[c.signal], c.name), c.is) << c.name;
  }
}

TEST(VcdHeaderPath, ADescriptionShowsTheEndOfALongPathEscaped) {
  VcdHeader header;
  // A single chain: the parent of s5 is s4, and s0 has none. The scope with the escape character
  // then gets index 1000, under s999.
  for (int i = 0; i < 1000; ++i) header.scopes.push_back({"s" + std::to_string(i), i - 1});
  header.scopes.push_back({"\x1B[2J", 999});
  header.signals.push_back({"w", "[0]", "wire\x07", VcdVarKind::Bits, 1, 1000, 0});
  header.signals.push_back({std::string(300, 'n'), "", "wire", VcdVarKind::Bits, 2, -1, 1});
  header.signals.push_back({"v", "", "string", VcdVarKind::String, 0, 1, 2});
  // The cut falls between names. From s978 on, the escaped path has 22 * 5 + 7 + 2 = 119
  // characters; s977 and its dot would make 124, more than the 120 that the next check shows.
  EXPECT_EQ(DescribeSignal(header, header.signals[0]),
            "...s978.s979.s980.s981.s982.s983.s984.s985.s986.s987.s988.s989.s990.s991.s992.s993."
            "s994.s995.s996.s997."
            "s998.s999.\\x1B[2J.w [0] (wire\\x07, 1 bit)");
  // A single name that is too long is itself cut, to its last 120 characters.
  EXPECT_EQ(DescribeSignal(header, header.signals[1]),
            "..." + std::string(120, 'n') + " (wire, 2 bits)");
  // A short path is shown whole, and a string signal gets no bit count.
  EXPECT_EQ(DescribeSignal(header, header.signals[2]), "s0.s1.v (string)");
}

}  // namespace
}  // namespace tamrix
