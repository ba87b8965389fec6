#include "files/vcd/vcd_mapping.h"

#include <cctype>

#include "core/quoted_input.h"
#include "files/vcd/vcd_format.h"
#include "files/vcd/vcd_names.h"
#include "platform/ascii.h"

namespace tamrix {
namespace {

// "P1", "p01", "P1.3", "P01_3": the port and the pin (-1 for none). With
// `pinSeparators` only those characters may stand before the pin.
bool ParsePortName(std::string_view text, std::string_view pinSeparators, int& port, int& pin) {
  const std::string name = UpperCased(text);
  if (name.size() < 2 || name[0] != 'P') return false;
  std::size_t i = 1;
  if (name.size() > 2 && name[1] == '0' && name[2] >= '0' && name[2] <= '3') i = 2;
  if (name[i] < '0' || name[i] > '3') return false;
  port = name[i] - '0';
  ++i;
  pin = -1;
  if (i == name.size()) return true;
  if (i + 2 != name.size() || pinSeparators.find(name[i]) == std::string_view::npos ||
      name[i + 1] < '0' || name[i + 1] > '7') {
    return false;
  }
  pin = name[i + 1] - '0';
  return true;
}

std::string TargetName(int port, int pin) {
  std::string name = "P0" + std::to_string(port);
  if (pin >= 0) name += "." + std::to_string(pin);
  return name;
}

// Lines of signals for the user; a design of thousands is cut short.
constexpr std::size_t ListedSignals = 200;

// "\n  SIGNAL" for the first of `count` signals, `signalAt(i)` the index of
// the i-th, and how many more there are.
template <typename SignalAt>
std::string ListSignals(const VcdHeader& header, std::size_t count, SignalAt signalAt) {
  std::string list;
  for (std::size_t i = 0; i < count && i < ListedSignals; ++i) {
    list += "\n  " + DescribeSignal(header, header.signals[signalAt(i)]);
  }
  if (count > ListedSignals) list += "\n  and " + std::to_string(count - ListedSignals) + " more";
  return list;
}

// All signals of the file.
std::string SignalList(const VcdHeader& header) {
  std::string list = "the signals of the file:";
  if (header.signals.empty()) list += " none";
  return list + ListSignals(header, header.signals.size(), [](std::size_t i) { return i; });
}

// Some of them.
std::string Listed(const VcdHeader& header, const std::vector<int>& signals) {
  return ListSignals(header, signals.size(),
                     [&](std::size_t i) { return static_cast<std::size_t>(signals[i]); });
}

bool Fits(const VcdSignal& signal, int pin) {
  if (signal.kind != VcdVarKind::Bits) return false;
  return pin >= 0 ? signal.width == 1 : signal.width <= 8;
}

// Why a signal that does not fit cannot be the port (pin -1) or the pin.
std::string Unfit(const VcdSignal& signal, int pin) {
  if (signal.kind != VcdVarKind::Bits) return " is not a vector of bits";
  return pin >= 0 ? " is too wide for a pin (1 bit)" : " is too wide for a port (up to 8 bits)";
}

// The signals that a --map name means: by path, or by path and range.
std::vector<int> SignalsNamed(const VcdHeader& header, std::string_view name) {
  std::vector<int> found;
  std::string compact;
  for (char c : name) {
    if (c != ' ') compact += c;
  }
  for (std::size_t i = 0; i < header.signals.size(); ++i) {
    const VcdSignal& signal = header.signals[i];
    const std::string_view range = signal.range;
    if (VcdPathIs(header, signal, name) ||
        (!range.empty() && compact.ends_with(range) &&
         VcdPathIs(header, signal,
                   std::string_view(compact).substr(0, compact.size() - range.size())))) {
      found.push_back(static_cast<int>(i));
    }
  }
  return found;
}

// Several signals may stand for one target only when they share their code.
bool OneCode(const VcdHeader& header, const std::vector<int>& signals) {
  for (int s : signals) {
    if (header.signals[static_cast<std::size_t>(s)].code !=
        header.signals[static_cast<std::size_t>(signals[0])].code) {
      return false;
    }
  }
  return true;
}

void Assign(VcdMapping& mapping, int signal, int port, int pin) {
  mapping.targets[static_cast<std::size_t>(signal)] = {port, pin};
  mapping.used[static_cast<std::size_t>(port)] = true;
  if (pin < 0) mapping.portSignal[static_cast<std::size_t>(port)] = signal;
}

// The name without the backslash of an escaped identifier ("\\P3.5 ").
std::string_view PlainReference(const VcdSignal& signal) {
  std::string_view name = signal.reference;
  if (name.size() > 1 && name[0] == '\\') name.remove_prefix(1);
  return name;
}

// The pin wires of a file of this program that has one wire per pin: in
// the scope of their port, named as its names comment gives. Only for
// ports without a vector among the candidates.
bool AddNamedWires(const VcdHeader& header,
                   std::array<std::vector<int>, VcdPorts * 9>& candidates) {
  if (!header.hasNames) return false;
  const std::vector<VcdPortSignals> names = VcdSignalNames(header.names, true);
  bool found = false;
  // A comment may give a port many times: the first one counts.
  std::array<bool, VcdPorts> seen{};
  for (std::size_t k = 0; k < names.size(); ++k) {
    int port = 0, pin = -1;
    if (!ParsePortName("P" + header.names[k].port, "", port, pin) || pin >= 0 ||
        seen[static_cast<std::size_t>(port)] ||
        !candidates[static_cast<std::size_t>(port * 9)].empty()) {
      continue;
    }
    seen[static_cast<std::size_t>(port)] = true;
    for (std::size_t i = 0; i < header.signals.size(); ++i) {
      const VcdSignal& signal = header.signals[i];
      if (signal.scope < 0 || signal.kind != VcdVarKind::Bits || signal.width != 1 ||
          header.scopes[static_cast<std::size_t>(signal.scope)].name != names[k].scope) {
        continue;
      }
      for (std::size_t b = 0; b < 8; ++b) {
        if (signal.reference != names[k].pins[b]) continue;
        candidates[static_cast<std::size_t>(port * 9) + b + 1].push_back(static_cast<int>(i));
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

bool ParseVcdPortMap(std::string_view text, VcdPortMap& map, std::string& error) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals + 1 == text.size() ||
      !ParsePortName(text.substr(0, equals), ".", map.port, map.pin)) {
    error = "--map needs PORT=SIGNAL or PORT.PIN=SIGNAL with PORT P0..P3 and PIN 0..7, got \"" +
            QuotedInput(text, VcdPathShown) + "\"";
    return false;
  }
  map.signal = std::string(text.substr(equals + 1));
  return true;
}

bool ResolveVcdMapping(const VcdHeader& header, const std::vector<VcdPortMap>& maps,
                       VcdMapping& mapping, std::string& error) {
  mapping = VcdMapping{};
  mapping.targets.assign(header.signals.size(), VcdTarget{});
  mapping.portSignal.fill(-1);
  // The first signal named like a port or pin that cannot be one, for the
  // message when no signal is read.
  int unfit = -1, unfitPort = 0, unfitPin = -1;

  if (!maps.empty()) {
    std::vector<std::string> taken;
    for (const VcdPortMap& map : maps) {
      const std::string target = TargetName(map.port, map.pin);
      for (const std::string& t : taken) {
        if (t == target) {
          error = "--map gives " + target + " twice";
          return false;
        }
      }
      taken.push_back(target);
      std::vector<int> named = SignalsNamed(header, map.signal);
      if (named.empty()) {
        error = "--map " + target + ": no signal " + QuotedInput(map.signal, VcdPathShown) +
                " in the file; " + SignalList(header);
        return false;
      }
      if (!OneCode(header, named)) {
        error = "--map " + target + ": " + QuotedInput(map.signal, VcdPathShown) +
                " names several signals; add the range:" + Listed(header, named);
        return false;
      }
      const VcdSignal& signal = header.signals[static_cast<std::size_t>(named[0])];
      if (!Fits(signal, map.pin)) {
        error = "--map " + target + ": " + DescribeSignal(header, signal) + Unfit(signal, map.pin);
        return false;
      }
      Assign(mapping, named[0], map.port, map.pin);
    }
  } else {
    // The signals named like ports and pins, in any scope. In a file of
    // this program the ports are its 8-bit vectors (the pin wires beside
    // them carry the pins' own names, which may look like anything), or,
    // when it has one wire per pin, the wires that its names comment
    // tells. When that finds nothing, the names decide as in any file.
    const bool own = header.OwnLayout();
    std::array<std::vector<int>, VcdPorts * 9> candidates;
    for (int pass = own ? 0 : 1; pass < 2; ++pass) {
      bool found = false;
      for (std::size_t i = 0; i < header.signals.size(); ++i) {
        const VcdSignal& signal = header.signals[i];
        int port = 0, pin = -1;
        if (!ParsePortName(PlainReference(signal), "._", port, pin)) continue;
        if (!Fits(signal, pin)) {
          if (unfit < 0) {
            unfit = static_cast<int>(i);
            unfitPort = port;
            unfitPin = pin;
          }
          continue;
        }
        if (pass == 0 && (pin >= 0 || signal.width != 8)) continue;
        candidates[static_cast<std::size_t>(port * 9 + pin + 1)].push_back(static_cast<int>(i));
        found = true;
      }
      if (pass == 0) found = AddNamedWires(header, candidates) || found;
      if (found) break;
    }
    for (int port = 0; port < VcdPorts; ++port) {
      for (int pin = -1; pin < 8; ++pin) {
        const std::vector<int>& found = candidates[static_cast<std::size_t>(port * 9 + pin + 1)];
        if (found.empty()) continue;
        if (!OneCode(header, found)) {
          error = "several signals are named like " + TargetName(port, pin) +
                  "; choose one with --map:" + Listed(header, found);
          return false;
        }
        for (int s : found) Assign(mapping, s, port, pin);
      }
    }
  }

  bool any = false;
  for (bool used : mapping.used) any = any || used;
  // A file without any signal is empty data, as an empty store writes it.
  if (!any && unfit >= 0) {
    const VcdSignal& signal = header.signals[static_cast<std::size_t>(unfit)];
    error = "no signal of the file can be a port: " + DescribeSignal(header, signal) +
            " is named like " + TargetName(unfitPort, unfitPin) + " but" + Unfit(signal, unfitPin) +
            "; map them with --map; " + SignalList(header);
    return false;
  }
  if (!any && !header.signals.empty()) {
    error = "no signal of the file is named like a port (P0..P3, P1.3); map them with --map; " +
            SignalList(header);
    return false;
  }
  for (std::size_t i = 0; i < header.signals.size(); ++i) {
    const VcdSignal& signal = header.signals[i];
    if (signal.kind == VcdVarKind::Bits && signal.width == 1 &&
        UpperCased(PlainReference(signal)) == VcdInterruptName && mapping.targets[i].port < 0) {
      mapping.interrupts.push_back(static_cast<int>(i));
    }
  }
  return true;
}

}  // namespace tamrix
