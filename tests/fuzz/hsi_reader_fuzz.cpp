// The reader on fuzzed HSI files.
#include "fuzz/reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamrix::fuzz::FuzzReader(data, size, tamrix::FileKind::Hsi);
  return 0;
}
