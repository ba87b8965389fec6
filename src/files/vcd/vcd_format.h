// Pieces of the VCD (value change dump) text shared by its reader and
// writer: identifier codes, string escapes, and what marks a file that this
// program wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrix {

// Identifier codes are made of the printable characters "!" to "~".
inline constexpr char VcdFirstCodeChar = '!';
inline constexpr char VcdLastCodeChar = '~';
inline constexpr int VcdCodeChars = VcdLastCodeChar - VcdFirstCodeChar + 1;

// The n-th identifier code (0 is "!"): "!" .. "~", then "!!", "!\"", ...
std::string VcdIdentifier(std::uint32_t n);

// A string value as one token: "\" and every byte outside "!".."~" as
// escapes ("\\", "\xHH"), so that blanks in a remark survive.
void AppendVcdString(std::string& out, std::string_view text);
// The text of a string value token: "\\", "\xHH", octal "\ooo" and the
// letter escapes of C ("\t", "\"", ...), as other tools write them;
// unknown escapes stand as they are.
std::string DecodeVcdString(std::string_view token);

// The $version text of the files this program writes begins with this;
// such files give back port and pin names, remarks and interrupt marks.
inline constexpr std::string_view VcdVersionMark = "Tamrix";
// In a port's scope: the string variable of the remarks, and the wire of
// the interrupt marks at the top.
inline constexpr std::string_view VcdRemarkName = "remark";
inline constexpr std::string_view VcdInterruptName = "INTERRUPT";
// Unnamed pins are written as bit0 .. bit7.
inline constexpr std::string_view VcdPinPrefix = "bit";

}  // namespace tamrix
