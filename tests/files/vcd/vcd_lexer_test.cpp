// The VCD words as a plain split finds them, on texts whose words cross the
// reads and the lexer's buffer, some longer than the buffer.
#include "files/vcd/vcd_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files/vcd/vcd_test_support.h"

namespace tamrix::testing {
namespace {

struct Word {
  std::string text;
  std::int64_t line;
  bool operator==(const Word&) const = default;
};

std::vector<Word> PlainSplit(const std::string& text) {
  std::vector<Word> words;
  std::int64_t line = 1;
  std::string word;
  std::int64_t wordLine = 1;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    if (!space) {
      if (word.empty()) wordLine = line;
      word += c;
      continue;
    }
    if (!word.empty()) words.push_back({word, wordLine});
    word.clear();
    if (c == '\n') ++line;
  }
  if (!word.empty()) words.push_back({word, wordLine});
  return words;
}

std::vector<Word> Lexed(const std::string& text, std::size_t chunk) {
  MemoryBytes input(text, chunk);
  VcdLexer lexer(input);
  std::vector<Word> words;
  std::string_view word;
  while (lexer.Next(word) == VcdLex::Word) words.push_back({std::string(word), lexer.Line()});
  return words;
}

TEST(VcdLexerTest, FindsTheWordsOfAPlainSplit) {
  std::mt19937 random(1364);
  const char spaces[] = " \n\t\r\v\f";
  for (int round = 0; round < 12; ++round) {
    std::string text;
    const std::size_t size = round < 4 ? 5000 : 3 << 20;
    while (text.size() < size) {
      const auto kind = random() % 100;
      // Mostly short words, now and then one that fills the buffer.
      const std::size_t length =
          kind == 0 && round >= 8 ? (1u << 20) + random() % (1u << 20) : 1 + random() % 12;
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + random() % 94);
      const std::size_t blanks = 1 + random() % 3;
      for (std::size_t i = 0; i < blanks; ++i) text += spaces[random() % 6];
    }
    if (round % 2) text.resize(text.size() - 1);  // ends in a word or in white space
    const std::vector<Word> expected = PlainSplit(text);
    for (std::size_t chunk : {std::size_t{997}, std::size_t{1} << 16}) {
      const std::vector<Word> words = Lexed(text, chunk);
      ASSERT_EQ(words.size(), expected.size()) << round;
      EXPECT_TRUE(words == expected) << round;
    }
  }
}

TEST(VcdLexerTest, ReadErrorsAndOverlongWordsAreTold) {
  MemoryBytes failing("$var wire 8 ! P1 $end", 4, 10);
  VcdLexer lexer(failing);
  std::string_view word;
  for (const char* expected : {"$var", "wire", "8"}) {
    EXPECT_EQ(lexer.Next(word), VcdLex::Word);
    EXPECT_EQ(word, expected);
  }
  // The read after the first twelve bytes fails.
  EXPECT_EQ(lexer.Next(word), VcdLex::ReadError);

  MemoryBytes huge(std::string(VcdLexer::MaxWord + 10, 'x'), 1 << 20);
  VcdLexer longWords(huge);
  EXPECT_EQ(longWords.Next(word), VcdLex::TooLong);
}

}  // namespace
}  // namespace tamrix::testing
