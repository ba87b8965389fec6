// The reader on fuzzed HSO files.
#include "fuzz/reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamrix::fuzz::FuzzReader(data, size, tamrix::FileKind::Hso);
  return 0;
}
