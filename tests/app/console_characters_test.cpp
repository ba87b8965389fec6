/*
 * Checks the mapping from typed Unicode characters to code page 437 bytes, first on chosen samples
 * and then by counting hits over a whole range of code points.
 */
#include <gtest/gtest.h>

#include "platform/sdl_console.h"

namespace tamrix {
namespace {

// The value -1 means no byte: it is expected for control characters, for characters outside the
// code page, and for the smiley, whose place there is below 32.
TEST(ConsoleCharactersTest, TypedCharactersBecomeCodePage437Bytes) {
  const std::pair<std::uint32_t, int> cases[] = {
      {U' ', 32},  {U'+', 43},  {U'*', 42},  {U'-', 45},  {U'~', 126},   {U'A', 65},
      {U'Ç', 128}, {U'ä', 132}, {U'Ö', 153}, {U'ß', 225}, {U'µ', 230},   {U'°', 248},
      {U'█', 219}, {U'░', 176}, {U'²', 253}, {U'■', 254}, {0x00A0, 255}, {U'€', -1},
      {U'\t', -1}, {0x1B, -1},  {0x7F, -1},  {U'☺', -1},  {0x1F600, -1},
  };
  for (const auto& [codePoint, byte] : cases) {
    EXPECT_EQ(Cp437FromUnicode(codePoint), byte) << std::hex << codePoint;
  }
}

TEST(ConsoleCharactersTest, EveryUpperByteHasOneCharacter) {
  // Walking the whole Unicode planes the table uses, each byte 128..255 is
  // reached exactly once.
  std::array<int, 256> hits{};
  for (std::uint32_t cp = 0; cp < 0x2600; ++cp) {
    const int byte = Cp437FromUnicode(cp);
    if (byte >= 0) ++hits[static_cast<std::size_t>(byte)];
  }
  for (int byte = 32; byte < 256; ++byte) {
    // Byte 127 is the delete control, which the first test expects to be refused.
    const int expected = byte == 127 ? 0 : 1;
    EXPECT_EQ(hits[static_cast<std::size_t>(byte)], expected) << byte;
  }
}

}  // namespace
}  // namespace tamrix
