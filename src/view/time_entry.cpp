#include "view/time_entry.h"

#include <cstddef>
#include <optional>

#include "files/hs/hs_format.h"
#include "files/hs/hso_time_column.h"

namespace tamrix {
namespace {

constexpr TimeEntry Invalid{TimeEntryKind::Invalid, 0};

// Enough digits for any time of a file in any unit, few enough that the
// sums below cannot overflow.
constexpr std::size_t MaxWholeDigits = 11;
constexpr std::size_t MaxFractionDigits = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "dd,ddd ddd.d", the column an HSO line starts with.
bool IsHsoColumn(std::string_view text) {
  return text.size() == HsoTimeColumn && text[2] == ',' && text[6] == ' ' && text[10] == '.';
}

// Microseconds in one unit; nothing for a text that is no unit.
std::optional<std::int64_t> UnitScale(std::string_view unit) {
  std::string_view units[] = {"", "us", "ms", "s"};
  const std::int64_t scales[] = {1, 1, 1000, 1000000};
  for (std::size_t k = 0; k < std::size(units); ++k) {
    if (unit.size() != units[k].size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < unit.size(); ++i) same = same && Lower(unit[i]) == units[k][i];
    if (same) return scales[k];
  }
  return std::nullopt;
}

// The whole part: digits, in groups of three after a blank or comma when
// grouped. Reads from `at` on and leaves it after the digits.
std::optional<std::int64_t> WholePart(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  std::size_t digits = 0;
  std::size_t group = 0;  // digits since the last separator
  bool grouped = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      value = value * 10 + (c - '0');
      ++group;
      if (++digits > MaxWholeDigits) return std::nullopt;
      continue;
    }
    // A separator counts only between digits and before a group of three.
    const bool separator = (c == ' ' || c == ',') && group > 0 && at + 3 < text.size() &&
                           IsDigit(text[at + 1]) && IsDigit(text[at + 2]) && IsDigit(text[at + 3]);
    if (!separator) break;
    if (grouped && group != 3) return std::nullopt;
    if (!grouped && group > 3) return std::nullopt;
    grouped = true;
    group = 0;
  }
  if (digits == 0 || (grouped && group != 3)) return std::nullopt;
  return value;
}

// A number with its unit, in microseconds; nothing when it is none or not
// a whole number of microseconds.
std::optional<std::int64_t> Amount(std::string_view text) {
  std::size_t at = 0;
  const std::optional<std::int64_t> whole = WholePart(text, at);
  if (!whole) return std::nullopt;
  std::int64_t fraction = 0;
  std::int64_t fractionScale = 1;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      if (++digits > MaxFractionDigits) return std::nullopt;
      fraction = fraction * 10 + (text[at] - '0');
      fractionScale *= 10;
    }
    if (digits == 0) return std::nullopt;
  }
  const std::optional<std::int64_t> scale = UnitScale(Trimmed(text.substr(at)));
  if (!scale) return std::nullopt;
  const std::int64_t fractionMicros = fraction * *scale;
  if (fractionMicros % fractionScale != 0) return std::nullopt;
  return *whole * *scale + fractionMicros / fractionScale;
}

}  // namespace

TimeEntry ReadTimeEntry(std::string_view text, std::int32_t cursorTime) {
  text = Trimmed(text);
  if (text.empty()) return {TimeEntryKind::Empty, 0};
  std::int64_t time = 0;
  if (IsHsoColumn(text)) {
    const DecimalResult read = HsoColumnTime(text);
    if (read.errorPosition != 0) return Invalid;
    time = read.value;
  } else {
    const bool relative = text.front() == '+' || text.front() == '-';
    const std::optional<std::int64_t> amount = Amount(relative ? text.substr(1) : text);
    if (!amount) return Invalid;
    time = !relative ? *amount : text.front() == '+' ? cursorTime + *amount : cursorTime - *amount;
  }
  if (time < 0 || time > MaxFileTime) return Invalid;
  return {TimeEntryKind::Time, static_cast<std::int32_t>(time)};
}

}  // namespace tamrix
