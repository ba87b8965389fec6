// The check of a firmware image in Intel HEX form before the simulator
// loads it, so that a wrong file gets a message that says what is wrong
// with it instead of an empty program memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrix {

struct IntelHexSummary {
  std::int64_t dataBytes = 0;     // bytes of program the records hold
  std::uint32_t highestByte = 0;  // the address of the last byte of program
};

// The program memory of the controller: 64 KB.
inline constexpr std::uint32_t ProgramMemoryBytes = 0x10000;

// Checks every record (":" count, address, type, data, checksum; the
// types 00 to 05), that the data lies in the program memory and that an
// end record comes; blank lines are allowed. False with `error` ("line 3:
// the checksum is 4F, the record needs 50", say) for the first fault.
bool CheckIntelHex(std::string_view text, IntelHexSummary& summary, std::string& error);

}  // namespace tamrix
