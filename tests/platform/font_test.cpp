#include "platform/font.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

const Glyph& GlyphOf(int code) { return Cp437Glyphs()[static_cast<std::size_t>(code)]; }

bool Blank(const Glyph& g) {
  for (auto row : g) {
    if (row != 0) return false;
  }
  return true;
}

// The rows between the first and the last non-empty one.
std::vector<std::uint8_t> Shape(const Glyph& g) {
  std::size_t first = 0, last = 7;
  while (first < 8 && g[first] == 0) ++first;
  while (last > first && g[last] == 0) --last;
  if (first == 8) return {};
  return {g.begin() + static_cast<std::ptrdiff_t>(first),
          g.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

TEST(FontTest, SolidBlockFillsTheCell) {
  for (auto row : GlyphOf(219)) EXPECT_EQ(row, 0xFF);
}

TEST(FontTest, UpAndDownArrowsAreMirrorImages) {
  const Glyph& up = GlyphOf(24);
  const Glyph& down = GlyphOf(25);
  ASSERT_FALSE(Blank(up));
  ASSERT_FALSE(Blank(down));
  EXPECT_NE(up, down);
  auto upShape = Shape(up);
  auto downShape = Shape(down);
  std::reverse(downShape.begin(), downShape.end());
  EXPECT_EQ(upShape, downShape);
  // The up arrow is widest near its top.
  EXPECT_GT(std::popcount(upShape[1]), std::popcount(upShape.back()));
}

TEST(FontTest, BlankAndPresentCharacters) {
  EXPECT_TRUE(Blank(GlyphOf(0)));
  EXPECT_TRUE(Blank(GlyphOf(32)));
  EXPECT_TRUE(Blank(GlyphOf(158)));  // the peseta sign has no glyph in this font
  for (int code : {int{'A'}, int{'z'}, int{'0'}, int{'*'}, 1, 3, 127, 128, 176, 225}) {
    EXPECT_FALSE(Blank(GlyphOf(code))) << code;
  }
}

TEST(FontTest, PrintableAsciiGlyphsAreAllDifferent) {
  std::set<Glyph> seen;
  for (int code = 33; code < 127; ++code) EXPECT_TRUE(seen.insert(GlyphOf(code)).second) << code;
}

// Block and line characters have shapes that only the code page 437 order
// gives them.
TEST(FontTest, BlockAndLineCharactersSitAtTheirCodes) {
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(GlyphOf(220)[row], row < 4 ? 0x00 : 0xFF) << "lower half " << row;
    EXPECT_EQ(GlyphOf(223)[row], row < 4 ? 0xFF : 0x00) << "upper half " << row;
    EXPECT_EQ(GlyphOf(221)[row], 0xF0) << "left half " << row;
    EXPECT_EQ(GlyphOf(222)[row], 0x0F) << "right half " << row;
    EXPECT_EQ(GlyphOf(179)[row], GlyphOf(179)[0]) << "vertical line " << row;
    EXPECT_EQ(GlyphOf(186)[row], GlyphOf(186)[0]) << "double vertical line " << row;
  }
  EXPECT_NE(GlyphOf(179)[0], 0);
  int fullRows = 0;
  for (auto row : GlyphOf(196)) {
    EXPECT_TRUE(row == 0x00 || row == 0xFF);
    fullRows += row == 0xFF;
  }
  EXPECT_EQ(fullRows, 1);  // horizontal line
}

// The generator, driven as a process on small PSF fonts written here.
class FontGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator_ = TAMRIX_FONTGEN;
    ASSERT_TRUE(std::filesystem::exists(generator_)) << "no generator at " << generator_;
  }

  int Run(const std::string& input, const std::string& output) {
    const std::string command =
        "'" + generator_.string() + "' '" + input + "' '" + output + "' 2>'" + dir_ + "/err.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path generator_;
  testing::TempDir temp_;
  const std::string dir_ = temp_.path;
};

// A PSF2 font of two glyphs: glyph 0 shows U+2588 (full block, all rows
// 0x81 here) and glyph 1 shows 'A' and, as a sequence, something else.
std::string TinyPsf2() {
  std::string d = {'\x72', '\xB5', '\x4A', '\x86'};
  auto le32 = [&d](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le32(0);   // version
  le32(32);  // header size
  le32(1);   // flags: Unicode table
  le32(2);   // glyphs
  le32(8);   // bytes per glyph
  le32(8);   // height
  le32(8);   // width
  d += std::string(8, '\x81');
  d += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  d += "\xE2\x96\x88\xFF";  // U+2588
  d += "A\xFE"
       "B\xCC\x81"
       "\xFF";  // 'A', then the sequence B + combining accent
  return d;
}

TEST_F(FontGeneratorTest, MapsCodesThroughTheUnicodeTable) {
  const std::string font = dir_ + "/tiny.psf";
  const std::string out = dir_ + "/glyphs.cpp";
  testing::WriteFileBytes(font, TinyPsf2());  // gzread also reads an uncompressed file
  ASSERT_EQ(Run(font, out), 0) << testing::ReadFileBytes(dir_ + "/err.txt");
  const std::string source = testing::ReadFileBytes(out);
  EXPECT_NE(source.find("{{0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81}},  // 219"),
            std::string::npos);
  EXPECT_NE(source.find("{{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},  // 65"),
            std::string::npos);
  // 'B' appears only inside a sequence, so it is blank.
  EXPECT_NE(source.find("{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // 66"),
            std::string::npos);
  EXPECT_NE(source.find("Cp437Glyphs()"), std::string::npos);
}

TEST_F(FontGeneratorTest, FailsClearlyOnUnreadableFonts) {
  const std::string out = dir_ + "/glyphs.cpp";
  EXPECT_NE(Run(dir_ + "/missing.psf.gz", out), 0);
  EXPECT_NE(testing::ReadFileBytes(dir_ + "/err.txt").find("cannot open"), std::string::npos);

  const std::string notFont = dir_ + "/text.psf";
  testing::WriteFileBytes(notFont, "hello, this is no font");
  EXPECT_NE(Run(notFont, out), 0);
  EXPECT_NE(testing::ReadFileBytes(dir_ + "/err.txt").find("not a PSF font"), std::string::npos);

  std::string truncated = TinyPsf2();
  truncated.resize(40);
  const std::string cut = dir_ + "/cut.psf";
  testing::WriteFileBytes(cut, truncated);
  EXPECT_NE(Run(cut, out), 0);
  EXPECT_NE(testing::ReadFileBytes(dir_ + "/err.txt").find("truncated"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace tamrix
