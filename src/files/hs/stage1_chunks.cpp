#include "files/hs/stage1_chunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "core/conversions.h"
#include "files/hs/normalised_line.h"
#include "files/hs/raw_line_shapes.h"

namespace tamrix {
namespace {

// Bytes read past the chunk's end, so that the kept part of its last line
// is in hand, and what follows it tells whether the line goes on beyond.
constexpr std::int64_t LineOverhang = NormalisedLine::MaxLength + 2;

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

static_assert(PlainHsoLine::WholePort == AppendedEvent::WholePort);

void AddFastLine(const FastLine& fast, ParsedChunk& chunk) {
  AppendedEvent record;
  record.time = fast.time;
  if (fast.interrupt) {
    record.port = AppendedEvent::MarkOnly;
  } else {
    record.port =
        static_cast<std::uint8_t>(HexValue(fast.portName[0]) * 16 + HexValue(fast.portName[1]));
    record.value = fast.value;
    record.bit = fast.bitMode ? static_cast<std::uint8_t>(fast.bit) : AppendedEvent::WholePort;
    if (fast.remarkLength > 0) {
      record.remark = static_cast<std::uint32_t>(chunk.remarks.size());
      record.remarkLength = static_cast<std::uint8_t>(fast.remarkLength);
      const std::string_view remark = fast.Remark();
      chunk.remarks.insert(chunk.remarks.end(), remark.begin(), remark.end());
    }
  }
  chunk.events.push_back(record);
}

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

std::span<const std::string_view> PortNamesByNumber() {
  static const std::array<char, 512> texts = [] {
    std::array<char, 512> t{};
    for (int i = 0; i < 256; ++i) {
      t[static_cast<std::size_t>(2 * i)] = HexDigits[static_cast<std::size_t>(i >> 4)];
      t[static_cast<std::size_t>(2 * i + 1)] = HexDigits[static_cast<std::size_t>(i & 15)];
    }
    return t;
  }();
  static const std::array<std::string_view, 256> names = [] {
    std::array<std::string_view, 256> n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = std::string_view(texts.data() + 2 * i, 2);
    return n;
  }();
  return names;
}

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

  FastLine fast;
  PlainHsoLine plain;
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
    if (rules.fastLines) {
      const std::string_view raw(text, length);
      if (rules.hso && ReadPlainHsoLine(raw, 0, rules.maxPortNumber, plain)) {
        entry.fast = true;
        AppendedEvent& record = chunk.events.emplace_back();
        record.time = plain.time;
        record.port = plain.port;
        record.value = plain.value;
        record.bit = plain.bit;
      } else if (ReadFastLineAnyShape(raw, rules.hso, 0, rules.maxPortNumber, fast)) {
        entry.fast = true;
        AddFastLine(fast, chunk);
      }
    }
    chunk.lines.push_back(entry);
    line = next;
  }
  if (rules.ids != nullptr) PrepareRuns(*rules.ids, chunk);
}

}  // namespace tamrix
