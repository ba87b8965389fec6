// Text from a file or the command line as a message quotes it: nothing in
// it may drive the terminal the message goes to, and no input makes a
// message longer than a screen can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrix {

// Bytes of input a message quotes by default.
inline constexpr std::size_t QuotedInputLength = 40;
// What follows a quote that was cut.
inline constexpr std::string_view QuotedInputCut = "...";

// The first `length` bytes of `text`, each byte below 32, 127 and each
// above 126 written as \xHH (ESC as \x1B), then "..." when the text was
// longer.
std::string QuotedInput(std::string_view text, std::size_t length = QuotedInputLength);

}  // namespace tamrix
