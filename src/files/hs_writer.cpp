// WriteHsFile: the whole store as HSI or HSO text.
//
// The events are merged with the interrupt marks (HSO): a mark is written
// before the first event later than it (events first at equal times). Each
// port's last written value decides between a pin and a port line. The
// parallel way cuts the event list into chunks: a first pass finds the last
// written value of every port in each chunk, so that each chunk knows the
// values at its start, and the marks fall to the chunk of the event they
// precede; then workers format the chunks and the calling thread writes
// them in order.
#include "files/hs_writer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/hs_format.h"
#include "files/hs_writer_lines.h"
#include "files/ordered_pipeline.h"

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
bool WriteEventsByLines(Store& store, TextOutput& output, FileKind kind) {
  const PortSlots slots(store);
  PortSlotCache cache(slots);
  std::vector<std::uint8_t> last(slots.Count(), 0xFF);
  std::array<char, MaxWrittenLine> line;

  const std::int64_t eventCount = store.EventCount();
  const std::int64_t markCount = kind == FileKind::Hso ? store.MarkCount() : 0;
  std::int64_t e = 0;
  std::int64_t m = 0;
  while (e < eventCount || m < markCount) {
    const bool writeEvent =
        e < eventCount && (m >= markCount || store.EventTime(e) <= store.MarkTime(m));
    if (writeEvent) {
      const EventView event = store.Event(e++);
      std::uint8_t mask = 0xFF;
      std::uint8_t& written = last[cache.SlotOf(event.Port, mask)];
      if (!WrittenEvent(event, mask)) continue;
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

// A chunk's text.
struct TextPiece {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;
};

// What the first pass learns of one chunk of events.
struct ChunkSummary {
  std::vector<std::int16_t> lastWritten;  // per slot; -1: none in the chunk
  bool ordered = true;                    // times not decreasing, also from the chunk before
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
  // False when the chunks cannot be written apart (events out of time order).
  bool Prepare();
  bool Write(TextOutput& output);

 private:
  void Summarise(std::size_t chunk, ChunkSummary& summary) const;
  void Format(std::size_t chunk, TextPiece& piece) const;

  Store& store_;
  const FileKind kind_;
  const PortSlots slots_;
  const int threads_;
  std::vector<std::int64_t> bounds_;              // chunk k: events [bounds_[k], bounds_[k+1])
  std::vector<std::vector<std::uint8_t>> start_;  // per chunk, the last written values before it
  std::vector<std::int64_t> markBounds_;          // chunk k: marks [markBounds_[k], ...[k+1])
};

void ParallelWriter::Summarise(std::size_t chunk, ChunkSummary& summary) const {
  PortSlotCache cache(slots_);
  summary.lastWritten.assign(slots_.Count(), -1);
  summary.ordered = true;
  const std::int64_t begin = bounds_[chunk];
  std::int32_t previous = begin > 0 ? store_.EventTime(begin - 1) : INT32_MIN;
  for (std::int64_t e = begin; e < bounds_[chunk + 1]; ++e) {
    const EventView event = store_.Event(e);
    if (event.Time < previous) summary.ordered = false;
    previous = event.Time;
    std::uint8_t mask = 0xFF;
    const std::size_t slot = cache.SlotOf(event.Port, mask);
    if (WrittenEvent(event, mask)) summary.lastWritten[slot] = event.Value;
  }
}

bool ParallelWriter::Prepare() {
  std::vector<ChunkSummary> summaries(Chunks());
  {
    std::vector<std::jthread> workers;
    const auto count = static_cast<std::size_t>(threads_);
    for (std::size_t t = 0; t < count; ++t) {
      workers.emplace_back([&, t] {
        for (std::size_t k = t; k < Chunks(); k += count) Summarise(k, summaries[k]);
      });
    }
  }
  start_.assign(Chunks(), std::vector<std::uint8_t>(slots_.Count(), 0xFF));
  for (std::size_t k = 0; k < Chunks(); ++k) {
    if (!summaries[k].ordered) return false;
    if (k + 1 == Chunks()) break;
    start_[k + 1] = start_[k];
    for (std::size_t s = 0; s < slots_.Count(); ++s) {
      if (summaries[k].lastWritten[s] >= 0) {
        start_[k + 1][s] = static_cast<std::uint8_t>(summaries[k].lastWritten[s]);
      }
    }
  }

  // Mark j is written before the first event later than every mark up to
  // it (the events being in time order): the chunks before an event take
  // exactly the marks whose running largest time is below its time.
  markBounds_.assign(Chunks() + 1, 0);
  const std::int64_t markCount = kind_ == FileKind::Hso ? store_.MarkCount() : 0;
  std::vector<std::int32_t> largest(static_cast<std::size_t>(markCount));
  for (std::int64_t j = 0; j < markCount; ++j) {
    const std::int32_t time = store_.MarkTime(j);
    largest[static_cast<std::size_t>(j)] = j > 0 ? std::max(largest[j - 1], time) : time;
  }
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
  PortSlotCache cache(slots_);
  std::vector<std::uint8_t> last = start_[chunk];
  char* out = piece.data.get();
  std::int64_t e = begin;
  while (e < end || m < markEnd) {
    if (e < end && (m >= markEnd || store_.EventTime(e) <= store_.MarkTime(m))) {
      const EventView event = store_.Event(e++);
      std::uint8_t mask = 0xFF;
      std::uint8_t& written = last[cache.SlotOf(event.Port, mask)];
      if (!WrittenEvent(event, mask)) continue;
      out = PutEventLine(out, kind_, event, written);
      written = event.Value;
    } else {
      out = PutMarkLine(out, store_.MarkTime(m++));
    }
    *out++ = '\r';
    *out++ = '\n';
  }
  piece.size = static_cast<std::size_t>(out - piece.data.get());
}

bool ParallelWriter::Write(TextOutput& output) {
  OrderedPipeline<TextPiece> pipeline(
      Chunks(), threads_, [this](std::size_t k, TextPiece& piece) { Format(k, piece); });
  for (std::size_t k = 0; k < Chunks(); ++k) {
    const TextPiece& piece = pipeline.Take(k);
    if (!output.WriteLines(std::string_view(piece.data.get(), piece.size))) return false;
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
    if (writer.Chunks() >= 2 && writer.Prepare()) {
      written = writer.Write(output);
      done = true;
    }
  }
  if (!done) written = WriteEventsByLines(store, output, kind);
  if (!written || !WriteUserNames(store, output)) return false;
  store.FirstPort();
  return true;
}

}  // namespace tamrix
