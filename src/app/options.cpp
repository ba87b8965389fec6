/*
 * Turns the argument list into an Options record in two passes. The first walks the arguments
 * once, storing values and checking each by itself, with small parsers for devices, run numbers
 * and byte counts; words that are not options are kept in their order. The second checks which
 * options may stand together, which has to wait until the list is read because they may come in
 * any order. The first failure ends the work with one message in error, and the record is then
 * only partly filled, so a caller should use it only after true.
 */
#include "app/options.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "app/compare/compare_command.h"
#include "core/conversions.h"
#include "core/quoted_input.h"
#include "platform/ascii.h"
#include "platform/decimal_text.h"

namespace tamrix {
namespace {

// Spelled in upper case because ParseDevice converts the given name before comparing; an entry
// with a lower-case letter would never match.
constexpr std::array<std::string_view, 8> DeviceNames = {"PRN",  "LPT1", "LPT2", "LPT3",
                                                         "COM1", "COM2", "COM3", "COM4"};

// Splits NAME=PATH and stores the path under the upper-case name. A device given twice keeps the
// later path, since the map entry is overwritten.
bool ParseDevice(std::string_view value, Options& options, std::string& error) {
  // The first equals sign splits, so a path may contain more of them: "prn=/tmp/a=b" gives the
  // name PRN and the path /tmp/a=b.
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) {
    error = "--device needs NAME=PATH, got \"" + QuotedInput(value) + "\"";
    return false;
  }
  const std::string name = UpperCased(value.substr(0, equals));
  const std::string_view path = value.substr(equals + 1);
  bool known = false;
  for (std::string_view device : DeviceNames) known = known || device == name;
  if (!known) {
    // The message shows the name as it was typed, not the upper-case form used for the comparison.
    error = "--device: unknown device \"" + QuotedInput(value.substr(0, equals)) +
            "\" (PRN, LPT1..LPT3, COM1..COM4)";
    return false;
  }
  if (path.empty()) {
    error = "--device " + name + ": empty path";
    return false;
  }
  options.devices[name] = std::string(path);
  return true;
}

// A run number: 1 to 1,000,000,000 in decimal digits.
std::optional<int> ParseRunNumber(std::string_view text) {
  constexpr int MaxRun = 1000000000;
  // Ten characters are enough for the largest run number and keep the sum below at most
  // 9,999,999,999, which fits 64 bits but not an int. Leading zeros count towards the length, so
  // "00000000001" is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Zero must not pass: in Options a run of 0 means that none was given. The upper limit also
  // makes the narrowing to int lossless.
  if (value < 1 || value > MaxRun) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

// Takes a suffix off the end, reads the rest as a decimal number and multiplies. "64k" gives the
// unit 1024 and the text "64", so the result is 65536. Nothing is returned when the digits are
// refused or the product would not fit 64 bits.
std::optional<std::uint64_t> ParseByteCount(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    // back() needs a non-empty text, hence the test around the switch. Upper-casing lets k, m and
    // g work as well.
    switch (UpperCase(text.back())) {
      case 'K':
        unit = 1024;
        break;
      case 'M':
        unit = 1024 * 1024;
        break;
      case 'G':
        unit = 1024 * 1024 * 1024;
        break;
      default:
        break;
    }
    // A unit other than 1 means that a suffix was recognised. Another trailing letter stays in the
    // text and is left to ParseDecimalBytes.
    if (unit != 1) text.remove_suffix(1);
  }
  const std::optional<std::uint64_t> value = ParseDecimalBytes(text);
  // Dividing the maximum by the unit tests for overflow before the product is formed. With G the
  // largest value accepted is 17179869183; one more would reach 2 to the power of 64.
  if (!value || *value > std::numeric_limits<std::uint64_t>::max() / unit) return std::nullopt;
  return *value * unit;
}

// Dropping both characters treats LF and CR LF files alike. A break adds no key and may even stand
// inside a braced name: "{En", a break and "ter}" join to "{Enter}". Spaces and tabs stay in the
// script.
std::string KeyScriptFromFileText(std::string_view text) {
  std::string script;
  script.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r') script.push_back(c);
  }
  return script;
}

// Values are checked as they are read, combinations after the loop. An option that takes several
// words moves the loop index past them, so the order of reads in each branch matters.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  // Starts from the defaults, so nothing from an earlier call with the same record remains, such
  // as collected maps or arguments.
  options = Options{};
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only two leading dashes mark an option: "/m", "-" and "-x" are kept as plain arguments, as
    // is the empty string. After "--" even "--keys" is one.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options.arguments.push_back(arg);
      continue;
    }
    // Only the first "--" is swallowed. A second one meets optionsEnded above and is kept as an
    // argument.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name value" or "--name=value".
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Splits at the first equals sign, so "--map=P1=top.dut.p1" gives the name "--map" and the
    // value "P1=top.dut.p1".
    if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      // "--keys=" yields an empty value that is present, which differs from no value at all:
      // takesValue then returns the empty text instead of taking the next argument.
      inlineValue = arg.substr(equals + 1);
    }
    // Fetches the option's value from behind the equals sign or from the next argument. The next
    // argument is taken whatever it looks like, so "--keys --headless" makes "--headless" the
    // script.
    auto takesValue = [&](std::string& value) {
      if (inlineValue) {
        value = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      // i is captured by reference, so this step also makes the loop skip the value. Without it
      // the value would be parsed again as an argument of its own.
      value = args[++i];
      return true;
    };
    // For switches: "--headless=1" is refused rather than having its value silently dropped.
    auto noValue = [&] {
      if (!inlineValue) return true;
      error = name + " takes no value";
      return false;
    };

    // A whole decimal number from `low` to `high` (nothing when it is not:
    // `error` says what it must be).
    auto numberIn = [&](std::int32_t low, std::int32_t high,
                        std::string_view what) -> std::optional<std::int32_t> {
      std::string text;
      if (!takesValue(text)) return std::nullopt;
      const DecimalResult number = DecimalToNumber(text);
      // The empty text is tested on its own, so that "--end=" is refused whatever the conversion
      // makes of it. Both limits are inclusive.
      if (text.empty() || number.errorPosition != 0 || number.value < low || number.value > high) {
        error = name + ": \"" + QuotedInput(text) + "\" is not " + std::string(what);
        return std::nullopt;
      }
      return number.value;
    };

    std::string value;
    if (name == "--headless") {
      if (!noValue()) return false;
      options.headless = true;
    } else if (name == "--help") {
      if (!noValue()) return false;
      // Parsing goes on after --help and --version, so a mistake elsewhere on the line is still
      // reported as an error.
      options.help = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (name == "--keys") {
      if (!takesValue(value)) return false;
      // An empty script is accepted here: the optional records that --keys was given, which the
      // checks after the loop rely on.
      options.keys = value;
    } else if (name == "--keys-file") {
      if (!takesValue(value)) return false;
      if (value.empty()) {
        error = "--keys-file needs a path";
        return false;
      }
      options.keysFile = value;
    } else if (name == "--screenshot") {
      if (!takesValue(value)) return false;
      // An empty path has to be refused, because an empty screenshot field means that no picture
      // is wanted.
      if (value.empty()) {
        error = "--screenshot needs a path";
        return false;
      }
      options.screenshot = value;
    } else if (name == "--heap") {
      if (!takesValue(value)) return false;
      const auto bytes = ParseByteCount(value);
      if (!bytes) {
        error = "--heap: \"" + QuotedInput(value) +
                "\" is not a byte count (digits, optional K, M or G)";
        return false;
      }
      options.heapBytes = *bytes;
    } else if (name == "--device") {
      if (!takesValue(value)) return false;
      if (!ParseDevice(value, options, error)) return false;
    } else if (name == "--convert") {
      if (!takesValue(value)) return false;
      // Tested after takesValue, which may have moved i. In "--convert a.hsi b.vcd" i now stands
      // on a.hsi and OUT is the next argument; in "--convert=a.hsi b.vcd" it still stands on the
      // option.
      if (i + 1 >= args.size()) {
        error = "--convert needs IN and OUT";
        return false;
      }
      options.convert = true;
      options.convertInput = value;
      options.convertOutput = args[++i];
      if (options.convertInput.empty() || options.convertOutput.empty()) {
        error = "--convert needs IN and OUT";
        return false;
      }
    } else if (name == "--compare") {
      if (!takesValue(value)) return false;
      // The bound comes first, so that args[i + 1] is read only when it exists. Both names are
      // checked before anything is stored.
      if (i + 1 >= args.size() || value.empty() || args[i + 1].empty()) {
        error = "--compare needs A and B";
        return false;
      }
      options.compare = true;
      options.compareA = value;
      options.compareB = args[++i];
    } else if (name == "--simulate") {
      if (!takesValue(value)) return false;
      // Two more arguments are needed after the firmware. The bound i + 2 covers both reads that
      // follow it in the condition.
      if (i + 2 >= args.size() || value.empty() || args[i + 1].empty() || args[i + 2].empty()) {
        error = "--simulate needs FIRMWARE, IN and OUT";
        return false;
      }
      options.simulate = true;
      options.simulateFirmware = value;
      // The two increments are separate statements, so IN is taken before OUT and i ends on OUT.
      options.simulateInput = args[++i];
      options.simulateOutput = args[++i];
    } else if (name == "--end") {
      const auto us = numberIn(1, 99'000'000, "a time in microseconds (1 .. 99000000)");
      if (!us) return false;
      options.endUs = *us;
    } else if (name == "--xtal") {
      const auto hz =
          numberIn(1'000'000, 100'000'000, "a crystal frequency in Hz (1000000 .. 100000000)");
      if (!hz) return false;
      // The cast to unsigned loses nothing, as numberIn has limited the value to 1,000,000 or
      // more.
      options.xtalHz = static_cast<std::uint32_t>(*hz);
    } else if (name == "--simulator") {
      if (!takesValue(value)) return false;
      if (value.empty()) {
        error = "--simulator needs a path";
        return false;
      }
      options.simulator = value;
    } else if (name == "--watchdog") {
      const auto seconds = numberIn(1, 3600, "a number of seconds (1 .. 3600)");
      if (!seconds) return false;
      options.watchdogSeconds = *seconds;
    } else if (name == "--run-b") {
      if (!takesValue(value)) return false;
      const auto count = ParseRunNumber(value);
      if (!count) {
        error = "--run-b: \"" + value + "\" is not a run number (1, 2, ...)";
        return false;
      }
      options.runB = static_cast<int>(*count);
      // Remembers that an option belonging to --compare was seen. Its value cannot tell:
      // "--tolerance 0" stores the same number as the default.
      options.compareOnly = true;
    } else if (name == "--tolerance") {
      const auto us = numberIn(0, 99'000'000, "a number of microseconds (0 .. 99000000)");
      if (!us) return false;
      options.toleranceUs = *us;
      options.compareOnly = true;
    } else if (name == "--ports") {
      if (!takesValue(value)) return false;
      // Emptied first, so a repeated --ports does not start from the earlier list. --map, in
      // contrast, collects its entries.
      options.ports.clear();
      if (!ParsePortList(value, options.ports)) {
        error = "--ports: \"" + value + "\" is not a list of port numbers (1,3 or P1,P03)";
        return false;
      }
      options.compareOnly = true;
    } else if (name == "--max-diffs") {
      // Zero is allowed and asks for no stretches to be listed.
      const auto k = numberIn(0, std::numeric_limits<std::int32_t>::max(), "a count (0, 1, ...)");
      if (!k) return false;
      options.maxDiffs = *k;
      options.compareOnly = true;
    } else if (name == "--run") {
      if (!takesValue(value)) return false;
      const auto count = ParseRunNumber(value);
      if (!count) {
        error = "--run: \"" + QuotedInput(value) + "\" is not a run number (1, 2, ...)";
        return false;
      }
      // Does not set compareOnly, because a run number also serves --convert and --simulate.
      options.run = static_cast<int>(*count);
    } else if (name == "--map") {
      if (!takesValue(value)) return false;
      // Each --map is parsed into a fresh record and appended, so the order on the command line is
      // kept.
      VcdPortMap map;
      if (!ParseVcdPortMap(value, map, error)) return false;
      options.maps.push_back(std::move(map));
    } else if (name == "--no-remarks") {
      if (!noValue()) return false;
      options.noRemarks = true;
    } else if (name == "--vcd-scalars") {
      if (!noValue()) return false;
      options.vcdScalars = true;
    } else {
      // Names the option without its value: "--foo=1" is reported as --foo.
      error = "unknown option " + QuotedInput(name);
      return false;
    }
  }
  // Tests the presence of the two optionals, not their text, so an empty --keys also conflicts
  // with --keys-file.
  if (options.keys && options.keysFile) {
    error = "--keys and --keys-file exclude each other";
    return false;
  }
  // This comes before the batch checks, so --convert with --keys alone is told to add --headless,
  // and only with --headless is it told that window options do not fit.
  if ((options.keys || options.keysFile) && !options.headless) {
    error = "--keys and --keys-file need --headless";
    return false;
  }
  // Gathers what has no place in a batch run, plain arguments included. --heap and --device are
  // left out because the batch modes use them too.
  const bool windowOptions = options.headless || options.keys || options.keysFile ||
                             !options.screenshot.empty() || !options.arguments.empty();
  // Counts the modes: each flag becomes 0 or 1, and a sum above 1 means that at least two were
  // given.
  if (int{options.convert} + int{options.compare} + int{options.simulate} > 1) {
    error = "--convert, --compare and --simulate exclude each other";
    return false;
  }
  if (options.endUs && !options.simulate) {
    error = "--end needs --simulate";
    return false;
  }
  // Has its own branch with an early return, so that --run and --map pass without meeting the
  // later checks.
  if (options.simulate) {
    if (windowOptions) {
      error = "--simulate takes no window options and no other file";
      return false;
    }
    if (options.compareOnly || options.noRemarks || options.vcdScalars) {
      error = "--simulate takes none of the options of --compare and --convert but --run and --map";
      return false;
    }
    return true;
  }
  if (options.compare) {
    if (windowOptions) {
      error = "--compare takes no window options and no other file";
      return false;
    }
    // --compare accepts --run and --map, so only the two options that shape a VCD output are
    // refused here.
    if (options.noRemarks || options.vcdScalars) {
      error = "--no-remarks and --vcd-scalars need --convert";
      return false;
    }
  } else if (options.compareOnly) {
    // Reached whenever --compare is absent, with --convert as well, so "--convert a.hsi b.vcd
    // --tolerance 5" fails here.
    error = "--run-b, --tolerance, --ports and --max-diffs need --compare";
    return false;
  } else if (options.convert) {
    if (windowOptions) {
      error = "--convert takes no window options and no other file";
      return false;
    }
  } else if (options.run != 0 || !options.maps.empty() || options.noRemarks || options.vcdScalars) {
    // Without a batch mode these options would have no effect, so they are refused instead of
    // being ignored. A run of 0 can only be the default, since ParseRunNumber starts at 1.
    error = "--run, --map, --no-remarks and --vcd-scalars need --convert";
    return false;
  }
  return true;
}

// UsageLine has no line break at its end, so the text appended here begins with one. The limits
// and defaults in it are written out by hand: the default of 100 stretches, for instance, repeats
// maxDiffs in Options, and a change to one needs the same change in the other.
std::string UsageText() {
  std::string text(UsageLine);
  text +=
      "\n"
      "  --headless           run without a window: keys come from --keys or\n"
      "                       --keys-file\n"
      "  --keys TEXT          the key script\n"
      "  --keys-file PATH     the key script from a file (line breaks in the file are\n"
      "                       ignored)\n"
      "  --screenshot PATH    when the run ends, write the screen as a PNG\n"
      "  --heap BYTES         size of the simulated heap (default: half of the memory\n"
      "                       the process may use); K, M, G suffixes allowed\n"
      "  --device NAME=PATH   send the DOS device NAME (PRN, LPT1..LPT3, COM1..COM4)\n"
      "                       to PATH; repeatable\n"
      "  --help, --version\n"
      "Options may stand anywhere; \"--\" ends them. The file is loaded at start\n"
      "(confirm its name with Enter); /m or /M selects the monochrome colour scheme.\n"
      "The heap takes 35 bytes an event; without --heap it is half of the machine's\n"
      "physical memory or of the process's memory limit (ulimit -v, ulimit -d, the\n"
      "control group's memory.max), whichever is smaller. The Memory field shows the\n"
      "free heap less a reserve of 10000 bytes.\n"
      "\n"
      "In a key script every character types itself; {Enter}, {Esc}, {Tab}, {F1} and\n"
      "the like name keys, {Click X,Y} clicks the screen pixel X,Y (0..639, 0..349),\n"
      "{Wheel N} and {CtrlWheel N} turn the mouse wheel N notches (negative: away from\n"
      "the user; with Ctrl held), {Shot PATH} writes the screen as a PNG. In the\n"
      "window a click on a menu word acts as its key and one on the diagram puts the\n"
      "cursor there (in edit mode it also selects the row); the wheel moves ten steps,\n"
      "with Ctrl it changes the clock. The picture is scaled by whole multiples on\n"
      "black borders; F11 and Alt+Enter toggle full screen. P with a file name that\n"
      "ends in .PNG writes the screen as a PNG instead of printing it.\n"
      "\n"
      "Batch conversion (no window), kinds from the extensions .HSI, .HSO, .VCD (any\n"
      "case):\n"
      "  --convert IN OUT     convert HSI/HSO to VCD or VCD to HSI/HSO\n"
      "  --run N              the Nth simulation run of an HSO input (default 1)\n"
      "  --map PORT=SIGNAL    read a VCD vector of up to 8 bits as a port (P0..P3),\n"
      "                       e.g. --map P1=top.dut.p1; repeatable\n"
      "  --map PORT.PIN=SIGNAL\n"
      "                       read a 1-bit VCD signal as one pin, e.g.\n"
      "                       --map P1.3=top.row3\n"
      "  --no-remarks         write no remark strings into a VCD output\n"
      "  --vcd-scalars        write a VCD output as one 1-bit wire per pin, each named\n"
      "                       unique in the file (P01_3, KEYPAD_ROW3), without vectors\n"
      "                       and remarks, for tools that read only wires (sigrok-cli)\n"
      "Without --map, VCD signals named P0..P3 or P00..P03 become ports and signals\n"
      "named P1.3 or P1_3 become pins (any case, any scope). Bits x and z read as 1:\n"
      "the pins of the controller's quasi-bidirectional ports float high through their\n"
      "pull-ups. VCD times are rounded down to microseconds; of several changes within\n"
      "one microsecond the last wins. Exit code 0: all read and written; 1: a line or\n"
      "value was refused, or the input or output failed (a failed output is never left\n"
      "half-written); 2: usage error, also an output that is the input file itself.\n"
      "\n"
      "Batch comparison (no window) of two runs, each an HSI file, a run of an HSO\n"
      "file or a VCD file:\n"
      "  --compare A B        list the stretches of time in which a port differs\n"
      "  --run N              the Nth run of an HSO file A (default 1)\n"
      "  --run-b M            the Mth run of an HSO file B (default: that of A)\n"
      "  --tolerance US       a pin's change in one run that the other makes within US\n"
      "                       microseconds, earlier or later, is no difference\n"
      "  --ports LIST         compare only these ports, e.g. 1,3 or P1,P03\n"
      "  --max-diffs K        list at most K stretches (default 100); the count is\n"
      "                       complete\n"
      "Each stretch is a line of tab-separated fields: start, end (not included) in\n"
      "the HSO time column's form, the port, its user name (- for none), the value in\n"
      "A and in B at the start, in hex. A port that one run lacks reads FF there. The\n"
      "last line begins with #: the count, the ports that differ and the first\n"
      "difference. Exit code 0: equal; 1: they differ; 2: usage error or a file that\n"
      "cannot be read.\n"
      "\n"
      "Batch simulation (no window) with the 8051 simulator s51 of ucsim (Debian's\n"
      "package sdcc-ucsim):\n"
      "  --simulate FIRMWARE IN OUT\n"
      "                       run the Intel HEX image FIRMWARE with the stimulus IN\n"
      "                       (HSI; an HSO run with --run; a VCD with --map) on the\n"
      "                       pins of ports 0..3; OUT (.HSO or .VCD) gets every change\n"
      "                       of the four ports' values, an Interrupt line for each\n"
      "                       interrupt taken, and the names of IN\n"
      "  --end US             simulate up to US microseconds (default: the last time\n"
      "                       of the stimulus)\n"
      "  --xtal HZ            the crystal (default 12000000)\n"
      "  --simulator PATH     the simulator to run (default: s51 on the PATH); also\n"
      "                       for R in the window\n"
      "  --watchdog SECONDS   end a simulator that uses no processor time for this\n"
      "                       long (default 10)\n"
      "Exit code 0: done; 1: the simulator failed or the image could not be read (the\n"
      "reason is shown); 2: usage error, also a stimulus that goes on past the end.\n";
  return text;
}

}  // namespace tamrix
