// The batch conversion: one file read through the store and written in
// another format, without a window.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "files/vcd/vcd_mapping.h"
#include "files/vcd/vcd_writer.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace tamrix {

struct ConvertRequest {
  std::string input;
  std::string output;
  int run = 0;  // 0: not given (the first run)
  std::vector<VcdPortMap> maps;
  bool remarks = true;
  bool scalars = false;  // one wire per pin in a VCD output
};

// Exit codes of a conversion.
inline constexpr int ConvertOk = 0;
inline constexpr int ConvertRefused = 1;  // a line refused, or a file failed
inline constexpr int ConvertUsage = 2;

// An input of a batch command: an HSI file, a run of an HSO file (1 is the
// first; 0: not given, the first) or a VCD file with its port mappings.
struct BatchInput {
  std::string path;
  int run = 0;
  std::vector<VcdPortMap> maps;
};

// Whether the name's extension is one of .HSI, .HSO, .VCD (any case), and
// which.
bool IsBatchFormat(std::string_view name);
bool IsHsoName(std::string_view name);
bool IsVcdName(std::string_view name);

// Reads the input into the store (empty, of a fresh GlobalState with its
// message table) as the conversion reads it; broken lines and refused
// values go to `err` as "IN:LINE: message", are skipped and set `refused`.
// ConvertOk, ConvertRefused (the input could not be read; the message is
// on `err`) or ConvertUsage.
int ReadBatchInput(const BatchInput& input, GlobalState& g, Store& store, FileSystem& files,
                   std::ostream& err, bool& refused);

// Compacts the store and writes it to `output` in the kind its extension
// names (.HSI, .HSO or .VCD, with `options` for a VCD). The file is
// replaced only when it was written completely. ConvertOk, or
// ConvertRefused with the reason on `err`.
int WriteBatchOutput(Store& store, const std::string& output, const VcdWriteOptions& options,
                     FileSystem& files, std::ostream& err);

// Converts; problems go to `err` as "IN:LINE: message". The output is
// replaced only when it was written completely.
int RunConversion(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err);

}  // namespace tamrix
