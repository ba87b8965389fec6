// Input quoted in messages: nothing a terminal acts on, and a bounded length.
#include "core/quoted_input.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

TEST(QuotedInput, EscapesEveryByteATerminalActsOnAndCutsLongText) {
  const struct {
    std::string text;
    std::size_t length;
    std::string quoted;
  } cases[] = {
      {"P1.3 top_dut[7:0] ~!", 40, "P1.3 top_dut[7:0] ~!"},
      {"\x1B]0;HACKED\x07", 40, "\\x1B]0;HACKED\\x07"},
      {std::string("a\0b", 3), 40, "a\\x00b"},
      {"\t\r\n\x1F", 40, "\\x09\\x0D\\x0A\\x1F"},
      {"\x7F\x80\xC3\xA9\xFF", 40, "\\x7F\\x80\\xC3\\xA9\\xFF"},
      {" ~", 40, " ~"},  // 32 and 126 are shown as they are
      // The length counts bytes of the input, not of their escapes.
      {"\x1B\x1B\x1B", 3, "\\x1B\\x1B\\x1B"},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd..."},
      {"\x1B\x1B\x1B\x1B\x1B", 2, "\\x1B\\x1B..."},
      {"", 40, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedInput(c.text, c.length), c.quoted) << c.quoted;
  }
}

TEST(QuotedInput, AMegabyteIsCutToTheDefaultLength) {
  const std::string zeros(std::size_t{1} << 20, '0');
  EXPECT_EQ(QuotedInput(zeros), std::string(40, '0') + "...");
}

}  // namespace
}  // namespace tamrix
