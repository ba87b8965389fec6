/*
 * Follows a growing result file and keeps only the latest time it shows. Feed cuts the bytes into
 * lines and hands each finished one to Line. Line first looks for the time scale in the header;
 * once $enddefinitions has passed, it reads the # stamps alone and converts them with that scale.
 */
#include "core/simulate/result_progress.h"

#include <charconv>

#include "core/conversions.h"

namespace tamrix {
namespace {

// The cap fits an int32, so the narrowing at the end of Line loses nothing.
constexpr std::int32_t MaxMicroseconds = 99'000'000;

// "1ps", "10 ns", "1 us" (the text after $timescale) in picoseconds per
// unit; 0 when it is not one of those.
std::uint64_t PicosecondsOf(std::string_view text) {
  std::uint64_t number = 0;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Zero stands for "no scale" and is never stored, because Line divides by the scale.
  if (ec != std::errc{} || number == 0) return 0;
  std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  if (unit.starts_with("fs")) return number >= 1000 ? number / 1000 : 0;
  if (unit.starts_with("ps")) return number;
  if (unit.starts_with("ns")) return number * 1'000;
  if (unit.starts_with("us")) return number * 1'000'000;
  if (unit.starts_with("ms")) return number * 1'000'000'000;
  if (unit.starts_with("s")) return number * 1'000'000'000'000;
  return 0;
}

}  // namespace

std::string ReachedOfEnd(std::int32_t reachedUs, std::int32_t endUs) {
  std::string reached = std::to_string(reachedUs);
  std::string end = std::to_string(endUs);
  GroupDigits(reached);
  GroupDigits(end);
  return reached + " of " + end + " us";
}

void ResultProgress::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t cut = bytes.find('\n');
    // The rest may be half a stamp, such as "#12" of "#1234", so it waits for its newline and is
    // not read yet.
    if (cut == std::string_view::npos) {
      partial_.append(bytes);
      return;
    }
    if (partial_.empty()) {
      Line(bytes.substr(0, cut));
    } else {
      partial_.append(bytes.substr(0, cut));
      Line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(cut + 1);
  }
}

void ResultProgress::Line(std::string_view line) {
  if (definitions_) {
    if (const std::size_t at = line.find("$timescale"); at != std::string_view::npos) {
      if (const std::uint64_t ps = PicosecondsOf(line.substr(at + 10)); ps > 0) {
        picosecondsPerUnit_ = ps;
      }
    }
    // Looked for after the time scale, so that one line may hold both.
    if (line.find("$enddefinitions") != std::string_view::npos) definitions_ = false;
    return;
  }
  if (line.empty() || line[0] != '#') return;
  std::uint64_t stamp = 0;
  const auto [end, ec] = std::from_chars(line.data() + 1, line.data() + line.size(), stamp);
  static_cast<void>(end);
  // A stamp that is no number or overflows 64 bits leaves the last time standing.
  if (ec != std::errc{}) return;
  // Comparing in file units before multiplying keeps the product from overflowing. At 1 ns the
  // scale is 1000 and the limit 99 000 000 000 units; stamp 5000 becomes 5 us.
  const std::uint64_t limitUnits = std::uint64_t{MaxMicroseconds} * 1'000'000 / picosecondsPerUnit_;
  const std::uint64_t us =
      stamp > limitUnits ? MaxMicroseconds : stamp * picosecondsPerUnit_ / 1'000'000;
  microseconds_ = static_cast<std::int32_t>(us);
}

}  // namespace tamrix
