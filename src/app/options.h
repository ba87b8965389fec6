// The program's own options, which may stand anywhere on the command line;
// what remains is the command line of the program proper (file name, /m).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/vcd/vcd_mapping.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace tamrix {

struct Options {
  bool headless = false;
  std::optional<std::string> keys;         // --keys TEXT
  std::optional<std::string> keysFile;     // --keys-file PATH
  std::string screenshot;                  // empty: none
  std::optional<std::uint64_t> heapBytes;  // --heap; none: a share of the machine's memory
  DeviceMap devices;                       // --device overrides, DOS name (upper case) to path
  // Batch conversion: --convert IN OUT [--run N] [--map PORT=SIGNAL]... [--no-remarks]
  // [--vcd-scalars]
  bool convert = false;
  std::string convertInput;
  std::string convertOutput;
  int run = 0;  // 0: not given (the first run)
  std::vector<VcdPortMap> maps;
  bool noRemarks = false;
  bool vcdScalars = false;
  // Batch comparison: --compare A B [--run N] [--run-b M] [--tolerance US]
  // [--ports LIST] [--max-diffs K] [--map PORT=SIGNAL]...
  bool compare = false;
  std::string compareA;
  std::string compareB;
  int runB = 0;  // 0: not given (the run of A)
  std::int32_t toleranceUs = 0;
  std::vector<std::string> ports;  // port names; empty: all
  std::int64_t maxDiffs = 100;
  bool compareOnly = false;  // an option that needs --compare was given
  // Batch simulation: --simulate FIRMWARE IN OUT [--end US] [--run N]
  // [--map PORT=SIGNAL]...; the simulator's options also serve the window.
  bool simulate = false;
  std::string simulateFirmware;
  std::string simulateInput;
  std::string simulateOutput;
  std::optional<std::int32_t> endUs;
  std::optional<std::string> simulator;  // --simulator PATH
  std::optional<std::uint32_t> xtalHz;   // --xtal HZ
  std::optional<int> watchdogSeconds;    // --watchdog SECONDS
  bool help = false;
  bool version = false;
  std::vector<std::string> arguments;  // not options, in their order
};

// Parses the arguments after the program name; false with `error` on a
// malformed or unknown option.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// A byte count with an optional K, M or G suffix (powers of 1024).
std::optional<std::uint64_t> ParseByteCount(std::string_view text);

// A key script file as one script: its line breaks are dropped.
std::string KeyScriptFromFileText(std::string_view text);

inline constexpr std::string_view UsageLine =
    "usage: tamrix [--headless] [--keys TEXT | --keys-file PATH] [--screenshot PATH]\n"
    "              [--heap BYTES] [--device NAME=PATH]... [--simulator PATH]\n"
    "              [--xtal HZ] [--watchdog SECONDS] [FILE] [/m | /M]\n"
    "       tamrix --convert IN OUT [--run N] [--map PORT=SIGNAL]... [--no-remarks]\n"
    "                      [--vcd-scalars] [--heap BYTES]\n"
    "       tamrix --compare A B [--run N] [--run-b M] [--tolerance US]\n"
    "                      [--ports LIST] [--max-diffs K] [--map PORT=SIGNAL]...\n"
    "                      [--heap BYTES]\n"
    "       tamrix --simulate FIRMWARE IN OUT [--end US] [--xtal HZ]\n"
    "                      [--simulator PATH] [--watchdog SECONDS] [--run N]\n"
    "                      [--map PORT=SIGNAL]... [--heap BYTES]";

// The usage line and a line for every option.
std::string UsageText();

inline constexpr std::string_view VersionText = "tamrix 1.0.0";

}  // namespace tamrix
