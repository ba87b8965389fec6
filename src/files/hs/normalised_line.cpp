#include "files/hs/normalised_line.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tamrix {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the word scan takes the first byte from the low end");

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Highs = 0x8080808080808080ull;
constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7Full;
constexpr std::size_t WordBytes = 8;

// The high bit of exactly those bytes of w that are zero.
std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & Lows) + Lows) | w | Lows); }

std::uint64_t BytesEqualTo(std::uint64_t w, unsigned char c) { return ZeroBytes(w ^ (Ones * c)); }

// a to z of every byte to A to Z; all other bytes, those above 127 too,
// stay as they are.
std::uint64_t UpperCaseWord(std::uint64_t w) {
  const std::uint64_t low7 = w & Lows;
  const std::uint64_t fromA = low7 + Ones * (0x80 - 'a');
  const std::uint64_t pastZ = low7 + Ones * (0x80 - 'z' - 1);
  const std::uint64_t lower = fromA & ~pastZ & ~w & Highs;
  return w - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

}  // namespace

void NormalisedLine::Assign(std::string_view raw) {
  std::size_t first = 0;
  while (first < raw.size() && (raw[first] == ' ' || raw[first] == '\t')) ++first;
  // Every character makes at least one of the result, so no more than
  // MaxLength of them can matter.
  const char* in = raw.data() + first;
  const std::size_t size = std::min(raw.size() - first, MaxLength);
  const char* end = in + size;

  // The eight characters from `at`; past the end of the text zeros.
  const auto wordAt = [&](const char* at) {
    std::uint64_t word = 0;
    const auto left = static_cast<std::size_t>(end - at);
    if (left >= WordBytes) {
      std::memcpy(&word, at, WordBytes);
    } else if (end - raw.data() >= static_cast<std::ptrdiff_t>(WordBytes)) {
      // The last eight characters of the line, shifted down to `at`.
      std::memcpy(&word, end - WordBytes, WordBytes);
      word >>= 8 * (WordBytes - left);
    } else {
      std::memcpy(&word, at, left);
    }
    return word;
  };

  char* out = text_.data();
  std::size_t i = 0;
  std::size_t length = 0;
  while (i < size && length < MaxLength) {
    // Eight characters at a time up to the next tab or semicolon; the word
    // is stored whole and only its plain characters are counted.
    const std::uint64_t word = wordAt(in + i);
    const std::uint64_t special = BytesEqualTo(word, '\t') | BytesEqualTo(word, ';');
    const std::size_t plain =
        special == 0 ? WordBytes : static_cast<std::size_t>(std::countr_zero(special)) / 8;
    const std::uint64_t upper = UpperCaseWord(word);
    std::memcpy(out + length, &upper, WordBytes);
    if (plain >= size - i) {
      length += size - i;
      break;
    }
    length += plain;
    i += plain;
    if (plain == WordBytes) continue;
    if (length >= MaxLength) break;
    if (in[i++] == '\t') {
      // Up to the next length of 7, 15, 23, ...; at least one blank.
      // Eight blanks are stored, as many are counted.
      const std::uint64_t blanks = Ones * ' ';
      std::memcpy(out + length, &blanks, WordBytes);
      length = length % 8 == 7 ? length + 1 : (length | 7);
    } else {
      // A remark introducer is always preceded by a blank.
      out[length++] = ' ';
      out[length++] = ';';
    }
  }
  length = std::min(length, MaxLength);
  while (length > 0 && out[length - 1] == ' ') --length;
  length_ = length;
}

std::size_t IndentBlanks(std::string_view raw) {
  std::size_t blanks = 0;
  while (blanks < raw.size() && raw[blanks] == ' ') ++blanks;
  return blanks < raw.size() && raw[blanks] == '\t' ? 0 : blanks;
}

}  // namespace tamrix
