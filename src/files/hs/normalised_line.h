// One line of an HSI/HSO file as the reader parses it: normalised into a
// fixed buffer, so that reading a line allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tamrix {

class NormalisedLine {
 public:
  static constexpr std::size_t MaxLength = 255;

  // The text NormaliseLine makes of `raw`.
  void Assign(std::string_view raw);
  std::string_view Text() const { return {text_.data(), length_}; }

 private:
  // Room past MaxLength: a whole word, a tab's blanks or a semicolon's two
  // characters may land beyond it before the text is cut.
  std::array<char, MaxLength + 16> text_{};
  std::size_t length_ = 0;
};

// The blanks a raw line is indented by: the leading blanks when nothing but
// blanks precedes its first other character, 0 when a tab is among them.
std::size_t IndentBlanks(std::string_view raw);

}  // namespace tamrix
