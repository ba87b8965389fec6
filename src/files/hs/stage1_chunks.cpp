#include "files/hs/stage1_chunks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/conversions.h"
#include "core/global_state.h"
#include "files/hs/normalised_line.h"
#include "files/hs/raw_line_shapes.h"

namespace tamrix {
namespace {

// Bytes read past the chunk's end, so that the kept part of its last line
// is in hand, and what follows it tells whether the line goes on beyond.
constexpr std::int64_t LineOverhang = NormalisedLine::MaxLength + 2;

// The runs of parsed lines in time order that fill a block well, cut at
// BlockEvents events; shorter runs are left to the ordered pass.
void PrepareRuns(const PreparedIds& ids, ParsedChunk& chunk) {
  const std::vector<ChunkLine>& lines = chunk.lines;
  const std::vector<AppendedEvent>& records = chunk.events;
  std::size_t record = 0;
  std::size_t line = 0;
  // A line earlier than one before it is reported by the ordered pass, and
  // so are those after it until the time is back: no run starts there.
  std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  while (line < lines.size()) {
    if (!lines[line].fast) {
      ++line;
      continue;
    }
    if (records[record].time < highest) {
      ++line;
      ++record;
      continue;
    }
    const std::size_t firstLine = line;
    const std::size_t firstRecord = record;
    std::size_t events = 0;
    std::int32_t time = records[record].time;
    while (line < lines.size() && lines[line].fast && records[record].time >= time &&
           events < BlockEvents) {
      time = records[record].time;
      highest = time;
      events += records[record].port != AppendedEvent::MarkOnly ? 1 : 0;
      ++line;
      ++record;
    }
    if (events < MinBlockEvents) continue;
    PreparedRun& run = chunk.prepared.emplace_back();
    run.firstLine = static_cast<std::uint32_t>(firstLine);
    run.lineCount = static_cast<std::uint32_t>(line - firstLine);
    run.firstRecord = static_cast<std::uint32_t>(firstRecord);
    PrepareBlock(std::span(records).subspan(firstRecord, record - firstRecord),
                 chunk.remarks.data(), ids, run.block);
  }
}

}  // namespace

void ParseChunk(const BlockInput& input, std::int64_t start, std::int64_t end,
                const ChunkRules& rules, ParsedChunk& chunk) {
  chunk.lines.clear();
  chunk.events.clear();
  chunk.remarks.clear();
  chunk.prepared.clear();
  chunk.endOfText = false;
  chunk.readError = false;

  // From the byte before the chunk, which tells whether a line starts at its
  // first byte.
  const std::int64_t size = input.Size();
  const std::int64_t from = start > 0 ? start - 1 : 0;
  const std::int64_t to = std::max(from, std::min(size, end + LineOverhang));
  const auto wanted = static_cast<std::size_t>(to - from);
  if (chunk.capacity_ < wanted) {
    chunk.bytes_ = std::make_unique_for_overwrite<char[]>(wanted);
    chunk.capacity_ = wanted;
  }
  const char* base = chunk.bytes_.get();
  const std::int64_t got = wanted > 0 ? input.ReadAt(from, chunk.bytes_.get(), wanted) : 0;
  if (got < 0) {
    chunk.readError = true;
    return;
  }
  const std::int64_t have = from + got;  // the file's bytes in hand end here
  const auto at = [&](std::int64_t offset) { return base + (offset - from); };

  // Where the text ends, when that is in hand: at the first Ctrl-Z, or at
  // the end of the file.
  std::int64_t textEnd = have;
  bool textEndsHere = got < static_cast<std::int64_t>(wanted) || have >= size;
  if (have > start) {
    if (const void* z = std::memchr(at(start), CtrlZ, static_cast<std::size_t>(have - start))) {
      textEnd = static_cast<const char*>(z) - base + from;
      textEndsHere = true;
    }
  }
  chunk.endOfText = textEndsHere && textEnd <= end;
  const std::int64_t last = std::min(end, textEnd);  // lines start before this

  std::int64_t line = start;
  if (start > 0 && (got == 0 || *at(start - 1) != '\n')) {
    const void* lf =
        line < last ? std::memchr(at(line), '\n', static_cast<std::size_t>(last - line)) : nullptr;
    line = lf ? static_cast<const char*>(lf) - base + from + 1 : last;
  }

  AppendedEvent record;
  char remark[RemarkLength];
  while (line < last) {
    const char* text = at(line);
    const void* lf = std::memchr(text, '\n', static_cast<std::size_t>(textEnd - line));
    std::size_t length;
    std::int64_t next;
    if (lf != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - text);
      next = line + static_cast<std::int64_t>(length) + 1;
      if (length > 0 && text[length - 1] == '\r') --length;
    } else if (textEndsHere) {
      length = static_cast<std::size_t>(textEnd - line);
      next = textEnd;
    } else {
      // The line goes on past the bytes in hand, which hold more than its
      // kept part.
      length = NormalisedLine::MaxLength;
      next = end;
    }
    length = std::min(length, NormalisedLine::MaxLength);
    ChunkLine entry;
    entry.offset = static_cast<std::uint32_t>(line - from);
    entry.length = static_cast<std::uint8_t>(length);
    if (rules.fastLines && ReadFastLine(std::string_view(text, length), rules.hso, 0,
                                        rules.maxPortNumber, record, remark)) {
      entry.fast = true;
      if (record.remarkLength > 0) {
        record.remark = static_cast<std::uint32_t>(chunk.remarks.size());
        chunk.remarks.insert(chunk.remarks.end(), remark, remark + record.remarkLength);
      }
      chunk.events.push_back(record);
    }
    chunk.lines.push_back(entry);
    line = next;
  }
  if (rules.ids != nullptr) PrepareRuns(*rules.ids, chunk);
}

}  // namespace tamrix
