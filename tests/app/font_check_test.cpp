/*
 * Checks that the built-in table of character glyphs passes the program's usability check, and
 * that damage to one glyph gets the table refused with a reason that contains the character's
 * number.
 */
#include "app/font_check.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace {

TEST(FontCheckTest, BuiltInGlyphTableIsUsable) {
  std::string reason;
  EXPECT_TRUE(GlyphTableUsable(Cp437Glyphs(), reason)) << reason;
}

TEST(FontCheckTest, DamagedTablesAreRefusedWithAReason) {
  struct Damage {
    int character;
    std::uint8_t row;
  };
  // A space with pixels, a hollow block, an empty letter, digit and arrow.
  for (Damage damage :
       {Damage{' ', 0x18}, Damage{219, 0x7E}, Damage{'A', 0}, Damage{'7', 0}, Damage{25, 0}}) {
    auto glyphs = Cp437Glyphs();
    auto& glyph = glyphs[static_cast<std::size_t>(damage.character)];
    // Row value 0 empties the whole glyph; another value replaces row 3 alone, where 0x7E clears
    // the two outer pixels.
    if (damage.row == 0) {
      glyph.fill(0);
    } else {
      glyph[3] = damage.row;
    }
    std::string reason;
    EXPECT_FALSE(GlyphTableUsable(glyphs, reason)) << damage.character;
    EXPECT_NE(reason.find(std::to_string(damage.character)), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace tamrix
