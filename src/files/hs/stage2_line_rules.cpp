// The reader's handling of one line: the grammar of the data and user-name
// lines, the store calls, and the finish of a read.
#include "files/hs/stage2_line_rules.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/conversions.h"
#include "files/hs/hex_fields.h"
#include "files/hs/hso_time_column.h"

namespace tamrix {
namespace {

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

// The field at the front and the blanks after it removed.
std::string_view DropField(std::string_view text, std::size_t length) {
  return SkipBlanks(text.substr(length < text.size() ? length : text.size()));
}

// A pin digit read by DecimalToNumber: one character is a number only when
// it is a digit.
bool ReadPinDigit(char digit, int& pin) {
  if (digit < '0' || digit > '7') return false;
  pin = digit - '0';
  return true;
}

bool ReadPortNumber(std::string_view text, std::uint8_t maxPort, std::uint8_t& port) {
  std::uint16_t value = 0;
  if (!ReadHex(text, value) || value > maxPort) return false;
  port = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

ReaderCore::ReaderCore(GlobalState& g, Store& store, FileKind kind, ReadListener& listener,
                       const ReaderOptions& options)
    : g_(g), store_(store), listener_(listener), options_(options) {
  hso_ = kind == FileKind::Hso;
  siLine_.reserve(512);
}

void ReaderCore::Start(std::int64_t fileSize) {
  g_.DataSeen = false;
  store_.FreeAll();
  if (fileSize > 0) {
    // An event line takes at least this many bytes of the file, and the heap
    // holds no more events than fit into it; the room is only address space
    // until events fill it.
    constexpr std::int64_t ShortestEventLine = 12;
    const auto fitting = static_cast<std::int64_t>(store_.LargestFreeBlock() / EventRecordSize);
    store_.ReserveEvents(std::min(fileSize / ShortestEventLine, fitting));
  }
  g_.GridChanged = false;
  g_.Modified = false;
  g_.PreviousTime = 0;
}

ReaderCore::Outcome ReaderCore::Line(std::string_view raw) {
  g_.ResetSeen = false;
  if (options_.fastLines &&
      ReadFastLine(raw, hso_, g_.PreviousTime, g_.MaxPortNumber, fast_, fastRemark_.data())) {
    return Fast(fast_, fastRemark_.data());
  }
  line_.Assign(raw);
  indent_ = IndentBlanks(raw);

  std::string_view copy = SkipBlanks(line_.Text());
  if (copy.empty()) return Outcome::Next;
  code_ = Msg::Ok;
  if (copy[0] == ';') {
    copy.remove_prefix(1);
    if (copy.substr(0, 2) != std::string_view("@P")) return Outcome::Next;
    copy.remove_prefix(2);
    HandleUserNameLine(copy);
  } else {
    HandleDataLine(copy);
  }
  if (fatal_ != 0) return Outcome::Fatal;
  if (code_ != Msg::Ok && !listener_.BrokenLine(code_, g_.LineCounter, line_.Text())) {
    return Outcome::Stop;
  }
  return Outcome::Next;
}

ReaderCore::Outcome ReaderCore::Fast(const AppendedEvent& line, const char* remarks) {
  g_.ResetSeen = false;
  if (options_.fastLineCount != nullptr) ++*options_.fastLineCount;
  if (line.port == AppendedEvent::MarkOnly) {
    StoreMark(line.time);
    return Outcome::Next;
  }
  g_.DataSeen = true;
  const bool bitMode = line.bit != AppendedEvent::WholePort;
  StoreEvent(PortNamesByNumber()[line.port], line.time, line.value,
             std::string_view(remarks + line.remark, line.remarkLength), bitMode,
             bitMode ? line.bit : 0);
  return fatal_ != 0 ? Outcome::Fatal : Outcome::Next;
}

MessageCode ReaderCore::StoreEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                                   std::string_view remark, bool bitMode, int bit) {
  if (time < g_.PreviousTime) return Broken(Msg::TimeOrder);
  g_.PreviousTime = time;
  Store& store = store_;
  store.AddPort(port);
  if (g_.OutOfMemory) {
    g_.OutOfMemory = false;
    fatal_ = Msg::NoMemoryPort;
    return fatal_;
  }
  if (remark.empty()) remark = NoRemarkMark;
  EventPos last = store.CurrentEvent();
  EventPos created = store.NewEvent(port, time, value, remark, bitMode, bit, last, NoEvent);
  if (created == NoEvent) {
    g_.OutOfMemory = false;
    fatal_ = Msg::NoMemoryData;
    return fatal_;
  }
  store.SetCurrentEvent(created);
  g_.MaxTime = time;
  return Msg::Ok;
}

void ReaderCore::StoreMark(std::int32_t time) {
  store_.AddMark(time);  // a refusal is reported by the next port lookup
  g_.MaxTime = time;
  g_.PreviousTime = time;
  g_.DataSeen = true;
}

MessageCode ReaderCore::HandleDataLine(std::string_view rest) {
  // 1. The time field.
  std::int32_t time = 0;
  if (hso_) {
    DecimalResult result = ReadHsoTime(rest, indent_, rest);
    if (result.errorPosition != 0) return Broken(Msg::InvalidTime);
    time = result.value;
    if (time > MaxFileTime) return Broken(Msg::TimeTooLarge);
    rest = SkipBlanks(rest);
  } else {
    std::size_t n = FirstFieldLength(rest);
    DecimalResult result = DecimalToNumber(rest.substr(0, n));
    if (result.errorPosition != 0) return Broken(Msg::InvalidTime);
    time = result.value;
    if (time > MaxFileTime) return Broken(Msg::TimeTooLarge);
    rest = DropField(rest, n);
  }

  // 2. An interrupt line.
  if (hso_ && rest.starts_with(InterruptKeyword)) {
    if (time < g_.PreviousTime) return Broken(Msg::TimeOrder);
    StoreMark(time);
    return Msg::Ok;
  }

  // 3. The port field.
  std::size_t n = FirstFieldLength(rest);
  if (n == 0) return Broken(Msg::PortMissing);
  std::string_view field = rest.substr(0, n < PortFieldLength ? n : PortFieldLength);

  // 4. A reset line.
  if (hso_ && field == std::string_view("RESET")) {
    g_.ResetSeen = true;
    if (!g_.DataSeen) return Msg::Ok;  // nothing met yet in this block: skipped
    const PortRecord* current = store_.CurrentPort();
    std::string port = current ? current->Name : "00";
    return StoreEvent(port, time, 0xFF, ResetRemark, false, 0);
  }

  g_.DataSeen = true;

  // 6. Serial input is read as a pin line of P3.0. Its text follows the
  // remark after one blank, however many blanks or tabs stood before it.
  if (field == std::string_view("SI")) {
    siLine_.assign(SerialInputPrefix);
    const std::string_view text = DropField(rest, n);
    if (!text.empty()) {
      siLine_ += ' ';
      siLine_.append(text);
    }
    rest = siLine_;
    n = 4;
    field = rest.substr(0, n);
  }

  // 7. "P", the port number, and "." with a pin digit.
  if (field.empty() || field[0] != 'P') return Broken(Msg::InvalidPort);
  bool bitMode = false;
  int bit = 0;
  std::string_view portText;
  std::size_t dot = rest.substr(0, n).find('.');
  if (dot != std::string_view::npos) {
    // A pin digit beyond the examined characters would be read from outside
    // the field: refuse it.
    if (dot + 1 >= PortFieldLength) return Broken(Msg::InvalidPort);
    if (n - (dot + 1) != 1) return Broken(Msg::InvalidPort);
    if (!ReadPinDigit(field[dot + 1], bit)) return Broken(Msg::InvalidPort);
    bitMode = true;
    portText = field.substr(1, dot - 1);
  } else {
    portText = field.substr(1);
  }

  // 8. The port number.
  std::uint8_t portNumber = 0;
  if (!ReadPortNumber(portText, g_.MaxPortNumber, portNumber)) return Broken(Msg::InvalidPort);

  // 9. The value field and the remark.
  rest = DropField(rest, n);
  n = FirstFieldLength(rest);
  if (n == 0) return Broken(Msg::ValueMissing);
  std::string_view valueText = rest.substr(0, n < ValueFieldLength ? n : ValueFieldLength);
  std::uint8_t value = 0;
  if (bitMode) {
    if (valueText == std::string_view("0")) {
      value = 0;
    } else if (valueText == std::string_view("1")) {
      value = 1;
    } else {
      return Broken(Msg::InvalidValue);
    }
  } else {
    std::uint16_t word = 0;
    if (valueText.size() > 2 || !ReadHex(valueText, word)) return Broken(Msg::InvalidValue);
    value = static_cast<std::uint8_t>(word & 0xFF);
  }
  rest = DropField(rest, n);
  if (!rest.empty() && rest[0] == ';') rest.remove_prefix(1);
  std::string_view remark = rest.substr(0, RemarkLength);

  // 10. Into the store.
  return StoreEvent(PortNamesByNumber()[portNumber], time, value, remark, bitMode, bit);
}

MessageCode ReaderCore::HandleUserNameLine(std::string_view rest) {
  std::size_t n = FirstFieldLength(rest);
  if (n == 0) return Broken(Msg::InvalidUserName);
  std::string_view field = rest.substr(0, n < PortFieldLength ? n : PortFieldLength);
  std::size_t dot = rest.substr(0, n).find('.');
  std::string_view name = DropField(rest, n);

  std::string_view portText;
  if (dot == std::string_view::npos) {
    portText = field.substr(0, UserPortTextLength);
  } else if (dot >= PortFieldLength) {
    // The "." lies beyond the examined characters: no port number to trust.
    return Broken(Msg::InvalidUserName);
  } else {
    portText = field.substr(0, dot < UserPortTextLength ? dot : UserPortTextLength);
  }
  std::uint8_t portNumber = 0;
  if (!ReadPortNumber(portText, g_.MaxPortNumber, portNumber)) {
    return Broken(Msg::InvalidUserName);
  }

  Store& store = store_;
  store.AddPort(ByteToHex(portNumber));
  if (g_.OutOfMemory) {
    g_.OutOfMemory = false;
    fatal_ = Msg::NoMemoryPort;
    return fatal_;
  }
  PortRecord* port = store.CurrentPort();
  if (dot == std::string_view::npos) {
    port->UserName = std::string(name.substr(0, UserNameLength));
  } else {
    int pin = 0;
    if (dot + 1 >= PortFieldLength || n - (dot + 1) != 1 || !ReadPinDigit(field[dot + 1], pin) ||
        pin > port->HighBit) {
      return Broken(Msg::InvalidUserName);
    }
    port->PinNames[static_cast<std::size_t>(pin)] = std::string(name.substr(0, PinNameLength));
  }
  g_.DataSeen = true;
  return Msg::Ok;
}

void ReaderCore::Finish(bool chooseClock) {
  if (chooseClock) {
    std::uint8_t index = ClockCount;
    for (int i = 1; i <= ClockCount; ++i) {
      if (static_cast<std::int64_t>(ClockTable[static_cast<std::size_t>(i)]) * StepsPerPage >=
          g_.MaxTime) {
        index = static_cast<std::uint8_t>(i);
        break;
      }
    }
    g_.ClockIndex = index;
  }
  g_.CursorTime = 0;
  g_.RelativeOrigin = 0;
  g_.LastCursorStep = 0;
  g_.ContinueAvailable = g_.ResetSeen;
  store_.CompactEvents();
  store_.FirstPort();
}

}  // namespace tamrix
