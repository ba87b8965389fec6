// The DOS character device names the program may write to, and CON, the
// console, which no command may use as a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrix::host {

// The device a DOS name stands for ("PRN", "LPT1".."LPT3", "COM1".."COM4"),
// in upper case, or nothing. Only the last path component counts, and of it
// only the part before its first "." (so "prn.hsi" is PRN, "PRNX" a file),
// without one colon after it ("PRN:" is PRN as on DOS).
std::optional<std::string> DosDeviceName(std::string_view dosName);

// The name is the console ("CON", any case, with or without extension).
bool IsConsoleName(std::string_view dosName);

}  // namespace tamrix::host
