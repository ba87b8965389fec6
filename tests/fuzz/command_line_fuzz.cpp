// The command-line parser on fuzzed argument lists (arguments separated by
// NUL bytes): a list either parses into options that agree with each other
// or is refused with a message.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "core/startup.h"
#include "fuzz/fuzz_check.h"

namespace {

// A byte count by checked arithmetic: digits and an optional K, M or G.
std::optional<std::uint64_t> ReferenceByteCount(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    const char last = text.back();
    if (last == 'k' || last == 'K') unit = 1024;
    if (last == 'm' || last == 'M') unit = 1024 * 1024;
    if (last == 'g' || last == 'G') unit = 1024 * 1024 * 1024;
    if (unit != 1) text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value)) {
      return std::nullopt;
    }
  }
  if (__builtin_mul_overflow(value, unit, &value)) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= text.size() && args.size() < 64) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& arg : args) FUZZ_CHECK(ParseByteCount(arg) == ReferenceByteCount(arg));

  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(!(options.keys && options.keysFile));
  FUZZ_CHECK(options.headless || (!options.keys && !options.keysFile));
  FUZZ_CHECK(!options.keysFile || !options.keysFile->empty());
  for (const auto& [name, path] : options.devices) FUZZ_CHECK(!name.empty() && !path.empty());
  FUZZ_CHECK(options.arguments.size() <= args.size());
  const CommandLine commandLine = ParseProgramArguments(options.arguments);
  FUZZ_CHECK(commandLine.fileName.empty() || !options.arguments.empty());
  return 0;
}
