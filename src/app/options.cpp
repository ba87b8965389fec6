#include "app/options.h"

#include <array>
#include <cctype>
#include <limits>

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
    error = "--device needs NAME=PATH, got \"" + std::string(value) + "\"";
    return false;
  }
  const std::string name = UpperCase(value.substr(0, equals));
  const std::string_view path = value.substr(equals + 1);
  bool known = false;
  for (std::string_view device : DeviceNames) known = known || device == name;
  if (!known) {
    error = "--device: unknown device \"" + std::string(value.substr(0, equals)) +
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
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (Max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value > Max / unit) return std::nullopt;
  return value * unit;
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
        error = "--heap: \"" + value + "\" is not a byte count (digits, optional K, M or G)";
        return false;
      }
      options.heapBytes = *bytes;
    } else if (name == "--device") {
      if (!takesValue(value)) return false;
      if (!ParseDevice(value, options, error)) return false;
    } else {
      error = "unknown option " + name;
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
      "  --heap BYTES         size of the simulated heap (default 536870912); K, M, G suffixes "
      "allowed\n"
      "  --device NAME=PATH   send the DOS device NAME (PRN, LPT1..LPT3, COM1..COM4) to PATH; "
      "repeatable\n"
      "  --help, --version\n"
      "Options may stand anywhere; \"--\" ends them. The file is loaded at start (confirm its\n"
      "name with Enter); /m or /M selects the monochrome colour scheme.\n";
  return text;
}

}  // namespace tamrix
