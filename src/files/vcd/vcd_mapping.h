// Which signals of a VCD file become which ports and pins: the user's
// --map options, or else the signals named like ports and pins.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/vcd/vcd_header.h"

namespace tamrix {

inline constexpr int VcdPorts = 4;

// One --map: "P1=top.dut.p1" or "P1.3=top.row3".
struct VcdPortMap {
  int port = 0;
  int pin = -1;  // -1: the whole port
  std::string signal;
};

// False with `error` when the text is not of that form.
bool ParseVcdPortMap(std::string_view text, VcdPortMap& map, std::string& error);

struct VcdTarget {
  int port = -1;  // -1: the signal is not read
  int pin = -1;   // -1: the whole port
};

struct VcdMapping {
  std::vector<VcdTarget> targets;          // by signal
  std::array<int, VcdPorts> portSignal{};  // the signal read as the whole port, or -1
  std::array<bool, VcdPorts> used{};       // ports that get a signal
  std::vector<int> interrupts;             // 1-bit signals named INTERRUPT
};

// Resolves the --map options (or, without any, the names) against the
// file's signals. False with `error` (which lists the file's signals) when
// a --map names no signal or an unfit one, or no port is found.
bool ResolveVcdMapping(const VcdHeader& header, const std::vector<VcdPortMap>& maps,
                       VcdMapping& mapping, std::string& error);

}  // namespace tamrix
