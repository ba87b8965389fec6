#include "files/vcd_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "files/hs_format.h"
#include "files/vcd_format.h"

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

struct PortCodes {
  std::string vector;
  std::array<std::string, 8> pins;
  std::string remark;
};

// What one port does at the time being written.
struct PortState {
  std::uint8_t written = 0xFF;  // the value the file shows
  bool remarkShown = false;     // the file shows a remark that is not empty
  bool touched = false;         // an event of this time
  std::uint8_t value = 0xFF;
  std::string_view remark;
};

bool HasRemark(std::string_view remark) { return !remark.empty() && remark != NoRemarkMark; }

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

class VcdWriter {
 public:
  VcdWriter(Store& store, TextOutput& output, const VcdWriteOptions& options)
      : store_(store), options_(options), buffer_(output) {}

  bool Run();

 private:
  void Header();
  // Codes are one or two characters: a loop beats a call of memcpy.
  static char* PutCode(char* out, const std::string& code) {
    for (char c : code) *out++ = c;
    return out;
  }
  void ScalarChange(char value, const std::string& code) {
    char* out = buffer_.Room(code.size() + 2);
    *out++ = value;
    out = PutCode(out, code);
    *out++ = '\n';
    buffer_.Advance(out);
  }
  void VectorChange(std::uint8_t value, const std::string& code) {
    char* out = buffer_.Room(code.size() + 11);
    *out++ = 'b';
    std::memcpy(out, bits_.text[value].data(), 8);
    out += 8;
    *out++ = ' ';
    out = PutCode(out, code);
    *out++ = '\n';
    buffer_.Advance(out);
  }
  void StringChange(std::string_view text, const std::string& code) {
    buffer_ += 's';
    scratch_.clear();
    AppendVcdString(scratch_, text);
    buffer_ += scratch_;
    buffer_ += ' ';
    buffer_ += code;
    buffer_ += '\n';
  }
  void Time(std::int64_t time) {
    constexpr std::size_t Longest = 22;  // "#", 20 digits, line end
    char* out = buffer_.Room(Longest);
    *out++ = '#';
    out = std::to_chars(out, out + Longest - 2, time).ptr;
    *out++ = '\n';
    buffer_.Advance(out);
  }
  // The port of an event, by its name; -1 for a name without a port.
  int PortIndexOf(std::string_view name);
  // Takes the events of one time into the port states; the position after them.
  EventPos GatherEvents(EventPos pos, std::int32_t time);
  // Writes what the gathered events change.
  void WritePortChanges(bool initial);

  Store& store_;
  const VcdWriteOptions& options_;
  BitTexts bits_;
  OutBuffer buffer_;
  std::string scratch_;
  std::vector<PortCodes> codes_;
  std::vector<PortState> states_;
  // The ports with events at the time being written, in the order of their
  // events, so that a reader gets them back in that order.
  std::vector<std::size_t> order_;
  std::string interruptCode_;
  const char* lastPortName_ = nullptr;
  int lastPortIndex_ = -1;
};

int VcdWriter::PortIndexOf(std::string_view name) {
  // Port names are shared texts: the same port gives the same pointer.
  if (name.data() == lastPortName_) return lastPortIndex_;
  int index = -1;
  for (int i = 0; i < store_.PortCount(); ++i) {
    if (store_.PortAt(i).Name == name) {
      index = i;
      break;
    }
  }
  lastPortName_ = name.data();
  lastPortIndex_ = index;
  return index;
}

void VcdWriter::Header() {
  buffer_ += "$version ";
  buffer_ += VcdVersionMark;
  buffer_ += " " TAMRIX_VERSION " $end\n$timescale 1 us $end\n";
  std::uint32_t next = 0;
  // Codes that begin with "#" or "$" would look like times and keywords
  // to simple readers: they are left out.
  const auto newCode = [&next] {
    std::string code = VcdIdentifier(next++);
    while (code[0] == '#' || code[0] == '$') code = VcdIdentifier(next++);
    return code;
  };
  const int ports = store_.PortCount();
  codes_.resize(static_cast<std::size_t>(ports));
  states_.assign(static_cast<std::size_t>(ports), PortState{});
  for (int i = 0; i < ports; ++i) {
    const PortRecord& port = store_.PortAt(i);
    PortCodes& codes = codes_[static_cast<std::size_t>(i)];
    const std::string portName = "P" + VcdName(port.Name);
    buffer_ += "$scope module ";
    buffer_ += port.UserName.empty() ? portName : VcdName(port.UserName);
    buffer_ += " $end\n";
    codes.vector = newCode();
    buffer_ += "$var wire 8 " + codes.vector + " " + portName + " [7:0] $end\n";
    for (std::size_t b = 0; b < 8; ++b) {
      codes.pins[b] = newCode();
      const std::string& pin = port.PinNames[b];
      buffer_ += "$var wire 1 " + codes.pins[b] + " " +
                 (pin.empty() ? std::string(VcdPinPrefix) + std::to_string(b) : VcdName(pin)) +
                 " $end\n";
    }
    if (options_.remarks) {
      codes.remark = newCode();
      buffer_ += "$var string 1 " + codes.remark + " " + std::string(VcdRemarkName) + " $end\n";
    }
    buffer_ += "$upscope $end\n";
  }
  if (store_.MarkCount() > 0) {
    interruptCode_ = newCode();
    buffer_ += "$var wire 1 " + interruptCode_ + " " + std::string(VcdInterruptName) + " $end\n";
  }
  buffer_ += "$enddefinitions $end\n";
}

EventPos VcdWriter::GatherEvents(EventPos pos, std::int32_t time) {
  const EventPos count = store_.EventCount();
  for (; pos < count; ++pos) {
    const EventView event = store_.Event(pos);
    if (event.Time != time) break;
    // The maximal-time marker is no data, and neither is a port's INIT
    // event (or any FF at time 0: every port starts so).
    if (event.Remark == EndOfDataRemark || (time == 0 && event.Value == 0xFF)) continue;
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

void VcdWriter::WritePortChanges(bool initial) {
  if (initial) {
    // Every variable gets its value at time 0: the ports without events
    // after those with.
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (!states_[i].touched) order_.push_back(i);
    }
  }
  for (const std::size_t i : order_) {
    PortState& state = states_[i];
    const PortCodes& codes = codes_[i];
    if (initial) {
      const std::uint8_t value = state.touched ? state.value : state.written;
      VectorChange(value, codes.vector);
      for (std::size_t b = 0; b < 8; ++b) ScalarChange((value >> b) & 1 ? '1' : '0', codes.pins[b]);
      state.written = value;
    } else if (state.touched && state.value != state.written) {
      VectorChange(state.value, codes.vector);
      const unsigned diff = static_cast<unsigned>(state.value ^ state.written);
      for (std::size_t b = 0; b < 8; ++b) {
        if ((diff >> b) & 1) ScalarChange((state.value >> b) & 1 ? '1' : '0', codes.pins[b]);
      }
      state.written = state.value;
    } else {
      state.touched = false;
    }
    if (options_.remarks && state.touched) {
      if (HasRemark(state.remark)) {
        StringChange(state.remark, codes.remark);
        state.remarkShown = true;
      } else if (state.remarkShown) {
        StringChange({}, codes.remark);
        state.remarkShown = false;
      }
    }
    state.touched = false;
  }
  order_.clear();
}

bool VcdWriter::Run() {
  Header();
  const EventPos count = store_.EventCount();
  const std::int64_t marks = store_.MarkCount();
  std::int64_t mark = 0;
  bool interruptHigh = false;
  std::int64_t pulseEnd = NoTime;

  // An interrupt mark is a pulse of one microsecond; a mark while the pulse
  // of the one before is still high first drops it, so that every mark
  // gives a rising edge.
  const auto writeMarks = [&](std::int64_t time) {
    if (pulseEnd == time) {
      ScalarChange('0', interruptCode_);
      interruptHigh = false;
      pulseEnd = NoTime;
    }
    for (; mark < marks && store_.MarkTime(mark) == time; ++mark) {
      if (interruptHigh) ScalarChange('0', interruptCode_);
      ScalarChange('1', interruptCode_);
      interruptHigh = true;
      // A mark at the last time of a file stays high: no file time follows.
      pulseEnd = time < MaxFileTime ? time + 1 : NoTime;
    }
  };

  Time(0);
  buffer_ += "$dumpvars\n";
  EventPos pos = GatherEvents(0, 0);
  WritePortChanges(true);
  if (marks > 0) {
    const bool atZero = store_.MarkTime(0) <= 0;
    ScalarChange(atZero ? '1' : '0', interruptCode_);
    if (atZero) {
      ++mark;
      interruptHigh = true;
      pulseEnd = 1;
    }
  }
  buffer_ += "$end\n";
  for (; mark < marks && store_.MarkTime(mark) <= 0; ++mark) {
    ScalarChange('0', interruptCode_);
    ScalarChange('1', interruptCode_);
  }

  for (;;) {
    std::int64_t time = pulseEnd;
    if (pos < count) time = std::min<std::int64_t>(time, store_.EventTime(pos));
    if (mark < marks) time = std::min<std::int64_t>(time, store_.MarkTime(mark));
    if (time == NoTime) break;
    Time(time);
    if (pos < count && store_.EventTime(pos) == time) {
      pos = GatherEvents(pos, static_cast<std::int32_t>(time));
      WritePortChanges(false);
    }
    if (marks > 0) writeMarks(time);
    if (!buffer_.Ok()) return false;
  }
  return buffer_.Drain();
}

}  // namespace

bool WriteVcdFile(Store& store, TextOutput& output, const VcdWriteOptions& options) {
  VcdWriter writer(store, output, options);
  return writer.Run();
}

}  // namespace tamrix
