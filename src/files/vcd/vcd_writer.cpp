#include "files/vcd/vcd_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/tables.h"
#include "files/common/ordered_pipeline.h"
#include "files/common/written_events.h"
#include "files/hs/hs_format.h"
#include "files/vcd/vcd_format.h"
#include "files/vcd/vcd_names.h"
#include "platform/worker_threads.h"

namespace tamrix {
namespace {

constexpr std::size_t FlushSize = 1 << 20;
constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::max();

// "b" and the eight bits of every byte value, most significant first.
struct BitTexts {
  BitTexts() {
    for (int v = 0; v < 256; ++v) {
      for (int b = 0; b < 8; ++b) text[v][b] = (v >> (7 - b)) & 1 ? '1' : '0';
    }
  }
  std::array<std::array<char, 8>, 256> text;
};
const BitTexts Bits;

// The longest pin code that the pin lines of a port hold.
constexpr std::size_t PinLineCode = 6;

struct PortCodes {
  std::string vector;
  std::array<std::string, 8> pins;
  std::string remark;
  // Each pin's change line with room for its state in front ("?!\n"), for
  // writing the changed pins of a port without a branch for each: every
  // line is put down and the place moves on by its length only when the
  // pin changed. Empty lengths: some pin code is too long for it.
  std::array<std::array<char, 8>, 8> pinLines{};
  std::array<std::uint8_t, 8> pinLength{};

  void MakePinLines() {
    for (std::size_t b = 0; b < 8; ++b) {
      if (pins[b].size() > PinLineCode) {
        pinLength.fill(0);
        return;
      }
      pinLines[b][0] = '0';
      std::memcpy(pinLines[b].data() + 1, pins[b].data(), pins[b].size());
      pinLines[b][pins[b].size() + 1] = '\n';
      pinLength[b] = static_cast<std::uint8_t>(pins[b].size() + 2);
    }
  }
};

// The identifier codes of the file, made by the header.
struct FileCodes {
  std::vector<PortCodes> ports;
  std::string interrupt;
};

// What one port does at the time being written.
struct PortState {
  std::uint8_t written = 0xFF;  // the value the file shows
  bool remarkShown = false;     // the file shows a remark that is not empty
  bool touched = false;         // an event of this time
  std::uint8_t value = 0xFF;
  std::string_view remark;
};

// Where the interrupt wire stands before a time is written.
struct MarkState {
  std::int64_t mark = 0;  // the next mark to write
  bool high = false;
  std::int64_t pulseEnd = NoTime;
};

// The text being written, in a fixed buffer handed to the output whenever
// it fills: millions of small pieces are appended.
class OutBuffer {
 public:
  explicit OutBuffer(TextOutput& output) : output_(output), data_(new char[Capacity]) {}
  OutBuffer& operator+=(char c) {
    if (size_ == Capacity) Drain();
    data_[size_++] = c;
    return *this;
  }
  OutBuffer& operator+=(std::string_view text) {
    while (!text.empty()) {
      if (size_ == Capacity) Drain();
      const std::size_t n = std::min(text.size(), Capacity - size_);
      std::memcpy(data_.get() + size_, text.data(), n);
      size_ += n;
      text.remove_prefix(n);
    }
    return *this;
  }
  // Room for `size` more bytes (at most the capacity), to be written
  // through the pointer and taken by Advance: the hot paths keep their
  // place in a register.
  char* Room(std::size_t size) {
    if (size_ + size > Capacity) Drain();
    return data_.get() + size_;
  }
  void Advance(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  // Writes what is held; false once any write failed.
  bool Drain() {
    if (size_ > 0 && ok_) ok_ = output_.WriteBytes(std::string_view(data_.get(), size_));
    size_ = 0;
    return ok_;
  }
  bool Ok() const { return ok_; }

 private:
  static constexpr std::size_t Capacity = FlushSize;
  TextOutput& output_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  bool ok_ = true;
};

// The text of one chunk of times, made by a worker thread: it grows as
// needed and is written whole, in order, by the calling thread. The texts
// of the workers lie side by side, and each worker moves its own end for
// every change: each on a cache line of its own.
class alignas(64) ChunkText {
 public:
  ChunkText& operator+=(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  ChunkText& operator+=(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  char* Room(std::size_t size) {
    if (size_ + size > capacity_) {
      const std::size_t grown = std::max(capacity_ * 2, size_ + size + FlushSize);
      std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(grown);
      if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
      data_ = std::move(larger);
      capacity_ = grown;
    }
    return data_.get() + size_;
  }
  void Advance(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void Clear() { size_ = 0; }
  std::string_view Text() const { return {data_.get(), size_}; }
  bool Ok() const { return true; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Takes the events of one time into the port states: the same work for
// the writing and for the look ahead of the parallel way.
class EventGatherer {
 public:
  EventGatherer(const Store& store, const std::vector<std::string_view>& portNames)
      : store_(store), portNames_(portNames), events_(store), states_(portNames.size()) {}

  // The position after the events of `time` from `pos` on (before `end`).
  EventPos GatherEvents(EventPos pos, EventPos end, std::int32_t time) {
    for (; pos < end; ++pos) {
      const EventView event = events_.Event(pos);
      if (event.Time != time) break;
      if (!WrittenEvent(events_, pos, event, 0xFF)) continue;
      const int index = PortIndexOf(event.Port);
      if (index < 0) continue;
      PortState& state = states_[static_cast<std::size_t>(index)];
      if (!state.touched) order_.push_back(static_cast<std::size_t>(index));
      state.touched = true;
      state.value = event.Value;
      state.remark = event.Remark;
    }
    return pos;
  }
  std::int32_t EventTime(EventPos pos) { return events_.EventTime(pos); }
  std::vector<PortState>& States() { return states_; }
  std::vector<std::size_t>& Order() { return order_; }

 protected:
  const Store& store_;
  // The ports with events at the time being written, in the order of their
  // events, so that a reader gets them back in that order.
  std::vector<std::size_t> order_;

 private:
  // The port of an event, by its name; -1 for a name without a port.
  int PortIndexOf(std::string_view name) {
    // Port names are shared texts: the same port gives the same pointer.
    if (name.data() == lastPortName_) return lastPortIndex_;
    int index = -1;
    for (std::size_t i = 0; i < portNames_.size(); ++i) {
      if (portNames_[i] == name) {
        index = static_cast<int>(i);
        break;
      }
    }
    lastPortName_ = name.data();
    lastPortIndex_ = index;
    return index;
  }

  const std::vector<std::string_view>& portNames_;
  // The workers read the store at once, each from its own place.
  Store::EventReader events_;
  std::vector<PortState> states_;
  const char* lastPortName_ = nullptr;
  int lastPortIndex_ = -1;
};

// The value changes of the times, written to a Sink (OutBuffer, ChunkText).
template <class Sink>
class ChangeWriter : public EventGatherer {
 public:
  ChangeWriter(const Store& store, const std::vector<std::string_view>& portNames,
               const FileCodes& codes, const VcdWriteOptions& options, Sink& sink)
      : EventGatherer(store, portNames), codes_(codes), options_(options), sink_(sink) {}

  // Time 0 with every variable's value; the position after its events.
  EventPos Initial(MarkState& marks);
  // With one wire per pin, a time after the last one ends the file: tools
  // that take a sample for each time step up to the next time then show
  // the last change too.
  void Close() {
    if (options_.scalars && lastTime_ >= 0 && lastTime_ < MaxFileTime) Time(lastTime_ + 1);
  }
  // The times from `pos` and the mark state on that come before `limit`:
  // the events before `end`, the marks before `markEnd`.
  void Times(EventPos pos, EventPos end, MarkState& marks, std::int64_t markEnd,
             std::int64_t limit);

 private:
  // Codes are one or two characters: a loop beats a call of memcpy.
  static char* PutCode(char* out, const std::string& code) {
    for (char c : code) *out++ = c;
    return out;
  }
  void ScalarChange(char value, const std::string& code) {
    char* out = sink_.Room(code.size() + 2);
    *out++ = value;
    out = PutCode(out, code);
    *out++ = '\n';
    sink_.Advance(out);
  }
  void VectorChange(std::uint8_t value, const std::string& code) {
    if (code.empty()) return;  // one wire per pin
    char* out = sink_.Room(code.size() + 11);
    *out++ = 'b';
    std::memcpy(out, Bits.text[value].data(), 8);
    out += 8;
    *out++ = ' ';
    out = PutCode(out, code);
    *out++ = '\n';
    sink_.Advance(out);
  }
  void StringChange(std::string_view text, const std::string& code) {
    sink_ += 's';
    scratch_.clear();
    AppendVcdString(scratch_, RemarkText(text, remarkRoom_));
    sink_ += scratch_;
    sink_ += ' ';
    sink_ += code;
    sink_ += '\n';
  }
  void Time(std::int64_t time) {
    lastTime_ = time;
    constexpr std::size_t Longest = 22;  // "#", 20 digits, line end
    char* out = sink_.Room(Longest);
    *out++ = '#';
    out = std::to_chars(out, out + Longest - 2, time).ptr;
    *out++ = '\n';
    sink_.Advance(out);
  }
  // Writes what the gathered events change.
  void WritePortChanges(bool initial);
  // An interrupt mark is a pulse of one microsecond; a mark while the pulse
  // of the one before is still high first drops it, so that every mark
  // gives a rising edge.
  void WriteMarks(std::int64_t time, MarkState& marks, std::int64_t markEnd);

  const FileCodes& codes_;
  const VcdWriteOptions& options_;
  Sink& sink_;
  std::string scratch_;
  std::int64_t lastTime_ = -1;  // the time written last
  std::string remarkRoom_;
};

template <class Sink>
void ChangeWriter<Sink>::WritePortChanges(bool initial) {
  std::vector<PortState>& states = States();
  if (initial) {
    // Every variable gets its value at time 0: the ports without events
    // after those with.
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (!states[i].touched) order_.push_back(i);
    }
  }
  for (const std::size_t i : order_) {
    PortState& state = states[i];
    const PortCodes& codes = codes_.ports[i];
    if (initial) {
      const std::uint8_t value = state.touched ? state.value : state.written;
      VectorChange(value, codes.vector);
      for (std::size_t b = 0; b < 8; ++b) ScalarChange((value >> b) & 1 ? '1' : '0', codes.pins[b]);
      state.written = value;
    } else if (state.touched && state.value != state.written) {
      VectorChange(state.value, codes.vector);
      const unsigned value = state.value;
      const unsigned diff = value ^ state.written;
      if (codes.pinLength[0] > 0) {
        char* out = sink_.Room(8 * 8);
        for (std::size_t b = 0; b < 8; ++b) {
          std::memcpy(out, codes.pinLines[b].data(), 8);
          *out = static_cast<char>('0' + ((value >> b) & 1));
          out += ((diff >> b) & 1) * codes.pinLength[b];
        }
        sink_.Advance(out);
      } else {
        for (std::size_t b = 0; b < 8; ++b) {
          if ((diff >> b) & 1) ScalarChange((value >> b) & 1 ? '1' : '0', codes.pins[b]);
        }
      }
      state.written = state.value;
    } else {
      state.touched = false;
    }
    if (options_.remarks && (state.touched || initial)) {
      // Every remark string starts at the empty text, not undefined.
      if (state.touched && HasRemarkText(state.remark)) {
        StringChange(state.remark, codes.remark);
        state.remarkShown = true;
      } else if (state.remarkShown || initial) {
        StringChange({}, codes.remark);
        state.remarkShown = false;
      }
    }
    state.touched = false;
  }
  order_.clear();
}

template <class Sink>
void ChangeWriter<Sink>::WriteMarks(std::int64_t time, MarkState& marks, std::int64_t markEnd) {
  if (marks.pulseEnd == time) {
    ScalarChange('0', codes_.interrupt);
    marks.high = false;
    marks.pulseEnd = NoTime;
  }
  for (; marks.mark < markEnd && store_.MarkTime(marks.mark) == time; ++marks.mark) {
    if (marks.high) ScalarChange('0', codes_.interrupt);
    ScalarChange('1', codes_.interrupt);
    marks.high = true;
    // A mark at the last time of a file stays high: no file time follows.
    marks.pulseEnd = time < MaxFileTime ? time + 1 : NoTime;
  }
}

template <class Sink>
EventPos ChangeWriter<Sink>::Initial(MarkState& marks) {
  const std::int64_t markCount = store_.MarkCount();
  Time(0);
  sink_ += "$dumpvars\n";
  const EventPos pos = GatherEvents(0, store_.EventCount(), 0);
  WritePortChanges(true);
  if (markCount > 0) {
    const bool atZero = store_.MarkTime(0) <= 0;
    ScalarChange(atZero ? '1' : '0', codes_.interrupt);
    if (atZero) {
      ++marks.mark;
      marks.high = true;
      marks.pulseEnd = 1;
    }
  }
  sink_ += "$end\n";
  for (; marks.mark < markCount && store_.MarkTime(marks.mark) <= 0; ++marks.mark) {
    ScalarChange('0', codes_.interrupt);
    ScalarChange('1', codes_.interrupt);
  }
  return pos;
}

template <class Sink>
void ChangeWriter<Sink>::Times(EventPos pos, EventPos end, MarkState& marks, std::int64_t markEnd,
                               std::int64_t limit) {
  const bool anyMarks = store_.MarkCount() > 0;
  for (;;) {
    std::int64_t time = marks.pulseEnd;
    if (pos < end) time = std::min<std::int64_t>(time, EventTime(pos));
    if (marks.mark < markEnd) time = std::min<std::int64_t>(time, store_.MarkTime(marks.mark));
    if (time == NoTime || time >= limit) break;
    Time(time);
    if (pos < end && EventTime(pos) == time) {
      pos = GatherEvents(pos, end, static_cast<std::int32_t>(time));
      WritePortChanges(false);
    }
    if (anyMarks) WriteMarks(time, marks, markEnd);
    if (!sink_.Ok()) return;
  }
}

// The header: the exact names in a comment, one scope per port with its
// vector, its pins and its remarks (or with one wire per pin only), the
// INTERRUPT wire when there are marks. Gives the codes.
template <class Sink>
FileCodes Header(Store& store, const VcdWriteOptions& options, Sink& buffer) {
  FileCodes file;
  buffer += "$version ";
  buffer += VcdVersionMark;
  buffer += " " TAMRIX_VERSION " $end\n$timescale 1 us $end\n";
  std::vector<VcdPortNames> names;
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    names.push_back({port.Name, port.UserName, port.PinNames});
  }
  std::string text;
  AppendVcdNamesComment(text, names);
  buffer += text;
  const std::vector<VcdPortSignals> signals = VcdSignalNames(names, options.scalars);
  std::uint32_t next = 0;
  // Codes that begin with "#" or "$" would look like times and keywords
  // to simple readers: they are left out.
  const auto newCode = [&next] {
    std::string code = VcdIdentifier(next++);
    while (code[0] == '#' || code[0] == '$') code = VcdIdentifier(next++);
    return code;
  };
  file.ports.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const VcdPortSignals& port = signals[i];
    PortCodes& codes = file.ports[i];
    buffer += "$scope module " + port.scope + " $end\n";
    if (!options.scalars) {
      codes.vector = newCode();
      buffer += "$var wire 8 " + codes.vector + " " + port.vector + " [7:0] $end\n";
    }
    for (std::size_t b = 0; b < 8; ++b) {
      codes.pins[b] = newCode();
      buffer += "$var wire 1 " + codes.pins[b] + " " + port.pins[b] + " $end\n";
    }
    codes.MakePinLines();
    if (options.remarks) {
      codes.remark = newCode();
      buffer += "$var string 1 " + codes.remark + " " + std::string(VcdRemarkName) + " $end\n";
    }
    buffer += "$upscope $end\n";
  }
  if (store.MarkCount() > 0) {
    file.interrupt = newCode();
    buffer += "$var wire 1 " + file.interrupt + " " + std::string(VcdInterruptName) + " $end\n";
  }
  buffer += "$enddefinitions $end\n";
  return file;
}

std::vector<std::string_view> PortNames(Store& store) {
  std::vector<std::string_view> names;
  for (int i = 0; i < store.PortCount(); ++i) names.push_back(store.PortAt(i).Name);
  return names;
}

// What the times of one chunk do to a port's written value and remark,
// whatever they were before: the first time with an event of the port
// changes the value only when it differs from the one before the chunk,
// each later one when it differs from the time before it.
struct PortSummary {
  bool touched = false;
  std::uint8_t first = 0;
  bool firstShown = false;
  std::uint8_t last = 0;
  bool laterChange = false;
  bool laterShown = false;

  void After(PortState& state) const {
    if (!touched) return;
    if (laterChange) {
      state.remarkShown = laterShown;
    } else if (first != state.written) {
      state.remarkShown = firstShown;
    }
    state.written = last;
  }
};

// The times after 0 in chunks of events cut between two times, each
// formatted by a worker thread from the port and mark states that the
// chunks before it leave; the text goes out in order.
class ParallelVcdWriter {
 public:
  ParallelVcdWriter(Store& store, const VcdWriteOptions& options)
      : store_(store),
        options_(options),
        portNames_(PortNames(store)),
        threads_(WorkerThreads(options.threads)) {}

  // False when the times cannot be written apart (events or marks out of
  // time order or before 0, or fewer than two chunks).
  bool Prepare();
  bool Write(TextOutput& output);

 private:
  struct Chunk {
    EventPos begin = 0;
    EventPos end = 0;
    std::int64_t limit = NoTime;  // the first time of the next chunk
    MarkState marks;
    std::int64_t markEnd = 0;
    std::vector<PortState> states;  // before the chunk, once it is known
    std::vector<PortSummary> summary;
    bool summarized = false;
  };
  void Summarize(Chunk& chunk) const;
  // Summarizes chunks, from the first on, until none is left; the states
  // before each chunk follow from those before the one before it.
  void SummarizeChunks();
  void Format(std::size_t chunk, ChunkText& text);
  std::size_t Chunks() const { return chunks_.size(); }

  Store& store_;
  const VcdWriteOptions& options_;
  const std::vector<std::string_view> portNames_;
  const int threads_;
  FileCodes codes_;
  std::vector<Chunk> chunks_;
  std::atomic<std::size_t> nextSummary_ = 0;
  std::mutex mutex_;
  std::condition_variable statesKnown_;
  std::size_t known_ = 0;  // the chunks whose states before them are known
};

void ParallelVcdWriter::Summarize(Chunk& chunk) const {
  EventGatherer gatherer(store_, portNames_);
  chunk.summary.assign(portNames_.size(), PortSummary{});
  std::vector<PortState>& states = gatherer.States();
  EventPos pos = chunk.begin;
  while (pos < chunk.end) {
    pos = gatherer.GatherEvents(pos, chunk.end, gatherer.EventTime(pos));
    for (const std::size_t p : gatherer.Order()) {
      PortState& state = states[p];
      state.touched = false;
      PortSummary& s = chunk.summary[p];
      const bool shown = HasRemarkText(state.remark);
      if (!s.touched) {
        s.touched = true;
        s.first = state.value;
        s.firstShown = shown;
      } else if (state.value != s.last) {
        s.laterChange = true;
        s.laterShown = shown;
      }
      s.last = state.value;
    }
    gatherer.Order().clear();
  }
}

void ParallelVcdWriter::SummarizeChunks() {
  for (;;) {
    const std::size_t k = nextSummary_++;
    if (k >= Chunks()) return;
    Summarize(chunks_[k]);
    std::lock_guard lock(mutex_);
    chunks_[k].summarized = true;
    const std::size_t before = known_;
    while (known_ < Chunks() && chunks_[known_ - 1].summarized) {
      std::vector<PortState>& states = chunks_[known_].states;
      states = chunks_[known_ - 1].states;
      for (std::size_t p = 0; p < states.size(); ++p) {
        chunks_[known_ - 1].summary[p].After(states[p]);
      }
      ++known_;
    }
    if (known_ != before) statesKnown_.notify_all();
  }
}

bool ParallelVcdWriter::Prepare() {
  const std::int64_t marks = store_.MarkCount();
  std::int32_t previous = 0;
  for (std::int64_t m = 0; m < marks; ++m) {
    const std::int32_t time = store_.MarkTime(m);
    // (A mark at the last time of a file stays high to the end.)
    if (time < previous || time >= MaxFileTime) return false;
    previous = time;
  }
  const EventPos count = store_.EventCount();
  if (count == 0 || store_.EventTime(0) < 0) return false;
  // The events of time 0 go with the header.
  EventPos start = 0;
  while (start < count && store_.EventTime(start) == 0) ++start;
  const std::int64_t step = options_.chunkEvents > 0 ? options_.chunkEvents : VcdChunkEvents;
  std::vector<EventPos> bounds{start};
  for (EventPos at = start + step; at < count; at += step) {
    while (at < count && store_.EventTime(at) == store_.EventTime(at - 1)) ++at;
    if (at < count) bounds.push_back(at);
  }
  bounds.push_back(count);
  if (bounds.size() < 3) return false;
  chunks_.resize(bounds.size() - 1);
  for (std::size_t k = 0; k < Chunks(); ++k) {
    chunks_[k].begin = bounds[k];
    chunks_[k].end = bounds[k + 1];
    chunks_[k].limit = k + 1 < Chunks() ? store_.EventTime(bounds[k + 1]) : NoTime;
  }
  std::vector<char> ordered(Chunks(), 1);
  const auto lanes = std::min(static_cast<std::size_t>(threads_), Chunks());
  RunOnThreads(lanes, [&](std::size_t t) {
    for (std::size_t k = t; k < Chunks(); k += lanes) {
      ordered[k] = Store::EventReader(store_).InTimeOrder(chunks_[k].begin, chunks_[k].end) ? 1 : 0;
    }
  });
  if (std::find(ordered.begin(), ordered.end(), 0) != ordered.end()) return false;
  // The marks of a chunk are those from its first time on; the wire is
  // high at its start when a mark came one microsecond before it.
  for (std::size_t k = 0; k < Chunks(); ++k) {
    Chunk& chunk = chunks_[k];
    const std::int64_t first = k == 0 ? 1 : store_.EventTime(chunk.begin);
    MarkState& state = chunk.marks;
    state.mark = store_.SeekMark(static_cast<std::int32_t>(first));
    if (state.mark > 0 && store_.MarkTime(state.mark - 1) == first - 1) {
      state.high = true;
      state.pulseEnd = first;
    }
    chunk.markEnd =
        k + 1 < Chunks() ? store_.SeekMark(static_cast<std::int32_t>(chunk.limit)) : marks;
  }
  return true;
}

void ParallelVcdWriter::Format(std::size_t k, ChunkText& text) {
  {
    std::unique_lock lock(mutex_);
    statesKnown_.wait(lock, [&] { return known_ > k; });
  }
  const Chunk& chunk = chunks_[k];
  text.Clear();
  ChangeWriter<ChunkText> writer(store_, portNames_, codes_, options_, text);
  writer.States() = chunk.states;
  MarkState marks = chunk.marks;
  writer.Times(chunk.begin, chunk.end, marks, chunk.markEnd, chunk.limit);
  if (k + 1 == Chunks()) writer.Close();
}

bool ParallelVcdWriter::Write(TextOutput& output) {
  // The header and time 0 are held until the workers run: when none can be
  // made, nothing is written yet.
  ChunkText head;
  codes_ = Header(store_, options_, head);
  std::vector<PortState> states;
  {
    ChangeWriter<ChunkText> writer(store_, portNames_, codes_, options_, head);
    MarkState marks;
    writer.Initial(marks);
    states = writer.States();
  }
  // Each chunk starts from what the ones before it leave: the look-ahead
  // goes on beside the workers, which wait for it when they catch up.
  chunks_[0].states = states;
  known_ = 1;
  std::vector<std::jthread> summarizers;
  const auto summarizerCount = std::min(static_cast<std::size_t>(threads_), Chunks());
  if (StartThreads(summarizers, summarizerCount, [this](std::size_t) { SummarizeChunks(); }) == 0 &&
      summarizerCount > 0) {
    throw NoThreadError();
  }
  OrderedPipeline<ChunkText> pipeline(Chunks(), threads_,
                                      [this](std::size_t k, ChunkText& text) { Format(k, text); });
  if (!output.WriteBytes(head.Text())) return false;
  for (std::size_t k = 0; k < Chunks(); ++k) {
    const ChunkText& text = pipeline.Take(k);
    if (!output.WriteBytes(text.Text())) return false;
    pipeline.Release(k);
  }
  return true;
}

bool WritePlain(Store& store, TextOutput& output, const VcdWriteOptions& options) {
  OutBuffer buffer(output);
  const FileCodes codes = Header(store, options, buffer);
  const std::vector<std::string_view> portNames = PortNames(store);
  ChangeWriter<OutBuffer> writer(store, portNames, codes, options, buffer);
  MarkState marks;
  const EventPos pos = writer.Initial(marks);
  writer.Times(pos, store.EventCount(), marks, store.MarkCount(), NoTime);
  writer.Close();
  return buffer.Ok() && buffer.Drain();
}

}  // namespace

bool WriteVcdFile(Store& store, TextOutput& output, const VcdWriteOptions& given) {
  VcdWriteOptions options = given;
  options.remarks = options.remarks && !options.scalars;
  if (options.parallel) {
    try {
      ParallelVcdWriter writer(store, options);
      if (writer.Prepare()) return writer.Write(output);
    } catch (const std::system_error&) {
      // No worker thread could be made, before anything was written.
    }
  }
  return WritePlain(store, output, options);
}

}  // namespace tamrix
