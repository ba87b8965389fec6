#include "files/hs/raw_line_shapes.h"

#include <bit>
#include <cstring>

#include "core/conversions.h"
#include "core/global_state.h"
#include "files/hs/hs_format.h"
#include "files/hs/hso_time_column.h"
#include "files/hs/normalised_line.h"

namespace tamrix {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the column is read as a word with its first character in the low byte");

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// A port number the record can hold: the number that marks an interrupt is
// left to the normalised way, which names the port by its text.
[[gnu::always_inline]] inline bool IsRecordPort(unsigned number, std::uint8_t maxPortNumber) {
  return number <= maxPortNumber && number != AppendedEvent::MarkOnly;
}

// A character the normaliser copies as it is.
bool IsKept(char c) { return c != '\t' && c != ';' && (c < 'a' || c > 'z'); }

// Walks the raw line and keeps the length the normalised line has reached
// at the same place: the raw position plus what the tabs added.
class RawCursor {
 public:
  explicit RawCursor(std::string_view raw) : text_(raw.data()), size_(raw.size()) {}

  bool AtEnd() const { return at_ == size_; }
  // At the end, or before a blank or tab: a field ends here.
  bool AtFieldEnd() const { return at_ == size_ || IsSeparator(text_[at_]); }
  char Peek() const { return text_[at_]; }
  char Take() { return text_[at_++]; }
  const char* Here() const { return text_ + at_; }
  std::size_t Left() const { return size_ - at_; }
  std::size_t Column() const { return at_ + added_; }
  // Over characters that the normaliser copies one for one.
  void Advance(std::size_t count) { at_ += count; }
  // The normaliser makes more characters of what was just passed.
  void AddColumns(std::size_t count) { added_ += count; }

  // Blanks and tabs; a tab pads the normalised line to the next length of
  // 7, 15, 23, ... and always adds at least one blank.
  void SkipSeparators() {
    while (at_ < size_) {
      const char c = text_[at_];
      if (c == ' ') {
        ++at_;
      } else if (c == '\t') {
        const std::size_t column = Column();
        added_ += column % 8 == 7 ? 0 : (column | 7) - column - 1;
        ++at_;
      } else {
        return;
      }
    }
  }

 private:
  const char* text_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t added_ = 0;
};

// The eight digits at the places 1-2, 4-6 and 8-10 of the column, as
// StripHsoTime and DecimalToNumber read them when they all are digits.
[[gnu::always_inline]] inline bool ReadColumnDigits(const char* column, std::uint32_t& value) {
  std::uint64_t head;
  std::uint32_t tail;
  std::memcpy(&head, column, sizeof head);
  std::memcpy(&tail, column + 8, sizeof tail);
  // The digit places side by side, first digit in the low byte.
  std::uint64_t digits = (head & 0x000000000000FFFFull) | ((head >> 8) & 0x000000FFFFFF0000ull) |
                         ((head >> 16) & 0x0000FF0000000000ull) |
                         (static_cast<std::uint64_t>(tail & 0xFFFF) << 48);
  constexpr std::uint64_t Zeros = 0x3030303030303030ull;
  constexpr std::uint64_t HighNibbles = 0xF0F0F0F0F0F0F0F0ull;
  // "0" to "9" are 0x30 to 0x39: the high half is 3, and adding 6 keeps it.
  if ((digits & HighNibbles) != Zeros) return false;
  if (((digits + 0x0606060606060606ull) & HighNibbles) != Zeros) return false;
  digits -= Zeros;
  // Pairs, then fours, then all eight, each step the left part times a
  // power of ten.
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFull;
  digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFull;
  value = static_cast<std::uint32_t>(digits);
  return true;
}

// The first 12 characters hold no tab, ";" or small letter, so the
// normalised line begins with the same column.
bool ReadHsoColumn(RawCursor& cursor, std::int32_t& time) {
  if (cursor.Left() <= HsoTimeColumn) return false;
  const char* column = cursor.Here();
  std::uint32_t value = 0;
  if (ReadColumnDigits(column, value) && IsKept(column[2]) && IsKept(column[6]) &&
      IsKept(column[10]) && IsKept(column[11])) {
    time = static_cast<std::int32_t>(value);
  } else {
    for (std::size_t i = 0; i < HsoTimeColumn; ++i) {
      if (!IsKept(column[i])) return false;
    }
    const DecimalResult result = HsoColumnTime(std::string_view(column, HsoTimeColumn));
    if (result.errorPosition != 0) return false;
    time = result.value;
  }
  cursor.Advance(HsoTimeColumn);
  return true;
}

// Plain decimal digits up to a blank or tab; eight of them hold every time
// that can be valid.
bool ReadHsiTime(RawCursor& cursor, std::int32_t& time) {
  std::int32_t value = 0;
  std::size_t count = 0;
  while (!cursor.AtEnd() && cursor.Peek() >= '0' && cursor.Peek() <= '9') {
    if (++count > 8) return false;
    value = value * 10 + (cursor.Take() - '0');
  }
  if (count == 0 || cursor.AtEnd() || !IsSeparator(cursor.Peek())) return false;
  time = value;
  return true;
}

bool IsInterruptKeyword(const char* text) {
  for (std::size_t i = 0; i < InterruptKeyword.size(); ++i) {
    if (UpperCase(text[i]) != InterruptKeyword[i]) return false;
  }
  return true;
}

// "P" or "p", one to four hexadecimal digits of a port number not above
// maxPortNumber, and optionally "." and a pin digit 0 to 7, in at most six
// characters up to a blank or tab.
bool ReadPortField(RawCursor& cursor, std::uint8_t maxPortNumber, AppendedEvent& line) {
  const std::size_t start = cursor.Column();
  if (UpperCase(cursor.Take()) != 'P') return false;
  unsigned number = 0;
  std::size_t digits = 0;
  for (int digit; !cursor.AtEnd() && (digit = HexDigitValue(cursor.Peek())) >= 0;
       cursor.Advance(1)) {
    number = number * 16 + static_cast<unsigned>(digit);
    ++digits;
  }
  if (digits == 0 || digits > UserPortTextLength || !IsRecordPort(number, maxPortNumber)) {
    return false;
  }
  line.bit = AppendedEvent::WholePort;
  if (!cursor.AtEnd() && cursor.Peek() == '.') {
    cursor.Advance(1);
    if (cursor.AtEnd() || cursor.Peek() < '0' || cursor.Peek() > '7') return false;
    line.bit = static_cast<std::uint8_t>(cursor.Take() - '0');
  }
  if (cursor.AtEnd() || !IsSeparator(cursor.Peek())) return false;
  if (cursor.Column() - start > PortFieldLength) return false;
  line.port = static_cast<std::uint8_t>(number);
  return true;
}

// "0" or "1" for a pin line, one or two hexadecimal digits for a port line,
// up to a blank, a tab or the end.
bool ReadValueField(RawCursor& cursor, AppendedEvent& line) {
  if (line.bit != AppendedEvent::WholePort) {
    const char c = cursor.Take();
    if (c != '0' && c != '1') return false;
    line.value = static_cast<std::uint8_t>(c - '0');
    return cursor.AtFieldEnd();
  }
  unsigned value = 0;
  for (std::size_t i = 0; i < 2 && !cursor.AtFieldEnd(); ++i) {
    const int digit = HexDigitValue(cursor.Take());
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  line.value = static_cast<std::uint8_t>(value);
  return cursor.AtFieldEnd();
}

// The rest of the line after the value: nothing, or a text without tabs
// and with a ";" at most as its first character. The normalised line then
// ends in the upper-cased text, after " ;" for that first ";".
bool ReadRemark(RawCursor& cursor, AppendedEvent& line, char* remark) {
  line.remark = 0;
  line.remarkLength = 0;
  if (cursor.AtEnd()) return true;
  if (cursor.Peek() == ';') {
    cursor.Advance(1);
    cursor.AddColumns(1);
  }
  const char* text = cursor.Here();
  std::size_t size = cursor.Left();
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\t' || text[i] == ';') return false;
  }
  cursor.Advance(size);
  // Trailing blanks go with the line's.
  while (size > 0 && text[size - 1] == ' ') --size;
  const std::size_t length = size < RemarkLength ? size : RemarkLength;
  for (std::size_t i = 0; i < length; ++i) remark[i] = UpperCase(text[i]);
  line.remarkLength = static_cast<std::uint8_t>(length);
  return true;
}

}  // namespace

bool ReadPlainHsoLine(std::string_view raw, std::int32_t previousTime, std::uint8_t maxPortNumber,
                      AppendedEvent& line) {
  // The column, a tab, "P" and two digits, a tab and one or two digits:
  // the shortest and the longest such line.
  const std::size_t size = raw.size();
  if (size < HsoTimeColumn + 6 || size > HsoTimeColumn + 9) return false;
  const char* text = raw.data();
  std::uint32_t time = 0;
  if (text[HsoTimeColumn] != '\t' || !ReadColumnDigits(text, time) || !IsKept(text[2]) ||
      !IsKept(text[6]) || !IsKept(text[10]) || !IsKept(text[11])) {
    return false;
  }
  if (static_cast<std::int32_t>(time) > MaxFileTime ||
      static_cast<std::int32_t>(time) < previousTime) {
    return false;
  }
  const char* port = text + HsoTimeColumn + 1;
  const int high = HexDigitValue(port[1]);
  const int low = HexDigitValue(port[2]);
  if ((port[0] != 'P' && port[0] != 'p') || high < 0 || low < 0) return false;
  const int number = high * 16 + low;
  if (!IsRecordPort(static_cast<unsigned>(number), maxPortNumber)) return false;
  const char* value = port + 3;
  const char* end = text + size;
  if (*value == '.') {
    if (value + 4 != end || value[1] < '0' || value[1] > '7' || value[2] != '\t' ||
        (value[3] != '0' && value[3] != '1')) {
      return false;
    }
    line.bit = static_cast<std::uint8_t>(value[1] - '0');
    line.value = static_cast<std::uint8_t>(value[3] - '0');
  } else {
    if (*value != '\t' || end - value < 2 || end - value > 3) return false;
    unsigned byte = 0;
    for (const char* digit = value + 1; digit != end; ++digit) {
      const int d = HexDigitValue(*digit);
      if (d < 0) return false;
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    line.bit = AppendedEvent::WholePort;
    line.value = static_cast<std::uint8_t>(byte);
  }
  line.time = static_cast<std::int32_t>(time);
  line.remark = 0;
  line.remarkLength = 0;
  line.port = static_cast<std::uint8_t>(number);
  return true;
}

bool ReadFastLine(std::string_view raw, bool hso, std::int32_t previousTime,
                  std::uint8_t maxPortNumber, AppendedEvent& line, char* remark) {
  if (hso && ReadPlainHsoLine(raw, previousTime, maxPortNumber, line)) return true;
  return ReadFastLineAnyShape(raw, hso, previousTime, maxPortNumber, line, remark);
}

bool ReadFastLineAnyShape(std::string_view raw, bool hso, std::int32_t previousTime,
                          std::uint8_t maxPortNumber, AppendedEvent& line, char* remark) {
  if (raw.empty() || raw.size() > NormalisedLine::MaxLength || IsSeparator(raw[0])) return false;
  RawCursor cursor(raw);
  std::int32_t time = 0;
  if (!(hso ? ReadHsoColumn(cursor, time) : ReadHsiTime(cursor, time))) return false;
  if (time > MaxFileTime || time < previousTime) return false;
  line.time = time;
  cursor.SkipSeparators();
  if (cursor.AtEnd()) return false;

  if (hso && cursor.Left() >= InterruptKeyword.size() && IsInterruptKeyword(cursor.Here())) {
    // Whatever follows the keyword is ignored, but the keyword itself must
    // survive the cut of the normalised line.
    cursor.Advance(InterruptKeyword.size());
    line.remark = 0;
    line.remarkLength = 0;
    line.port = AppendedEvent::MarkOnly;
    line.value = 0;
    line.bit = AppendedEvent::WholePort;
    return cursor.Column() <= NormalisedLine::MaxLength;
  }

  if (!ReadPortField(cursor, maxPortNumber, line)) return false;
  cursor.SkipSeparators();
  if (cursor.AtEnd() || !ReadValueField(cursor, line)) return false;
  cursor.SkipSeparators();
  if (!ReadRemark(cursor, line, remark)) return false;
  // Nothing of the normalised line may be cut off.
  return cursor.Column() <= NormalisedLine::MaxLength;
}

}  // namespace tamrix
