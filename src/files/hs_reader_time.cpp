#include "files/hs_reader_time.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "files/hs_format.h"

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

DecimalResult ReadHsoTime(std::string_view line, std::size_t indent, std::string_view& rest) {
  indent = std::min(indent, HsoTimeColumn);
  const std::size_t fromLine = std::min(HsoTimeColumn - indent, line.size());
  rest = line.substr(fromLine);
  if (indent == 0) return HsoColumnTime(line.substr(0, fromLine));
  std::array<char, HsoTimeColumn> column;
  std::memset(column.data(), ' ', indent);
  std::memcpy(column.data() + indent, line.data(), fromLine);
  return HsoColumnTime(std::string_view(column.data(), indent + fromLine));
}

}  // namespace tamrix
