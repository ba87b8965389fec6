// The first stage of the parallel reader: one chunk of the file, cut into
// the lines that start in it, with the common event and interrupt lines
// already parsed into the store's bulk records. Every other line is only
// marked, for the per-line reader that takes the lines in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "core/store/store_prepared.h"
#include "files/hs/hex_fields.h"
#include "platform/file_system.h"

namespace tamrix {

// One line of a chunk: where its text (line end taken off, at most 255
// characters) lies in the chunk's bytes.
struct ChunkLine {
  std::uint32_t offset = 0;
  std::uint8_t length = 0;
  bool fast = false;  // parsed: the next record of `events` holds it
};

struct ChunkRules {
  bool hso = false;
  std::uint8_t maxPortNumber = 3;
  bool fastLines = true;
  // When set, long runs of parsed lines are made into prepared blocks.
  const PreparedIds* ids = nullptr;
};

// A run of parsed lines in time order, made into a block ready for the
// store: lines [firstLine, firstLine + lineCount), whose records begin at
// firstRecord.
struct PreparedRun {
  std::uint32_t firstLine = 0;
  std::uint32_t lineCount = 0;
  std::uint32_t firstRecord = 0;
  PreparedBlock block;
};

struct ParsedChunk {
  std::vector<ChunkLine> lines;
  std::vector<AppendedEvent> events;  // one per fast line, in line order
  std::vector<char> remarks;          // their remark texts, upper case
  std::vector<PreparedRun> prepared;  // in line order
  bool endOfText = false;             // the text ends in this chunk
  bool readError = false;

  std::string_view Text(const ChunkLine& line) const {
    return {bytes_.get() + line.offset, line.length};
  }

 private:
  friend void ParseChunk(const BlockInput&, std::int64_t, std::int64_t, const ChunkRules&,
                         ParsedChunk&);
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

// The lines of the file's text that start in [start, end): the text ends at
// the end of the file or at its first Ctrl-Z, and lines end at LF (a CR
// before it is dropped), exactly as the line-by-line reader splits them.
void ParseChunk(const BlockInput& input, std::int64_t start, std::int64_t end,
                const ChunkRules& rules, ParsedChunk& chunk);

}  // namespace tamrix
