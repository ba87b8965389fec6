#include "core/conversions.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tamrix {

namespace {

constexpr std::size_t MaxTextLength = 255;

int Position(std::size_t index) { return static_cast<int>(index) + 1; }

}  // namespace

void NormaliseLine(std::string& text) {
  const std::size_t size = text.size();
  const char* source = text.data();
  std::size_t i = 0;
  while (i < size && (source[i] == ' ' || source[i] == '\t')) ++i;

  // The result never needs more than 255 characters, so it is built on the
  // stack and copied back into the caller's buffer: no allocation per line.
  // A tab adds at most 7 characters and a semicolon 2, so the slack saves
  // bounds checks; what passes 255 is cut afterwards.
  std::array<char, MaxTextLength + 8> out;
  std::size_t length = 0;
  for (; i < size && length < MaxTextLength; ++i) {
    const char c = source[i];
    if (c == '\t') {
      // Up to the next length of 7, 15, 23, ...; at least one blank.
      if (length % 8 == 7) {
        out[length++] = ' ';
      } else {
        while (length % 8 != 7) out[length++] = ' ';
      }
    } else if (c == ';') {
      out[length++] = ' ';
      out[length++] = ';';
    } else {
      out[length++] = UpperCase(c);
    }
  }
  length = std::min(length, MaxTextLength);
  while (length > 0 && out[length - 1] == ' ') --length;
  text.assign(out.data(), length);
}

WordResult HexToNumber(std::string_view text, std::uint16_t value) {
  if (text.empty()) return {value, 1};
  std::uint16_t sum = 0;
  std::uint16_t weight = 1;
  for (std::size_t i = text.size(); i-- > 0;) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) return {value, Position(i)};
    sum = static_cast<std::uint16_t>(sum + digit * weight);
    weight = static_cast<std::uint16_t>(weight * 16);
  }
  return {sum, 0};
}

WordResult BinToNumber(std::string_view text, std::uint16_t value) {
  std::uint16_t sum = 0;
  std::uint16_t weight = 1;
  for (std::size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c != '0' && c != '1') return {value, Position(i)};
    if (c == '1') sum = static_cast<std::uint16_t>(sum + weight);
    weight = static_cast<std::uint16_t>(weight * 2);
  }
  return {sum, 0};
}

DecimalResult DecimalToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const auto fail = [&](std::size_t at) { return DecimalResult{0, Position(at)}; };

  std::int64_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i >= text.size()) return fail(i);
    // Hexadecimal takes the full 32 bits, so $FFFFFFFF reads as -1.
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return fail(i);
      magnitude = magnitude * 16 + digit;
      if (magnitude > 0xFFFFFFFFLL) return fail(i);
    }
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    return {static_cast<std::int32_t>(bits), 0};
  }

  if (i >= text.size()) return fail(i);
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail(i);
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return fail(i);
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

std::string ByteToHex(std::uint8_t value) {
  return {HexDigits[value >> 4], HexDigits[value & 0x0F]};
}

std::size_t FirstFieldLength(std::string_view text) {
  // Fields are a few characters long: a plain loop beats a library search.
  std::size_t length = 0;
  while (length < text.size() && text[length] != ' ') ++length;
  return length;
}

void GroupDigits(std::string& text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  const std::size_t point = text.find('.');
  // p: 1-based position of the end of the integer part.
  const std::size_t p = (point == std::string::npos ? text.size() : point) + 1;
  if (p > 4) text.insert(p - 4, 1, ' ');
  if (p > 7) text.insert(p - 7, 1, ',');
  if (negative) text.insert(0, 1, '-');
}

void StripHsoTime(std::string& text) {
  // Deletes at 1-based positions 3, then 6, then two from 9; positions past
  // the end delete nothing.
  const auto remove = [&](std::size_t position, std::size_t count) {
    if (position <= text.size()) text.erase(position - 1, count);
  };
  remove(3, 1);
  remove(6, 1);
  remove(9, 2);
}

}  // namespace tamrix
