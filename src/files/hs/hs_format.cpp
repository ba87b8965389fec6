/*
 * Turns times into the text of HSI/HSO lines and picks the file kind out of a file name.
 * AppendHsoTime tries the fixed-place PutHsoColumn first and builds the column character by
 * character only for times that one refuses. Nothing here keeps state between calls.
 */
#include "files/hs/hs_format.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "files/hs/hs_format.h"

namespace tamrix {

void AppendDecimalTime(std::string& out, std::int32_t time) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, time);
  out.append(buffer, result.ptr);
}

bool PutHsoColumn(char* out, std::int32_t time) {
  if (time < 0 || time > 99'999'999) return false;
  // Eight digits in their places of "00,000 000.0", from the units to the
  // left.
  constexpr char Column[] = "00,000 000.0";
  std::copy_n(Column, HsoTimeColumn, out);
  // Lowest digit first, stepping over the separators at 2, 6 and 10: 1234567 gives "01,234 567.0".
  constexpr std::array<std::size_t, 8> places = {9, 8, 7, 5, 4, 3, 1, 0};
  auto value = static_cast<std::uint32_t>(time);
  for (const std::size_t place : places) {
    out[place] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return true;
}

void AppendHsoTime(std::string& out, std::int32_t time) {
  char column[HsoTimeColumn];
  if (PutHsoColumn(column, time)) {
    out.append(column, HsoTimeColumn);
    return;
  }
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, time);
  std::size_t length = static_cast<std::size_t>(result.ptr - digits);
  // Leading zeros up to eight digits; the separators count from the right so
  // that the column stays readable for any value.
  std::string_view text(digits, length);
  // Reached only by negative times and those of nine or more digits: 123456789 gives "123,456
  // 789.0", one character wider than HsoTimeColumn.
  std::size_t total = length < 8 ? 8 : length;
  for (std::size_t i = 0; i < total; ++i) {
    std::size_t fromRight = total - i;  // 8 for the first of eight digits
    if (fromRight == 6) out.push_back(',');
    if (fromRight == 3) out.push_back(' ');
    std::size_t pad = total - length;
    out.push_back(i < pad ? '0' : text[i - pad]);
  }
  out.append(".0");
}

std::string_view NamePart(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/:");
  // A name that ends in a separator gives an empty part.
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool FileKindOf(std::string_view name, FileKind& kind) {
  std::string_view part = NamePart(name);
  std::size_t dot = part.find('.');
  if (dot == std::string_view::npos) return false;
  // Counted from the first dot and compared in capitals: "A.HSIX" is Hsi, while "A.B.HSI" yields
  // "B.H" and is refused.
  std::string_view extension = part.substr(dot + 1, 3);
  if (extension == "HSI") {
    kind = FileKind::Hsi;
    return true;
  }
  if (extension == "HSO") {
    kind = FileKind::Hso;
    return true;
  }
  return false;
}

}  // namespace tamrix
