// WriteHsFile: the whole store as HSI or HSO text.
#include <array>
#include <bit>
#include <string>
#include <string_view>

#include "files/hs_file.h"
#include "files/hs_format.h"

namespace tamrix {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, std::uint8_t value) {
  out.push_back(HexDigits[value >> 4]);
  out.push_back(HexDigits[value & 15]);
}

void AppendTime(std::string& out, FileKind kind, std::int32_t time) {
  if (kind == FileKind::Hso) {
    AppendHsoTime(out, time);
  } else {
    AppendDecimalTime(out, time);
  }
}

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

bool WriteHsFile(Context& ctx, TextOutput& output, FileKind kind) {
  Store& store = ctx.store;
  LastWrittenValues written(store);
  std::string line;
  line.reserve(256);

  store.FirstEvent();
  store.FirstMark();
  const std::int64_t eventCount = store.EventCount();
  const std::int64_t markCount = kind == FileKind::Hso ? store.MarkCount() : 0;
  std::int64_t e = 0;
  std::int64_t m = 0;
  while (e < eventCount || m < markCount) {
    bool writeEvent = e < eventCount && (m >= markCount || store.EventTime(e) <= store.MarkTime(m));
    line.clear();
    if (writeEvent) {
      EventView event = store.Event(e++);
      std::uint8_t mask = 0xFF;
      std::uint8_t& last = written.For(event.Port, mask);
      // INIT events (and values equal to them at time 0) and the maximal-time
      // marker are not part of the file.
      if ((event.Time == 0 && event.Value == mask) || event.Remark == EndOfDataRemark) continue;
      AppendTime(line, kind, event.Time);
      line.push_back('\t');
      line.push_back('P');
      line.append(event.Port);
      std::uint8_t diff = static_cast<std::uint8_t>(last ^ event.Value);
      if (std::popcount(diff) == 1) {
        int bit = std::countr_zero(diff);
        line.push_back('.');
        line.push_back(static_cast<char>('0' + bit));
        line.push_back('\t');
        line.push_back((event.Value >> bit) & 1 ? '1' : '0');
      } else {
        line.push_back('\t');
        AppendHexByte(line, event.Value);
      }
      if (!event.Remark.empty() && event.Remark != NoRemarkMark) {
        line.append("\t;");
        line.append(event.Remark);
      }
      if (!output.WriteLine(line)) return false;
      last = event.Value;
    } else {
      AppendHsoTime(line, store.MarkTime(m++));
      line.push_back('\t');
      line.append(InterruptText);
      if (!output.WriteLine(line)) return false;
    }
  }

  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    if (!port.UserName.empty()) {
      line.assign(";@P");
      line.append(port.Name);
      line.push_back('\t');
      line.append(port.UserName);
      if (!output.WriteLine(line)) return false;
    }
    for (int pin = 0; pin <= port.HighBit && pin < 8; ++pin) {
      const std::string& name = port.PinNames[static_cast<std::size_t>(pin)];
      if (name.empty()) continue;
      line.assign(";@P");
      line.append(port.Name);
      line.push_back('.');
      line.push_back(static_cast<char>('0' + pin));
      line.push_back('\t');
      line.append(name);
      if (!output.WriteLine(line)) return false;
    }
  }
  store.FirstPort();
  return true;
}

}  // namespace tamrix
