/*
 * Checks the text helpers against tables of input and expected output: line clean-up, number
 * parsing, and the grouping and stripping of digits. The three parsers share one convention: error
 * position 0 means success, and any other value is a 1-based position in the text. The functions
 * that edit a string in place get a copy of the input, so that a failure can still show the
 * original.
 */
#include "core/conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// Leading blanks go before tabs are expanded, so the tab in the first case counts from "p1" alone:
// at length 2 it gives five blanks, and FF starts at index 7.
TEST(NormaliseLine, PreparesFileLines) {
  const TextCase cases[] = {
      {"  p1\tff;go", "P1     FF ;GO"},
      {"abcdefg\tx", "ABCDEFG X"},          // tab at length 7: exactly one blank
      {"abcdefgh\tx", "ABCDEFGH       X"},  // tab at length 8: seven blanks
      {"\t \t  ", ""},                      // blanks and tabs only
      {"", ""},
      {"\t a", "A"},  // leading tabs go too
      {"x\t", "X"},   // trailing padding is dropped
      {"a;b;c", "A ;B ;C"},
      {";rem", " ;REM"},
      {"p0 ÿz\x18", "P0 ÿZ\x18"},  // only a to z change
      {"mixed Case 123 {}", "MIXED CASE 123 {}"},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    NormaliseLine(text);
    EXPECT_EQ(text, c.expected) << "input: " << c.input;
  }
}

TEST(NormaliseLine, CutsTo255Characters) {
  // Each text is built to meet the limit at a different point. After 250 letters the tab's five
  // blanks reach exactly 255, so the "c" no longer fits.
  std::string text(300, 'a');
  NormaliseLine(text);
  EXPECT_EQ(text, std::string(255, 'A'));

  // A tab that would pass the limit stops at it; trailing blanks then go.
  text = std::string(250, 'b') + "\tc";
  NormaliseLine(text);
  EXPECT_EQ(text, std::string(250, 'B'));

  // A semicolon at the limit loses the ";" but the blank is dropped as well.
  text = std::string(254, 'd') + ";";
  NormaliseLine(text);
  EXPECT_EQ(text, std::string(254, 'D'));
}

TEST(NormaliseLine, ReusesTheBufferOfTheLine) {
  std::string text;
  // More than the 255 characters a line may have, so the buffer need not grow; a changed address
  // would mean that the text had moved to another string.
  text.reserve(300);
  const char* buffer = text.data();
  for (const char* line : {"p0\t12", "  p1 ff ;x", "\t\t\t"}) {
    text = line;
    NormaliseLine(text);
    EXPECT_EQ(text.data(), buffer);
  }
}

struct WordCase {
  std::string text;
  std::uint16_t value;
  int errorPosition;
};

// The scan runs from the last character, so of two bad ones the right one is reported: "X1G" fails
// at 3, not at 1. The caller's 777 comes back on an error. Digits beyond the fourth carry no
// weight, which makes "10003" a 3.
TEST(HexToNumber, ReadsFromTheRight) {
  const WordCase cases[] = {
      {"ff", 255, 0}, {"FF", 255, 0},     {"0", 0, 0},     {"1G", 777, 2},     {"X1G", 777, 3},
      {"G1", 777, 1}, {"FFFF", 65535, 0}, {"10003", 3, 0}, {"F0000", 0, 0},    {"00A5", 165, 0},
      {"", 777, 1},   {" 1", 777, 1},     {"1 ", 777, 2},  {"ZZZZZ1", 777, 5}, {"abcd", 0xABCD, 0},
  };
  for (const auto& c : cases) {
    const WordResult r = HexToNumber(c.text, 777);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.errorPosition, c.errorPosition) << c.text;
  }
  EXPECT_EQ(static_cast<std::int16_t>(HexToNumber("FFFF").value), -1);
}

// Unlike the hex reader, this one takes an empty text as 0 without an error.
TEST(BinToNumber, ReadsFromTheRight) {
  const WordCase cases[] = {
      {"", 0, 0},
      {"101", 5, 0},
      {"10x1", 777, 3},
      {"x101", 777, 1},
      {"2", 777, 1},
      {"11111111", 255, 0},
      {"1111111111111111", 65535, 0},
      {"10000000000000001", 1, 0},  // the 17th digit weighs nothing
      {"110000000000000000", 0, 0},
      {"1 1", 777, 2},
  };
  for (const auto& c : cases) {
    const WordResult r = BinToNumber(c.text, 777);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.errorPosition, c.errorPosition) << c.text;
  }
}

struct DecimalCase {
  std::string text;
  std::int32_t value;
  int errorPosition;
};

// Reads from the left and returns 0 on an error. The position is that of the character that cannot
// be accepted, or one past the end when digits are missing. On overflow it is the digit that
// leaves the range: the tenth of "99999999999". Hex after "$" may fill all 32 bits, so "$FFFFFFFF"
// is -1.
TEST(DecimalToNumber, ReadsSignedWholeNumbers) {
  const DecimalCase cases[] = {
      {"-5", -5, 0},
      {"+17", 17, 0},
      {"   42", 42, 0},
      {"0", 0, 0},
      {"007", 7, 0},
      {"99000000", 99000000, 0},
      {"12X", 0, 3},
      {"", 0, 1},
      {" ", 0, 2},
      {"-", 0, 2},
      {"5 ", 0, 2},
      {"1.5", 0, 2},
      {"- 5", 0, 2},
      {"2147483647", 2147483647, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},
      {"-2147483649", 0, 11},
      {"99999999999", 0, 10},
      {"$ff", 255, 0},
      {"$1A", 26, 0},
      {"-$10", -16, 0},
      {"$", 0, 2},
      {"$G", 0, 2},
      {"$7FFFFFFF", 2147483647, 0},
      {"$FFFFFFFF", -1, 0},
      {"$100000000", 0, 10},
      {"\t5", 0, 1},
  };
  for (const auto& c : cases) {
    const DecimalResult r = DecimalToNumber(c.text);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.errorPosition, c.errorPosition) << c.text;
  }
}

TEST(ByteToHex, AlwaysTwoDigits) {
  EXPECT_EQ(ByteToHex(0), "00");
  EXPECT_EQ(ByteToHex(3), "03");
  EXPECT_EQ(ByteToHex(165), "A5");
  EXPECT_EQ(ByteToHex(255), "FF");
  for (int v = 0; v < 256; ++v) {
    const auto byte = static_cast<std::uint8_t>(v);
    EXPECT_EQ(HexToNumber(ByteToHex(byte)).value, v);
  }
}

TEST(FirstFieldLength, CountsUpToTheFirstBlank) {
  EXPECT_EQ(FirstFieldLength("P1 FF"), 2u);
  EXPECT_EQ(FirstFieldLength("12345"), 5u);
  EXPECT_EQ(FirstFieldLength(""), 0u);
  EXPECT_EQ(FirstFieldLength(" X"), 0u);
  EXPECT_EQ(FirstFieldLength("A\tB C"), 3u);  // only a blank ends the field
}

// Only the last two groups of the whole part are split off, so longer numbers keep four or more
// digits in front. The sign is not a digit: "-999" stays as it is.
TEST(GroupDigits, SeparatesThousandsAndMillions) {
  const TextCase cases[] = {
      {"250", "250"},
      {"999", "999"},
      {"1000", "1 000"},
      {"50000", "50 000"},
      {"5000000", "5,000 000"},
      {"99000000", "99,000 000"},
      {"-2000", "-2 000"},
      {"-999", "-999"},
      {"1234567890", "1234,567 890"},
      {"1000.5", "1 000.5"},
      {"12.3456", "12.3456"},
      {"2500000.25", "2,500 000.25"},
      {"", ""},
      {"-", "-"},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    GroupDigits(text);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

// Characters go by position, not by kind: the third, the seventh and those after the tenth. That
// is why "123" loses its 3.
TEST(StripHsoTime, LeavesTheEightDigits) {
  const TextCase cases[] = {
      {"99,000 000.0", "99000000"},
      {"00,012 345.0", "00012345"},
      {"00,000 000.5", "00000000"},
      {"12", "12"},
      {"123", "12"},
      {"12,345", "12345"},
      {"12,345 6", "123456"},
      {"12,345 678", "12345678"},
      {"12,345 678.", "12345678"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    StripHsoTime(text);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

TEST(UpperCase, OnlyLettersAToZ) {
  std::string text = "az AZ 09 {|} \x81\xe4";
  UpperCase(text);
  EXPECT_EQ(text, "AZ AZ 09 {|} \x81\xe4");
  // The backquote and the brace are the direct neighbours of a and z, so a range that is one too
  // wide fails here.
  EXPECT_EQ(UpperCase('`'), '`');
  EXPECT_EQ(UpperCase('{'), '{');
}

}  // namespace
}  // namespace tamrix
