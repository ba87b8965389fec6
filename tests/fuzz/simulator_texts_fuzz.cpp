// What the program reads of a firmware image and of the simulator, on
// fuzzed texts: the Intel HEX check accepts only what fits the program
// memory or names a line that is there, and the log and progress readers
// take anything, cut anywhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/simulate/intel_hex.h"
#include "core/simulate/result_progress.h"
#include "core/simulate/simulator_log.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrix;
  fuzz::FuzzInput input(data, size);
  const std::size_t piece = input.TakeByte() % 64 + 1;
  const std::string_view text = input.Rest();

  IntelHexSummary summary;
  std::string error;
  if (CheckIntelHex(text, summary, error)) {
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(summary.dataBytes > 0);
    FUZZ_CHECK(summary.highestByte < ProgramMemoryBytes);
    FUZZ_CHECK(static_cast<std::uint64_t>(summary.dataBytes) <= text.size() / 2);
  } else {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.size() < 400);
  }

  const SimulatorLog log = ReadSimulatorLog(text);
  FUZZ_CHECK(log.version.size() <= text.size());
  const std::string reason = SimulatorFailureReason(log, text);
  FUZZ_CHECK(!reason.empty() && reason.size() < 1000);

  ResultProgress whole;
  whole.Feed(text);
  ResultProgress cut;
  for (std::size_t at = 0; at < text.size(); at += piece) cut.Feed(text.substr(at, piece));
  FUZZ_CHECK(whole.Microseconds() == cut.Microseconds());
  FUZZ_CHECK(whole.Microseconds() >= 0 && whole.Microseconds() <= 99'000'000);
  return 0;
}
