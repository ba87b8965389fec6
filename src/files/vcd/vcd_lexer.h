// The words of a VCD file: runs of characters between white space, read
// from the file in large blocks, each with the number of its line.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace tamrix {

enum class VcdLex { Word, End, ReadError, TooLong };

class VcdLexer {
 public:
  explicit VcdLexer(ByteInput& input);

  // The next word; valid until the next call.
  VcdLex Next(std::string_view& word);
  // The line of the word last returned (1 is the first line).
  std::int64_t Line() const { return wordLine_; }

  // Words longer than this are refused (a file that is no VCD).
  static constexpr std::size_t MaxWord = std::size_t{16} << 20;

 private:
  // Keeps the bytes from `keep` on and reads more behind them; false at the
  // end of the file or on an error.
  bool Refill(std::size_t keep);

  ByteInput& input_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  std::int64_t line_ = 1;
  std::int64_t wordLine_ = 1;
};

}  // namespace tamrix
