/*
 * Reads the simulator's log in one pass and sorts each line by its opening words or a phrase in
 * it. ReadSimulatorLog keeps the first version and the first problem, but the last stop, load
 * count and times. SimulatorFailureReason then picks a line from that result, falling back on the
 * log itself, so both must be given the same log.
 */
#include "core/simulate/simulator_log.h"

#include <charconv>
#include <cstdlib>

#include "core/quoted_input.h"

namespace tamrix {
namespace {

bool Contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// The number that starts the text, as strtod reads it; -1 when none.
double LeadingNumber(std::string_view text) {
  // strtod needs a terminated string, which a view into the log is not; the copy is kept to 32
  // characters.
  const std::string copy(text.substr(0, 32));
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() ? -1 : value;
}

// The lines the simulator writes when a command of its file fails.
bool IsProblem(std::string_view line) {
  // The missing first letters let "Error" and "error", "Cannot" and "cannot" match alike.
  return Contains(line, "Unable to") || Contains(line, "not found") ||
         Contains(line, "Undefined") || Contains(line, "rror") || Contains(line, "annot") ||
         Contains(line, "Unknown") || Contains(line, "no loadable");
}

constexpr std::size_t ReasonLength = 160;

}  // namespace

SimulatorLog ReadSimulatorLog(std::string_view log) {
  SimulatorLog parsed;
  bool afterStop = false;
  while (!log.empty()) {
    const std::size_t cut = log.find('\n');
    std::string_view line = log.substr(0, cut);
    log = cut == std::string_view::npos ? std::string_view{} : log.substr(cut + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (parsed.version.empty() && line.starts_with("uCsim ")) {
      std::string_view rest = line.substr(6);
      // "uCsim 0.6.4, ..." gives "0.6.4"; with neither comma nor blank the whole rest is taken.
      parsed.version = std::string(rest.substr(0, rest.find_first_of(", ")));
    } else if (const std::size_t at = line.find(" words read from ");
               at != std::string_view::npos) {
      // "143 words read from firmware.ihx": a count that does not fit is
      // no count.
      const std::string_view digits = line.substr(0, at);
      std::int64_t words = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), words);
      // The number must fill all the text before the phrase, so "12x words read from" is not taken
      // as 12.
      if (ec == std::errc{} && end == digits.data() + digits.size() && words >= 0) {
        parsed.wordsRead = words;
      }
    } else if (line.starts_with("Stop at ")) {
      parsed.stop = std::string(line);
      // A later stop replaces an earlier one, and with it the verdict that the run reached its
      // end.
      parsed.stoppedAtEnd = false;
      afterStop = true;
      // Skips the reset at the foot of the loop, so the flag lives for exactly one more line: the
      // write event counts only directly below its stop line.
      continue;
    } else if (afterStop && line.starts_with("Event `write' at variables[0x0]")) {
      parsed.stoppedAtEnd = true;
    } else if (line.starts_with("Simulated ")) {
      if (const std::size_t open = line.find('('); open != std::string_view::npos) {
        parsed.simulatedSeconds = LeadingNumber(line.substr(open + 1));
      }
    } else if (line.starts_with("Host usage: ")) {
      parsed.hostSeconds = LeadingNumber(line.substr(12));
    } else if (parsed.problem.empty() && IsProblem(line)) {
      parsed.problem = std::string(line);
    }
    afterStop = false;
  }
  return parsed;
}

std::string SimulatorFailureReason(const SimulatorLog& parsed, std::string_view log) {
  if (!parsed.problem.empty()) return QuotedInput(parsed.problem, ReasonLength);
  // A stop at the end variable is the expected one and explains no failure, so it is passed over.
  if (!parsed.stop.empty() && !parsed.stoppedAtEnd) return QuotedInput(parsed.stop, ReasonLength);
  // Without this trimming a log that ends in a newline would give an empty last line.
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == ' ')) {
    log.remove_suffix(1);
  }
  const std::size_t cut = log.rfind('\n');
  const std::string_view last = cut == std::string_view::npos ? log : log.substr(cut + 1);
  return last.empty() ? "it wrote nothing" : QuotedInput(last, ReasonLength);
}

}  // namespace tamrix
