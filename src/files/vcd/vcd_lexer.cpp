/*
 * Splits the input into words with a single buffer that Next scans and Refill tops up. A returned
 * word is a view into that buffer, which a later Refill may move or replace. End of input and read
 * errors are remembered, so no further read is tried after either.
 */
#include "files/vcd/vcd_lexer.h"

#include <cstring>

namespace tamrix {
namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;

// White space by table: the test runs for every byte of the file.
struct SpaceTable {
  constexpr SpaceTable() {
    for (unsigned char c : {' ', '\n', '\t', '\r', '\v', '\f'}) space[c] = true;
  }
  bool space[256] = {};
};
constexpr SpaceTable Spaces;

inline bool IsSpace(char c) { return Spaces.space[static_cast<unsigned char>(c)]; }

}  // namespace

VcdLexer::VcdLexer(ByteInput& input)
    : input_(input), buffer_(new char[BlockSize]), capacity_(BlockSize) {}

bool VcdLexer::Refill(std::size_t keep) {
  if (atEnd_ || failed_) return false;
  const std::size_t kept = len_ - keep;
  // Moves the unread bytes to the front; source and target may overlap.
  if (kept > 0 && keep > 0) std::memmove(buffer_.get(), buffer_.get() + keep, kept);
  if (kept == capacity_) {
    // One word fills the whole buffer: make room for more of it.
    const std::size_t grown = capacity_ * 2;
    std::unique_ptr<char[]> larger(new char[grown]);
    std::memcpy(larger.get(), buffer_.get(), kept);
    buffer_ = std::move(larger);
    capacity_ = grown;
  }
  // `keep` must not exceed pos_, or this would wrap around.
  pos_ -= keep;
  len_ = kept;
  const std::int64_t n = input_.Read(buffer_.get() + len_, capacity_ - len_);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  len_ += static_cast<std::size_t>(n);
  return true;
}

VcdLex VcdLexer::Next(std::string_view& word) {
  // White space first.
  for (;;) {
    const char* data = buffer_.get();
    std::size_t pos = pos_;
    std::int64_t line = line_;
    while (pos < len_ && IsSpace(data[pos])) {
      line += data[pos] == '\n';
      ++pos;
    }
    pos_ = pos;
    line_ = line;
    if (pos_ < len_) break;
    // Nothing is kept here, so pos_ and len_ both become 0.
    if (!Refill(len_)) return failed_ ? VcdLex::ReadError : VcdLex::End;
  }
  wordLine_ = line_;
  std::size_t end = pos_;
  for (;;) {
    const char* data = buffer_.get();
    while (end < len_ && !IsSpace(data[end])) ++end;
    if (end < len_ || atEnd_) break;
    // Checked before the buffer can grow, which limits it to 16 MiB.
    if (end - pos_ >= MaxWord) return VcdLex::TooLong;
    const std::size_t start = pos_;
    const bool more = Refill(start);
    // Needed even when nothing more was read, since Refill has already moved the word to the
    // front.
    end -= start;
    if (!more) {
      if (failed_) return VcdLex::ReadError;
      break;
    }
  }
  word = std::string_view(buffer_.get() + pos_, end - pos_);
  pos_ = end;
  return VcdLex::Word;
}

}  // namespace tamrix
