// The time column of an HSO data line, read without building texts.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/conversions.h"

namespace tamrix {

// What StripHsoTime and then DecimalToNumber make of `column` (at most the
// 12 characters of the column).
DecimalResult HsoColumnTime(std::string_view column);

// The time of a normalised HSO data line whose raw form was indented by
// `indent` blanks: the first 12 characters of the line, or, when they do not
// read as a time, the column with those blanks put back, so that a
// blank-padded column keeps its right-aligned digits in place. `rest` is
// what follows the column that was read.
DecimalResult ReadHsoTime(std::string_view line, std::size_t indent, std::string_view& rest);

}  // namespace tamrix
