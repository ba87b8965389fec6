#include "files/hs/hso_time_column.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "files/hs/hs_format.h"

namespace tamrix {
namespace {

// The places of the column that StripHsoTime keeps: all but the separators
// at 3 and 7 and the point and tenths at 11 and 12.
constexpr std::array<std::size_t, 8> DigitPlaces = {0, 1, 3, 4, 5, 7, 8, 9};

}  // namespace

DecimalResult HsoColumnTime(std::string_view column) {
  if (column.size() == HsoTimeColumn) {
    std::uint32_t value = 0;
    bool digits = true;
    for (const std::size_t place : DigitPlaces) {
      const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(column[place])) -
                         static_cast<std::uint32_t>('0');
      digits = digits && digit <= 9;
      value = value * 10 + digit;  // unsigned: a non-digit only spoils a value not used
    }
    // Eight digits always fit; anything else (blanks, signs, "$") takes
    // the literal way.
    if (digits) return {static_cast<std::int32_t>(value), 0};
  }
  std::string kept(column);
  StripHsoTime(kept);
  return DecimalToNumber(kept);
}

namespace {

// The column made of `indent` blanks and the first `fromLine` characters of
// the line.
DecimalResult PaddedColumnTime(std::string_view line, std::size_t indent, std::size_t fromLine) {
  std::array<char, HsoTimeColumn> column;
  std::memset(column.data(), ' ', indent);
  std::memcpy(column.data() + indent, line.data(), fromLine);
  return HsoColumnTime(std::string_view(column.data(), indent + fromLine));
}

}  // namespace

DecimalResult ReadHsoTime(std::string_view line, std::size_t indent, std::string_view& rest) {
  // The column as the normalised line holds it comes first, so that an
  // indented zero-filled column keeps reading as it always did; only a
  // column that does not read that way is tried with its blanks put back.
  const std::size_t whole = std::min(HsoTimeColumn, line.size());
  const DecimalResult plain = HsoColumnTime(line.substr(0, whole));
  indent = std::min(indent, HsoTimeColumn);
  if (plain.errorPosition == 0 || indent == 0) {
    rest = line.substr(whole);
    return plain;
  }
  const std::size_t fromLine = std::min(HsoTimeColumn - indent, line.size());
  const DecimalResult padded = PaddedColumnTime(line, indent, fromLine);
  if (padded.errorPosition != 0) {
    rest = line.substr(whole);
    return plain;
  }
  rest = line.substr(fromLine);
  return padded;
}

}  // namespace tamrix
