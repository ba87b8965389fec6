// The names in the VCD files this program writes: identifiers of letters,
// digits and "_" that every tool reads alike, each unique where tools look
// for it, and the exact port and pin names in a comment that this program
// reads back.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

// The names of one port as the store holds them.
struct VcdPortNames {
  std::string port;  // "01"
  std::string userName;
  std::array<std::string, 8> pinNames;
};

// What the variables of one port are called in the file.
struct VcdPortSignals {
  std::string scope;   // the user name, else P01; unique among the scopes
  std::string vector;  // P01
  // Unique in the scope; with one wire per pin, unique in the whole file.
  std::array<std::string, 8> pins;
};

// A name as an identifier: every character but letters, digits and "_"
// becomes "_", and one that would begin with a digit gets "_" in front.
std::string VcdIdentifierName(std::string_view name);

// The variable names of the ports, in their order. Pins are called by
// their names (bit0 .. bit7 when they have none); with `scalars` each pin
// wire is the port's scope name, "_" and the pin's name or digit
// (KEYPAD_ROW3, P01_3), so that tools which show only the last part of a
// name still tell every wire apart.
std::vector<VcdPortSignals> VcdSignalNames(const std::vector<VcdPortNames>& ports, bool scalars);

// The comment of the exact names, first words "Tamrix names", then
// P01=NAME and P01.3=NAME for every port and pin (empty names too), the
// names escaped as string values are.
void AppendVcdNamesComment(std::string& out, const std::vector<VcdPortNames>& ports);
// The names from the words of a comment (joined by blanks, without
// $comment and $end); false when the comment is not one of names.
bool ParseVcdNamesComment(std::string_view text, std::vector<VcdPortNames>& ports);

}  // namespace tamrix
