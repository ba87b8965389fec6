#include "app/options.h"

#include <array>
#include <cctype>
#include <limits>

#include "core/quoted_input.h"
#include "platform/decimal_text.h"

namespace tamrix {
namespace {

constexpr std::array<std::string_view, 8> DeviceNames = {"PRN",  "LPT1", "LPT2", "LPT3",
                                                         "COM1", "COM2", "COM3", "COM4"};

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool ParseDevice(std::string_view value, Options& options, std::string& error) {
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) {
    error = "--device needs NAME=PATH, got \"" + QuotedInput(value) + "\"";
    return false;
  }
  const std::string name = UpperCase(value.substr(0, equals));
  const std::string_view path = value.substr(equals + 1);
  bool known = false;
  for (std::string_view device : DeviceNames) known = known || device == name;
  if (!known) {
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
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > MaxRun) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<std::uint64_t> ParseByteCount(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    switch (std::toupper(static_cast<unsigned char>(text.back()))) {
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
    if (unit != 1) text.remove_suffix(1);
  }
  const std::optional<std::uint64_t> value = ParseDecimalBytes(text);
  if (!value || *value > std::numeric_limits<std::uint64_t>::max() / unit) return std::nullopt;
  return *value * unit;
}

std::string KeyScriptFromFileText(std::string_view text) {
  std::string script;
  script.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r') script.push_back(c);
  }
  return script;
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  options = Options{};
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name value" or "--name=value".
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    auto takesValue = [&](std::string& value) {
      if (inlineValue) {
        value = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto noValue = [&] {
      if (!inlineValue) return true;
      error = name + " takes no value";
      return false;
    };

    std::string value;
    if (name == "--headless") {
      if (!noValue()) return false;
      options.headless = true;
    } else if (name == "--help") {
      if (!noValue()) return false;
      options.help = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (name == "--keys") {
      if (!takesValue(value)) return false;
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
    } else if (name == "--run") {
      if (!takesValue(value)) return false;
      const auto count = ParseRunNumber(value);
      if (!count) {
        error = "--run: \"" + QuotedInput(value) + "\" is not a run number (1, 2, ...)";
        return false;
      }
      options.run = static_cast<int>(*count);
    } else if (name == "--map") {
      if (!takesValue(value)) return false;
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
      error = "unknown option " + QuotedInput(name);
      return false;
    }
  }
  if (options.keys && options.keysFile) {
    error = "--keys and --keys-file exclude each other";
    return false;
  }
  if ((options.keys || options.keysFile) && !options.headless) {
    error = "--keys and --keys-file need --headless";
    return false;
  }
  if (options.convert) {
    if (options.headless || options.keys || options.keysFile || !options.screenshot.empty() ||
        !options.arguments.empty()) {
      error = "--convert takes no window options and no other file";
      return false;
    }
  } else if (options.run != 0 || !options.maps.empty() || options.noRemarks || options.vcdScalars) {
    error = "--run, --map, --no-remarks and --vcd-scalars need --convert";
    return false;
  }
  return true;
}

std::string UsageText() {
  std::string text(UsageLine);
  text +=
      "\n"
      "  --headless           run without a window: keys come from --keys or --keys-file\n"
      "  --keys TEXT          the key script\n"
      "  --keys-file PATH     the key script from a file (line breaks in the file are ignored)\n"
      "  --screenshot PATH    when the run ends, write the screen as a PNG\n"
      "  --heap BYTES         size of the simulated heap (default: half of the memory the\n"
      "                       process may use); K, M, G suffixes allowed\n"
      "  --device NAME=PATH   send the DOS device NAME (PRN, LPT1..LPT3, COM1..COM4) to PATH; "
      "repeatable\n"
      "  --help, --version\n"
      "Options may stand anywhere; \"--\" ends them. The file is loaded at start (confirm its\n"
      "name with Enter); /m or /M selects the monochrome colour scheme.\n"
      "The heap takes 35 bytes an event; without --heap it is half of the machine's\n"
      "physical memory or of the process's memory limit (ulimit -v, ulimit -d, the\n"
      "control group's memory.max), whichever is smaller. The Memory field shows the\n"
      "free heap less a reserve of 10000 bytes.\n"
      "\n"
      "Batch conversion (no window), kinds from the extensions .HSI, .HSO, .VCD (any case):\n"
      "  --convert IN OUT     convert HSI/HSO to VCD or VCD to HSI/HSO\n"
      "  --run N              the Nth simulation run of an HSO input (default 1)\n"
      "  --map PORT=SIGNAL    read a VCD vector of up to 8 bits as a port (P0..P3), e.g.\n"
      "                       --map P1=top.dut.p1; repeatable\n"
      "  --map PORT.PIN=SIGNAL  read a 1-bit VCD signal as one pin, e.g. --map P1.3=top.row3\n"
      "  --no-remarks         write no remark strings into a VCD output\n"
      "  --vcd-scalars        write a VCD output as one 1-bit wire per pin, each named unique\n"
      "                       in the file (P01_3, KEYPAD_ROW3), without vectors and remarks,\n"
      "                       for tools that read only wires (sigrok-cli)\n"
      "Without --map, VCD signals named P0..P3 or P00..P03 become ports and signals named\n"
      "P1.3 or P1_3 become pins (any case, any scope). Bits x and z read as 1: the pins of\n"
      "the controller's quasi-bidirectional ports float high through their pull-ups. VCD\n"
      "times are rounded down to microseconds; of several changes within one microsecond\n"
      "the last wins. Exit code 0: all read and written; 1: a line or value was refused,\n"
      "or the input or output failed (a failed output is never left half-written);\n"
      "2: usage error, also an output that is the input file itself.\n";
  return text;
}

}  // namespace tamrix
