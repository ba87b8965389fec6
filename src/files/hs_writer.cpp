// WriteHsFile: the whole store as HSI or HSO text.
#include "files/hs_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "core/conversions.h"
#include "files/hs_format.h"

namespace tamrix {
namespace {

// One output line, built in place: a save writes millions of them.
class LineBuffer {
 public:
  void Clear() { size_ = 0; }
  void Put(char c) {
    if (size_ < data_.size()) data_[size_++] = c;
  }
  void Put(std::string_view text) {
    const std::size_t n = std::min(text.size(), data_.size() - size_);
    std::memcpy(data_.data() + size_, text.data(), n);
    size_ += n;
  }
  void PutHexByte(std::uint8_t value) {
    Put(HexDigits[value >> 4]);
    Put(HexDigits[value & 15]);
  }
  void PutTime(FileKind kind, std::int32_t time) {
    if (kind == FileKind::Hso) {
      PutHsoTime(time);
    } else {
      char digits[16];
      const auto result = std::to_chars(digits, digits + sizeof digits, time);
      Put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
  }
  void PutHsoTime(std::int32_t time) {
    scratch_.clear();
    AppendHsoTime(scratch_, time);
    Put(scratch_);
  }
  std::string_view View() const { return {data_.data(), size_}; }

 private:
  // Far more than a line of the format can hold: a time, a port field, a
  // value and a remark of 16 characters.
  std::array<char, 512> data_;
  std::size_t size_ = 0;
  std::string scratch_;
};

// The value last written for each port in this save, found by name.
class LastWrittenValues {
 public:
  explicit LastWrittenValues(Store& store) : store_(store) {}

  // The entry of the port of that name; the port list is short.
  std::uint8_t& For(std::string_view port, std::uint8_t& mask) {
    if (port != lastName_) {
      lastIndex_ = -1;
      for (int i = 0; i < store_.PortCount(); ++i) {
        if (store_.PortAt(i).Name == port) {
          lastIndex_ = i;
          break;
        }
      }
      lastName_ = port;
    }
    if (lastIndex_ < 0) {
      // An event of a port that is not in the list: written as it stands.
      mask = 0xFF;
      return orphan_;
    }
    mask = store_.PortAt(lastIndex_).Mask;
    if (static_cast<std::size_t>(lastIndex_) >= values_.size())
      values_.resize(lastIndex_ + 1, 0xFF);
    return values_[static_cast<std::size_t>(lastIndex_)];
  }

 private:
  Store& store_;
  std::string lastName_ = std::string(1, '\0');
  int lastIndex_ = -1;
  std::vector<std::uint8_t> values_;
  std::uint8_t orphan_ = 0xFF;
};

}  // namespace

bool WriteHsFile(Store& store, TextOutput& output, FileKind kind) {
  LastWrittenValues written(store);
  LineBuffer line;

  store.FirstEvent();
  store.FirstMark();
  const std::int64_t eventCount = store.EventCount();
  const std::int64_t markCount = kind == FileKind::Hso ? store.MarkCount() : 0;
  std::int64_t e = 0;
  std::int64_t m = 0;
  while (e < eventCount || m < markCount) {
    bool writeEvent = e < eventCount && (m >= markCount || store.EventTime(e) <= store.MarkTime(m));
    line.Clear();
    if (writeEvent) {
      EventView event = store.Event(e++);
      std::uint8_t mask = 0xFF;
      std::uint8_t& last = written.For(event.Port, mask);
      // INIT events (and values equal to them at time 0) and the maximal-time
      // marker are not part of the file.
      if ((event.Time == 0 && event.Value == mask) || event.Remark == EndOfDataRemark) continue;
      line.PutTime(kind, event.Time);
      line.Put('\t');
      line.Put('P');
      line.Put(event.Port);
      std::uint8_t diff = static_cast<std::uint8_t>(last ^ event.Value);
      if (std::popcount(diff) == 1) {
        int bit = std::countr_zero(diff);
        line.Put('.');
        line.Put(static_cast<char>('0' + bit));
        line.Put('\t');
        line.Put((event.Value >> bit) & 1 ? '1' : '0');
      } else {
        line.Put('\t');
        line.PutHexByte(event.Value);
      }
      if (!event.Remark.empty() && event.Remark != NoRemarkMark) {
        line.Put("\t;");
        line.Put(event.Remark);
      }
      if (!output.WriteLine(line.View())) return false;
      last = event.Value;
    } else {
      line.PutHsoTime(store.MarkTime(m++));
      line.Put('\t');
      line.Put(InterruptText);
      if (!output.WriteLine(line.View())) return false;
    }
  }

  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    if (!port.UserName.empty()) {
      line.Clear();
      line.Put(";@P");
      line.Put(port.Name);
      line.Put('\t');
      line.Put(port.UserName);
      if (!output.WriteLine(line.View())) return false;
    }
    for (int pin = 0; pin <= port.HighBit && pin < 8; ++pin) {
      const std::string& name = port.PinNames[static_cast<std::size_t>(pin)];
      if (name.empty()) continue;
      line.Clear();
      line.Put(";@P");
      line.Put(port.Name);
      line.Put('.');
      line.Put(static_cast<char>('0' + pin));
      line.Put('\t');
      line.Put(name);
      if (!output.WriteLine(line.View())) return false;
    }
  }
  store.FirstPort();
  return true;
}

}  // namespace tamrix
