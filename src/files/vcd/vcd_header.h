// The definitions of a VCD file (everything up to $enddefinitions): the
// time scale, the scopes and the variables with their identifier codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/vcd/vcd_lexer.h"
#include "files/vcd/vcd_names.h"

namespace tamrix {

enum class VcdVarKind { Bits, Real, String };

struct VcdScope {
  std::string name;
  int parent = -1;  // -1: at the top
};

// A signal's path (its scopes and reference joined by ".", without the
// range) is not kept: scopes nested thousands deep would make the paths
// of all signals grow with the square of the file. The scopes form a tree
// that VcdPathIs and DescribeSignal walk up.
struct VcdSignal {
  std::string reference;  // the name within its scope
  std::string range;      // "[7:0]", "[3]" or empty
  std::string type;       // wire, reg, integer, string, ...
  VcdVarKind kind = VcdVarKind::Bits;
  int width = 1;
  int scope = -1;  // index into the scopes, -1 at the top
  int code = 0;    // index of its identifier code (shared codes share it)
};

// Microseconds = time * numerator / denominator.
struct VcdTimescale {
  std::uint64_t numerator = 1;
  std::uint64_t denominator = 1000;  // 1 ns when the file gives none
};

struct VcdHeader {
  std::string version;
  VcdTimescale timescale;
  std::vector<VcdScope> scopes;
  std::vector<VcdSignal> signals;
  std::vector<std::string> codes;  // the identifier codes, by index
  // The signals of each code, by code index.
  std::vector<std::vector<int>> signalsOfCode;
  // The exact port and pin names from the comment that this program
  // writes; `hasNames` false: the file has none.
  bool hasNames = false;
  std::vector<VcdPortNames> names;
  // The file was written by this program.
  bool OwnLayout() const;
};

struct VcdError {
  std::int64_t line = 0;  // 0: not tied to a line
  std::string message;
};

// Reads the definitions; false with `error` when they are malformed or end
// before $enddefinitions.
bool ReadVcdHeader(VcdLexer& lexer, VcdHeader& header, VcdError& error);

// "1 ns", "10us", "100 ps": true with the scale in microseconds.
bool ParseVcdTimescale(std::string_view text, VcdTimescale& scale);

// Whether `name` is the path of the signal.
bool VcdPathIs(const VcdHeader& header, const VcdSignal& signal, std::string_view name);

// Bytes of a path that a message shows; a longer one shows its end.
inline constexpr std::size_t VcdPathShown = 120;

// A signal as it is listed for the user: "top.dut.p1 [7:0] (wire, 8 bits)",
// its bytes quoted as messages quote input.
std::string DescribeSignal(const VcdHeader& header, const VcdSignal& signal);

}  // namespace tamrix
