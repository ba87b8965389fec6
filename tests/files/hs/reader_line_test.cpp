// The reader's own line preparation against the conversions that define it:
// NormalisedLine must give exactly what NormaliseLine gives, and the HSO time
// column exactly what StripHsoTime and DecimalToNumber give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversions.h"
#include "files/hs/hex_fields.h"
#include "files/hs/hso_time_column.h"
#include "files/hs/normalised_line.h"

namespace tamrix {
namespace {

// The expected text: NormaliseLine works in place, so it gets a copy of its own.
std::string Literal(std::string text) {
  NormaliseLine(text);
  return text;
}

// Starts from a fresh NormalisedLine on each call, so a case here can't depend on the one before;
// reuse is left to the random test.
std::string Fast(std::string_view raw) {
  NormalisedLine line;
  line.Assign(raw);
  return std::string(line.Text());
}

// Only inputs are listed, since both sides are computed; a new edge case needs no expected text.
// One that holds a NUL must be built with a count, as the last is, because a plain literal would
// end at the first NUL.
std::vector<std::string> NormaliseCases() {
  return {
      "",
      "  p1\tff;go",
      " \t \t ",
      "1234567\tX",  // a tab at length 7 adds one blank
      "12345678\tX",
      "\t\tX\t",
      "abcdefghijklmnopqrstuvwxyz{}`@[]",
      "00,000 250.0\tP01\t3C\t;KEY SCAN",
      "00,001 000.0\tP01.7\t1",
      "a;b;;c;",
      "\xE1\xC1\x80\xFF lower \xE9x",  // above 127 nothing changes
      std::string(254, 'a') + ";b",    // the semicolon's pair crosses 255
      std::string(250, 'x') + "\tyz",
      std::string(300, 'q'),
      std::string(100, ' ') + std::string(200, 'r'),  // leading blanks do not count
      std::string(40, '\t') + "t" + std::string(30, '\t') + "u",
      std::string(254, 'b') + "      ",
      "x" + std::string(7, '\0') + "y",
  };
}

TEST(NormalisedLine, GivesWhatNormaliseLineGives) {
  for (const std::string& raw : NormaliseCases()) {
    EXPECT_EQ(Fast(raw), Literal(raw)) << "raw: " << raw;
  }
}

TEST(NormalisedLine, RandomLinesGiveWhatNormaliseLineGives) {
  // The seed is fixed and the numbers are reduced with % instead of a library distribution, so the
  // same lines come up on every run and a failure can be repeated.
  std::mt19937 random(8051);
  const std::string alphabet = "aZz09 \t;;\t  .,Pp\x18\xE9\x7F";
  NormalisedLine line;  // reused like the reader reuses it
  for (int n = 0; n < 20000; ++n) {
    // Lengths run from 0 to 299, on both sides of the cut at 255.
    std::string raw(random() % 300, ' ');
    for (char& c : raw) c = alphabet[random() % alphabet.size()];
    // A shorter line often follows a longer one, so anything Assign left over from the previous
    // line would show up as a difference.
    line.Assign(raw);
    ASSERT_EQ(std::string(line.Text()), Literal(raw)) << "raw: " << raw;
  }
}

TEST(IndentBlanks, CountsLeadingBlanksOnlyWithoutATab) {
  const struct {
    std::string_view raw;
    std::size_t blanks;
  } cases[] = {
      {"00,000 250.0", 0},
      {"       250.0 P1 00", 7},
      {"\t00,000 250.0", 0},
      {"  \t250.0", 0},
      {"   ", 3},
      {"", 0},
  };
  // A tab among the leading characters makes the count 0, even with blanks before it, while a line
  // of three blanks counts as 3.
  for (const auto& c : cases) EXPECT_EQ(IndentBlanks(c.raw), c.blanks) << c.raw;
}

// The reference result, in two steps that must stay in this order: StripHsoTime changes the copy
// in place, and DecimalToNumber reads what is left.
DecimalResult LiteralColumn(std::string_view column) {
  std::string text(column);
  StripHsoTime(text);
  return DecimalToNumber(text);
}

// The value is compared for broken columns too, so HsoColumnTime must match the reference in what
// it returns beside an error, and in the error's position.
void ExpectSameTime(std::string_view column) {
  const DecimalResult expected = LiteralColumn(column);
  const DecimalResult got = HsoColumnTime(column);
  EXPECT_EQ(got.value, expected.value) << "column: '" << column << "'";
  EXPECT_EQ(got.errorPosition, expected.errorPosition) << "column: '" << column << "'";
}

TEST(HsoColumnTime, GivesWhatStripAndDecimalGive) {
  const char* columns[] = {
      "00,000 250.0",
      "99,000 000.0",
      "99,999 999.9",
      "12,345 678.0",
      "00x000y100z9",
      "       250.0",
      "     1 000.0",
      "   345 678.0",
      " 0,000 250.0",
      "-0,000 250.0",
      "+1,000 000.0",
      "$0,0FF 000.0",
      "00,0X0 100.0",
      "00,000 25 .0",
      "00,000 250",
      "00,000",
      "0",
      "",
      "            ",
      "00,000 2\t0.0",
      "\xB0\xB0,000 000.0",
  };
  for (const char* column : columns) ExpectSameTime(column);
}

TEST(HsoColumnTime, RandomColumnsGiveWhatStripAndDecimalGive) {
  std::mt19937 random(51);
  const std::string alphabet = "0123456789 ,.-+$AFx";
  for (int n = 0; n < 50000; ++n) {
    // From empty up to the full twelve characters of the column, so cut-off columns are covered as
    // well.
    std::string column(random() % 13, '0');
    for (char& c : column) {
      // Mostly digits, so that the well-formed shape is met often.
      c = random() % 4 != 0 ? static_cast<char>('0' + random() % 10)
                            : alphabet[random() % alphabet.size()];
    }
    ExpectSameTime(column);
  }
}

// The column is twelve characters, counted with the indent. For "250.0  P01" with an indent of 7,
// the blanks and "250.0" fill it and the rest is "  P01". With an indent of 2, "00,000 250.0 P1"
// would lose its last two characters to that count, yet must still give 250 and the rest " P1".
TEST(ReadHsoTime, PutsTheIndentBackBeforeTakingTheColumn) {
  const struct {
    std::string_view line;  // normalised: without its leading blanks
    std::size_t indent;
    std::int32_t time;
    bool valid;
    std::string_view rest;
  } cases[] = {
      {"00,000 250.0  P01     3C", 0, 250, true, "  P01     3C"},
      {"250.0  P01", 7, 250, true, "  P01"},
      {"1 000.0 P1 00", 5, 1000, true, " P1 00"},
      {"345 678.0 P1", 3, 345678, true, " P1"},
      {"00,000 250.0 P1", 2, 250, true, " P1"},  // an indented zero-filled column
      {"00,0X0 250.0 P1", 2, 0, false, " P1"},   // broken either way
      {"250.0", 20, 0, false, ""},               // a column of blanks only
      {"250", 7, 25, true, ""},                  // what the short line itself reads as
  };
  for (const auto& c : cases) {
    std::string_view rest;
    const DecimalResult result = ReadHsoTime(c.line, c.indent, rest);
    EXPECT_EQ(result.errorPosition == 0, c.valid) << c.line;
    // The time of an invalid row is a filler and is not compared; the rest is checked in either
    // case.
    if (c.valid) {
      EXPECT_EQ(result.value, c.time) << c.line;
    }
    EXPECT_EQ(rest, c.rest) << c.line;
  }
}

// The list pairs length with size: "00003" and "10003" both have five digits, but only the second
// is too large for 16 bits.
TEST(ReadHex, AgreesWithHexToNumber) {
  const char* texts[] = {"",  "0",  "3",  "03", "0003", "00003", "ff", "Ff", "FFFF", "10003",
                         "G", "1G", "X1", "-1", " 1",   "1 ",    "$1", "fg", "\xC6"};
  for (const char* text : texts) {
    const WordResult expected = HexToNumber(text);
    std::uint16_t value = 0;
    EXPECT_EQ(ReadHex(text, value), expected.errorPosition == 0) << text;
    // After a failure the value is left unchecked, so callers can't count on what ReadHex puts
    // there.
    if (expected.errorPosition == 0) {
      EXPECT_EQ(value, expected.value) << text;
    }
  }
}

}  // namespace
}  // namespace tamrix
