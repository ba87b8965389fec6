/*
 * Looks at the pixel rows of the glyphs that drawing depends on and stops at the first bad one, so
 * the reason names one character even when several are damaged.
 */
#include "app/font_check.h"

#include <algorithm>

namespace tamrix {
namespace {

bool Blank(const Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

}  // namespace

bool GlyphTableUsable(const std::array<Glyph, 256>& glyphs, std::string& reason) {
  if (!Blank(glyphs[' '])) {
    reason = "font table damaged: character 32 (space) is not blank";
    return false;
  }
  const Glyph& block = glyphs[219];
  if (!std::all_of(block.begin(), block.end(), [](std::uint8_t row) { return row == 0xFF; })) {
    reason = "font table damaged: character 219 is not a solid block";
    return false;
  }
  const std::string visible =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\x18\x19";
  for (char c : visible) {
    // The cast makes the index unsigned, so a character of 128 or more added to the list would not
    // index below zero.
    if (Blank(glyphs[static_cast<unsigned char>(c)])) {
      reason = "font table damaged: character " + std::to_string(static_cast<unsigned char>(c)) +
               " has no pixels";
      return false;
    }
  }
  return true;
}

}  // namespace tamrix
