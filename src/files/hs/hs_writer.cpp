// WriteHsFile: the whole store as HSI or HSO text.
//
// The events are merged with the interrupt marks (HSO): a mark is written
// before the first event later than it (events first at equal times). Each
// port's last written value decides between a pin and a port line. The
// parallel way cuts the event list into chunks, each with the marks that
// precede its events; workers format the chunks, and the calling thread
// writes them in order, putting in the first line of each port in a chunk,
// which only the chunks before it decide.
#include "files/hs/hs_writer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/common/ordered_pipeline.h"
#include "files/common/written_events.h"
#include "files/hs/hs_format.h"
#include "files/hs/writer_lines.h"
#include "platform/worker_threads.h"

namespace tamrix {
namespace {

constexpr std::string_view LineEnd = "\r\n";

bool WriteUserNames(Store& store, TextOutput& output) {
  std::string line;
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    if (!port.UserName.empty()) {
      line = ";@P" + port.Name + "\t" + port.UserName;
      if (!output.WriteLine(line)) return false;
    }
    for (int pin = 0; pin <= port.HighBit && pin < 8; ++pin) {
      const std::string& name = port.PinNames[static_cast<std::size_t>(pin)];
      if (name.empty()) continue;
      line = ";@P" + port.Name + "." + static_cast<char>('0' + pin) + "\t" + name;
      if (!output.WriteLine(line)) return false;
    }
  }
  return true;
}

// Line by line, in the calling thread: the plain way.
bool WriteEventsByLines(Store& store, TextOutput& output, FileKind kind, const WritePacer& pacer) {
  const PortSlots slots(store);
  PortSlotCache cache(slots);
  std::vector<std::uint8_t> last(slots.Count(), 0xFF);
  std::array<char, MaxWrittenLine> line;
  Store::EventReader events(store);

  const std::int64_t eventCount = store.EventCount();
  const std::int64_t markCount = kind == FileKind::Hso ? store.MarkCount() : 0;
  std::int64_t e = 0;
  std::int64_t m = 0;
  int untilCheck = PacerCheckLines;
  while (e < eventCount || m < markCount) {
    if (--untilCheck == 0) {
      untilCheck = PacerCheckLines;
      if (pacer && !pacer()) return false;
    }
    const bool writeEvent =
        e < eventCount && (m >= markCount || events.EventTime(e) <= store.MarkTime(m));
    if (writeEvent) {
      const EventPos at = e++;
      const EventView event = events.Event(at);
      std::uint8_t mask = 0xFF;
      std::uint8_t& written = last[cache.SlotOf(event.Port, mask)];
      if (!WrittenEvent(events, at, event, mask)) continue;
      char* end = PutEventLine(line.data(), kind, event, written);
      if (!output.WriteLine(std::string_view(line.data(), end - line.data()))) return false;
      written = event.Value;
    } else {
      char* end = PutMarkLine(line.data(), store.MarkTime(m++));
      if (!output.WriteLine(std::string_view(line.data(), end - line.data()))) return false;
    }
  }
  return true;
}

// A chunk's text. The first written event of each port in the chunk
// depends on the value last written before the chunk, which only the
// lines before it tell: that line is left out of the text, to be put in
// when the chunk is written in order.
struct TextPiece {
  struct Gap {
    std::size_t offset;  // where the line belongs in the text
    std::int64_t event;
    std::size_t slot;
  };
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;
  std::vector<Gap> gaps;
  std::vector<std::int16_t> lastWritten;  // per slot at the chunk's end; -1: none in it
};

class ParallelWriter {
 public:
  ParallelWriter(Store& store, FileKind kind, const WriterOptions& options)
      : store_(store), kind_(kind), slots_(store), threads_(WorkerThreads(options.threads)) {
    const std::int64_t step = options.chunkEvents > 0 ? options.chunkEvents : WriterChunkEvents;
    for (std::int64_t at = 0; at < store.EventCount(); at += step) bounds_.push_back(at);
    bounds_.push_back(store.EventCount());
  }

  std::size_t Chunks() const { return bounds_.size() - 1; }
  // False when the chunks cannot be written apart (marks with events out of
  // time order).
  bool Prepare();
  bool Write(TextOutput& output, const WritePacer& pacer);

 private:
  bool Ordered(std::size_t chunk) const;
  void Format(std::size_t chunk, TextPiece& piece) const;

  Store& store_;
  const FileKind kind_;
  const PortSlots slots_;
  const int threads_;
  std::vector<std::int64_t> bounds_;      // chunk k: events [bounds_[k], bounds_[k+1])
  std::vector<std::int64_t> markBounds_;  // chunk k: marks [markBounds_[k], ...[k+1])
};

bool ParallelWriter::Ordered(std::size_t chunk) const {
  return Store::EventReader(store_).InTimeOrder(bounds_[chunk], bounds_[chunk + 1]);
}

bool ParallelWriter::Prepare() {
  markBounds_.assign(Chunks() + 1, 0);
  const std::int64_t markCount = kind_ == FileKind::Hso ? store_.MarkCount() : 0;
  if (markCount == 0) return true;

  // Mark j is written before the first event later than every mark up to
  // it, when the events are in time order: the chunks before an event take
  // exactly the marks whose running largest time is below its time.
  std::vector<char> ordered(Chunks(), 1);
  const auto lanes = static_cast<std::size_t>(threads_);
  RunOnThreads(lanes, [&](std::size_t t) {
    for (std::size_t k = t; k < Chunks(); k += lanes) ordered[k] = Ordered(k) ? 1 : 0;
  });
  if (std::find(ordered.begin(), ordered.end(), 0) != ordered.end()) return false;
  const std::span<const std::int32_t> marks = store_.MarkTimes();
  std::vector<std::int32_t> largest(marks.size());
  std::int32_t running = INT32_MIN;
  for (std::size_t j = 0; j < marks.size(); ++j) largest[j] = running = std::max(running, marks[j]);
  for (std::size_t k = 1; k < Chunks(); ++k) {
    const std::int32_t before = store_.EventTime(bounds_[k] - 1);
    markBounds_[k] = std::lower_bound(largest.begin(), largest.end(), before) - largest.begin();
  }
  markBounds_[Chunks()] = markCount;
  return true;
}

void ParallelWriter::Format(std::size_t chunk, TextPiece& piece) const {
  const std::int64_t begin = bounds_[chunk];
  const std::int64_t end = bounds_[chunk + 1];
  std::int64_t m = markBounds_[chunk];
  const std::int64_t markEnd = markBounds_[chunk + 1];
  const auto lines = static_cast<std::size_t>(end - begin + markEnd - m);
  const std::size_t room = lines * (MaxWrittenLine + LineEnd.size());
  if (piece.capacity < room) {
    piece.data = std::make_unique_for_overwrite<char[]>(room);
    piece.capacity = room;
  }
  piece.gaps.clear();
  piece.lastWritten.assign(slots_.Count(), -1);
  PortSlotCache cache(slots_);
  // The workers read the store at once, each from its own place.
  Store::EventReader events(store_);
  char* const text = piece.data.get();
  char* out = text;
  std::int64_t e = begin;
  while (e < end || m < markEnd) {
    if (e < end && (m >= markEnd || events.EventTime(e) <= store_.MarkTime(m))) {
      const EventView event = events.Event(e);
      std::uint8_t mask = 0xFF;
      const std::size_t slot = cache.SlotOf(event.Port, mask);
      std::int16_t& last = piece.lastWritten[slot];
      if (WrittenEvent(events, e, event, mask)) {
        if (last < 0) {
          piece.gaps.push_back({static_cast<std::size_t>(out - text), e, slot});
        } else {
          out = PutEventLine(out, kind_, event, static_cast<std::uint8_t>(last));
          *out++ = '\r';
          *out++ = '\n';
        }
        last = event.Value;
      }
      ++e;
    } else {
      out = PutMarkLine(out, store_.MarkTime(m++));
      *out++ = '\r';
      *out++ = '\n';
    }
  }
  piece.size = static_cast<std::size_t>(out - text);
}

bool ParallelWriter::Write(TextOutput& output, const WritePacer& pacer) {
  OrderedPipeline<TextPiece> pipeline(
      Chunks(), threads_, [this](std::size_t k, TextPiece& piece) { Format(k, piece); });
  std::vector<std::uint8_t> written(slots_.Count(), 0xFF);
  std::array<char, MaxWrittenLine + 2> line;
  for (std::size_t k = 0; k < Chunks(); ++k) {
    if (pacer && !pacer()) return false;
    const TextPiece& piece = pipeline.Take(k);
    if (k == 0) {
      // The chunks hold equal numbers of events: the first tells about how
      // long the text is, and the file can set room aside for all of it.
      output.ExpectBytes((piece.size + MaxWrittenLine * piece.gaps.size()) * Chunks() / 16 * 17);
    }
    std::size_t from = 0;
    for (const TextPiece::Gap& gap : piece.gaps) {
      char* end = PutEventLine(line.data(), kind_, store_.Event(gap.event), written[gap.slot]);
      *end++ = '\r';
      *end++ = '\n';
      if (!output.WriteBytes(std::string_view(piece.data.get() + from, gap.offset - from)) ||
          !output.WriteBytes(std::string_view(line.data(), end - line.data()))) {
        return false;
      }
      from = gap.offset;
    }
    if (!output.WriteBytes(std::string_view(piece.data.get() + from, piece.size - from))) {
      return false;
    }
    for (std::size_t slot = 0; slot < written.size(); ++slot) {
      if (piece.lastWritten[slot] >= 0) {
        written[slot] = static_cast<std::uint8_t>(piece.lastWritten[slot]);
      }
    }
    pipeline.Release(k);
  }
  return true;
}

}  // namespace

bool WriteHsFile(Store& store, TextOutput& output, FileKind kind, const WriterOptions& options) {
  store.FirstEvent();
  store.FirstMark();
  bool written = false;
  bool done = false;
  if (options.parallel) {
    ParallelWriter writer(store, kind, options);
    try {
      if (writer.Chunks() >= 2 && writer.Prepare()) {
        written = writer.Write(output, options.pacer);
        done = true;
      }
    } catch (const std::system_error&) {
      // No worker thread could be made, before anything was written.
    }
  }
  if (!done) written = WriteEventsByLines(store, output, kind, options.pacer);
  if (!written || !WriteUserNames(store, output)) return false;
  store.FirstPort();
  return true;
}

}  // namespace tamrix
