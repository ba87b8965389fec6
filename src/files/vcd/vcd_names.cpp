/*
 * Turns port and pin names into VCD identifiers, and writes and parses a comment that keeps the
 * exact names, because different names can become the same identifier. Uniqueness is settled by
 * order: the first to ask gets the plain name and later ones get a number. The same port list in
 * the same order therefore gives the same names again, so the names parsed from the comment can be
 * run through the naming once more and matched with the scopes and wires of a file.
 */
#include "files/vcd/vcd_names.h"

#include <unordered_map>
#include <unordered_set>

#include "files/vcd/vcd_format.h"

namespace tamrix {
namespace {

constexpr std::string_view NamesCommentStart = "Tamrix names";

bool IdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Names handed out once each: a name already taken gets _2, _3, ...
class UniqueNames {
 public:
  explicit UniqueNames(std::initializer_list<std::string_view> reserved) {
    for (std::string_view name : reserved) taken_.emplace(name);
  }
  std::string Take(const std::string& name) {
    if (taken_.insert(name).second) return name;
    // The next number to try for the name goes on from the last one
    // handed out, so that thousands of equal names take linear time.
    int& n = next_.try_emplace(name, 2).first->second;
    // With A and A_2 taken, another A tries A_2, moves on to A_3 and leaves 4 as the next number
    // to try.
    std::string unique = name + "_" + std::to_string(n);
    while (!taken_.insert(unique).second) unique = name + "_" + std::to_string(++n);
    ++n;
    return unique;
  }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> next_;
};

}  // namespace

// An empty name becomes "_", and "3.5" becomes "_3_5".
std::string VcdIdentifierName(std::string_view name) {
  std::string identifier;
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) identifier += '_';
  for (char c : name) identifier += IdentifierChar(c) ? c : '_';
  return identifier;
}

std::vector<VcdPortSignals> VcdSignalNames(const std::vector<VcdPortNames>& ports, bool scalars) {
  std::vector<VcdPortSignals> signals(ports.size());
  UniqueNames scopes{VcdInterruptName};
  UniqueNames wires{VcdInterruptName};
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const VcdPortNames& port = ports[i];
    VcdPortSignals& names = signals[i];
    names.vector = VcdIdentifierName("P" + port.port);
    names.scope =
        scopes.Take(port.userName.empty() ? names.vector : VcdIdentifierName(port.userName));
    // Pins share their scope with the port's vector and its remark variable, so those two names
    // are reserved.
    UniqueNames inScope{names.vector, VcdRemarkName};
    for (std::size_t b = 0; b < 8; ++b) {
      const std::string& pin = port.pinNames[b];
      if (scalars) {
        // Unique scopes are not enough here: scope A with pin B_C and scope A_B with pin C both
        // give A_B_C, and the second becomes A_B_C_2.
        names.pins[b] = wires.Take(names.scope + "_" +
                                   (pin.empty() ? std::to_string(b) : VcdIdentifierName(pin)));
      } else {
        names.pins[b] = inScope.Take(pin.empty() ? std::string(VcdPinPrefix) + std::to_string(b)
                                                 : VcdIdentifierName(pin));
      }
    }
  }
  return signals;
}

void AppendVcdNamesComment(std::string& out, const std::vector<VcdPortNames>& ports) {
  out += "$comment ";
  out += NamesCommentStart;
  out += '\n';
  for (const VcdPortNames& port : ports) {
    out += "P" + port.port + "=";
    AppendVcdString(out, port.userName);
    out += '\n';
    for (std::size_t b = 0; b < 8; ++b) {
      out += "P" + port.port + "." + std::to_string(b) + "=";
      AppendVcdString(out, port.pinNames[b]);
      out += '\n';
    }
  }
  out += "$end\n";
}

// When the first words do not match, `ports` is left as it was.
bool ParseVcdNamesComment(std::string_view text, std::vector<VcdPortNames>& ports) {
  if (!text.starts_with(NamesCommentStart)) return false;
  text.remove_prefix(NamesCommentStart.size());
  if (!text.empty() && text[0] != ' ') return false;
  ports.clear();
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    // P01=NAME or P01.3=NAME; other words are left alone.
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals < 2 || word[0] != 'P') continue;
    std::string_view port = word.substr(1, equals - 1);
    int pin = -1;
    // "P01.3=ROW" gives port "01" and pin 3.
    if (port.size() > 2 && port[port.size() - 2] == '.' && port.back() >= '0' &&
        port.back() <= '7') {
      pin = port.back() - '0';
      port.remove_suffix(2);
    }
    // Only the last entry is compared, so the words of a port must stand together; a port that
    // comes back after another one gets a second entry.
    if (ports.empty() || ports.back().port != port) ports.push_back({std::string(port), {}, {}});
    const std::string name = DecodeVcdString(word.substr(equals + 1));
    if (pin < 0) {
      ports.back().userName = name;
    } else {
      ports.back().pinNames[static_cast<std::size_t>(pin)] = name;
    }
  }
  return true;
}

}  // namespace tamrix
