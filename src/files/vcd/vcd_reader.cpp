#include "files/vcd/vcd_reader.h"

#include <array>
#include <charconv>
#include <memory>
#include <string_view>

#include "core/conversions.h"
#include "core/quoted_input.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/vcd/vcd_code_table.h"
#include "files/vcd/vcd_format.h"
#include "files/vcd/vcd_lexer.h"
#include "files/vcd/vcd_names.h"

namespace tamrix {
namespace {

// What a change of one code does.
struct Action {
  enum Kind : std::uint8_t { Port, Pin, Interrupt, Remark } kind;
  std::uint8_t port = 0;
  std::uint8_t bit = 0;    // the pin, or the width of a port's vector
  std::int32_t level = 0;  // Interrupt: index of its level
};

// 0 and 1 as they are; every other state (x, z, u, w, -) reads as 1, the
// level of a port pin that floats on its pull-up. -1: no bit state.
inline int BitOf(char c) {
  switch (c) {
    case '0':
    case 'l':
    case 'L':
      return 0;
    case '1':
    case 'h':
    case 'H':
    case 'x':
    case 'X':
    case 'z':
    case 'Z':
    case 'u':
    case 'U':
    case 'w':
    case 'W':
    case '-':
      return 1;
    default:
      return -1;
  }
}

class VcdReader {
 public:
  VcdReader(GlobalState& g, Store& store, ByteInput& input, VcdReadListener& listener,
            const VcdReadOptions& options)
      : g_(g),
        store_(store),
        input_(input),
        lexer_(input),
        listener_(listener),
        bulk_(options.bulk),
        round_(options.roundToMicrosecond),
        batchRecords_(options.batchRecords > 0 ? options.batchRecords : VcdBatchRecords) {}

  VcdReadStatus Run(const std::vector<VcdPortMap>& maps);

 private:
  void Problem(std::string message) {
    refused_ = true;
    if (++problems_ <= VcdProblemsShown) listener_.Problem({lexer_.Line(), std::move(message)});
  }
  // Sets up the ports, their names and the actions of every code.
  bool Prepare(const VcdMapping& mapping);
  // The port and pin names and the remarks of a file of this program.
  void TakeOwnNames(const VcdMapping& mapping);
  // The action for a change of the code, unless the code has it already:
  // thousands of signals may share one code and mean the same target.
  // False when it had.
  bool AddAction(int code, const Action& action);
  void ReserveForFile();
  VcdReadStatus ReadChanges();
  // The port values of the microsecond `now_` into the store.
  bool Flush();
  // Whether a record of `size` bytes may wait in the batch: only while the
  // memory guard is certain to let in the whole batch. Near the limit the
  // batch goes in and the rest of the file goes one record after the
  // other, so that a refusal comes where it happens.
  bool Batched(std::uint64_t size);
  // The batch into the store; false (with the problem told) when an event
  // was refused.
  bool AppendBatch();
  // One event into the store; false (with the problem told, at `line`) when
  // it was refused.
  bool AddEvent(std::size_t port, std::int32_t time, std::uint8_t value, std::string_view remark,
                std::int64_t line);
  void AddMark();
  // The port is changed in this microsecond: its event follows those of the
  // ports changed before it, as in the file.
  std::uint8_t& Changed(std::uint8_t port) {
    if (!changed_[port]) {
      changed_[port] = true;
      order_[orderCount_++] = port;
    }
    return value_[port];
  }
  bool Time(std::string_view digits);
  void Scalar(const std::vector<Action>& actions, char state);
  void Vector(const std::vector<Action>& actions, std::string_view bits);
  // The code after a value; nullptr (with the problem told) when there is none.
  const std::vector<Action>* CodeOf(std::string_view code);
  const std::vector<Action>* NextCode(std::string_view value);
  bool SkipToEnd();

  GlobalState& g_;
  Store& store_;
  ByteInput& input_;
  VcdLexer lexer_;
  VcdReadListener& listener_;
  VcdHeader header_;
  VcdCodeTable codes_;
  std::vector<std::vector<Action>> actions_;  // by code
  std::array<std::string, VcdPorts> portNames_;
  std::array<const PortRecord*, VcdPorts> records_{};
  std::array<bool, VcdPorts> used_{};
  std::array<std::uint8_t, VcdPorts> value_{};
  std::array<std::uint8_t, VcdPorts> stored_{};
  std::array<std::string, VcdPorts> remark_;
  std::array<bool, VcdPorts> changed_{};
  std::array<std::uint8_t, VcdPorts> order_{};
  std::size_t orderCount_ = 0;
  std::vector<int> levels_;  // of the interrupt signals
  std::uint64_t lastTime_ = 0;
  std::int32_t now_ = 0;
  bool dumpOff_ = false;
  bool refused_ = false;
  bool fatal_ = false;
  bool cut_ = false;
  int problems_ = 0;

  // Events and marks waiting for a bulk append, with the remark texts and
  // the line of each record.
  bool bulk_;
  bool round_;
  const std::size_t batchRecords_;
  std::vector<AppendedEvent> batch_;
  std::string batchRemarks_;
  std::vector<std::int64_t> batchLines_;
  std::uint64_t batchBytes_ = 0;
  std::int32_t batchLastEvent_ = -1;  // time of its last event
};

bool VcdReader::Prepare(const VcdMapping& mapping) {
  store_.FreeAll();
  for (int p = 0; p < VcdPorts; ++p) {
    portNames_[static_cast<std::size_t>(p)] = ByteToHex(static_cast<std::uint8_t>(p));
  }
  // The ports in the order of their first signal, each with its INIT event.
  for (std::size_t p = 0; p < VcdPorts; ++p) {
    used_[p] = mapping.used[p];
    value_[p] = stored_[p] = 0xFF;
  }
  for (const VcdTarget& target : mapping.targets) {
    if (target.port < 0) continue;
    store_.AddPort(portNames_[static_cast<std::size_t>(target.port)]);
    if (g_.OutOfMemory) {
      g_.OutOfMemory = false;
      listener_.Problem({0, "not enough memory for the ports (see --heap)"});
      return false;
    }
    records_[static_cast<std::size_t>(target.port)] = store_.CurrentPort();
  }
  actions_.assign(header_.codes.size(), {});
  for (std::size_t i = 0; i < header_.codes.size(); ++i) {
    codes_.Add(header_.codes[i], static_cast<int>(i));
  }
  for (std::size_t s = 0; s < header_.signals.size(); ++s) {
    const VcdSignal& signal = header_.signals[s];
    const VcdTarget& target = mapping.targets[s];
    if (target.port < 0) continue;
    Action action{target.pin < 0 ? Action::Port : Action::Pin};
    action.port = static_cast<std::uint8_t>(target.port);
    action.bit = static_cast<std::uint8_t>(target.pin < 0 ? signal.width : target.pin);
    AddAction(signal.code, action);
  }
  for (int s : mapping.interrupts) {
    // The signals of one code share one level.
    Action action{Action::Interrupt};
    action.level = static_cast<std::int32_t>(levels_.size());
    if (AddAction(header_.signals[static_cast<std::size_t>(s)].code, action)) levels_.push_back(0);
  }

  if (header_.OwnLayout()) TakeOwnNames(mapping);
  return true;
}

void VcdReader::TakeOwnNames(const VcdMapping& mapping) {
  // A file of this program: each port's scope holds its remarks, and its
  // names comment the exact names, found by the scope's name. Without
  // the comment (another tool may have dropped it), the scope of a vector
  // gives the port's name and its wires its pins' names, in pin order.
  const std::vector<VcdPortSignals> written =
      header_.hasNames ? VcdSignalNames(header_.names, false) : std::vector<VcdPortSignals>{};
  for (int p = 0; p < VcdPorts; ++p) {
    int s = mapping.portSignal[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < mapping.targets.size() && s < 0 && header_.hasNames; ++i) {
      if (mapping.targets[i].port == p) s = static_cast<int>(i);
    }
    if (s < 0) continue;
    const int scope = header_.signals[static_cast<std::size_t>(s)].scope;
    if (scope < 0) continue;
    store_.AddPort(portNames_[static_cast<std::size_t>(p)]);
    PortRecord& port = *store_.CurrentPort();
    const std::string& scopeName = header_.scopes[static_cast<std::size_t>(scope)].name;
    for (std::size_t k = 0; k < written.size(); ++k) {
      if (written[k].scope != scopeName) continue;
      port.UserName = header_.names[k].userName.substr(0, UserNameLength);
      for (std::size_t b = 0; b < 8; ++b) {
        port.PinNames[b] = header_.names[k].pinNames[b].substr(0, PinNameLength);
      }
      break;
    }
    if (!header_.hasNames) {
      port.UserName =
          scopeName == "P" + port.Name ? std::string() : scopeName.substr(0, UserNameLength);
    }
    std::size_t pin = 0;
    for (std::size_t i = 0; i < header_.signals.size(); ++i) {
      const VcdSignal& signal = header_.signals[i];
      if (signal.scope != scope || static_cast<int>(i) == s) continue;
      if (signal.kind == VcdVarKind::String && signal.reference == VcdRemarkName) {
        Action action{Action::Remark};
        action.port = static_cast<std::uint8_t>(p);
        AddAction(signal.code, action);
      } else if (!header_.hasNames && signal.kind == VcdVarKind::Bits && signal.width == 1 &&
                 pin < 8) {
        // A pin without a name is written as bit0 .. bit7, one that keeps
        // the name a new port starts with (WR\ of port 03) as the
        // identifier of that name.
        const std::string unnamed = std::string(VcdPinPrefix) + std::to_string(pin);
        std::string& name = port.PinNames[pin];
        if (signal.reference == unnamed) {
          name.clear();
        } else if (name.empty() || signal.reference != VcdIdentifierName(name)) {
          name = signal.reference.substr(0, PinNameLength);
        }
        ++pin;
      }
    }
  }
}

bool VcdReader::AddAction(int code, const Action& action) {
  std::vector<Action>& actions = actions_[static_cast<std::size_t>(code)];
  for (const Action& a : actions) {
    // An interrupt's level is its code's: one of them is enough.
    if (a.kind == action.kind &&
        (action.kind == Action::Interrupt || (a.port == action.port && a.bit == action.bit))) {
      return false;
    }
  }
  actions.push_back(action);
  return true;
}

void VcdReader::ReserveForFile() {
  // A change takes at least three bytes ("1!" and a line end).
  constexpr std::int64_t ShortestChange = 3;
  const std::int64_t size = input_.SizeHint();
  if (size <= 0) return;
  const auto fitting = static_cast<std::int64_t>(store_.LargestFreeBlock() / EventRecordSize);
  store_.ReserveEvents(std::min(size / ShortestChange, fitting));
}

bool VcdReader::AddEvent(std::size_t port, std::int32_t time, std::uint8_t value,
                         std::string_view remark, std::int64_t line) {
  // AddPort makes the port current; it is already when its last event was
  // the one before.
  if (store_.CurrentPort() != records_[port]) store_.AddPort(portNames_[port]);
  const EventPos created = store_.NewEvent(portNames_[port], time, value, remark, false, 0,
                                           store_.CurrentEvent(), NoEvent);
  if (created == NoEvent || g_.OutOfMemory) {
    g_.OutOfMemory = false;
    listener_.Problem({line, "not enough memory for the events (see --heap)"});
    fatal_ = true;
    return false;
  }
  store_.SetCurrentEvent(created);
  g_.MaxTime = time;
  return true;
}

void VcdReader::AddMark() {
  if (Batched(InterruptMarkSize)) {
    AppendedEvent record;
    record.time = now_;
    record.port = AppendedEvent::MarkOnly;
    batch_.push_back(record);
    batchLines_.push_back(lexer_.Line());
    batchBytes_ += InterruptMarkSize;
  } else {
    store_.AddMark(now_);
  }
}

bool VcdReader::Batched(std::uint64_t size) {
  if (!bulk_) return false;
  if (store_.LargestFreeBlock() >= MemoryReserve + VcdBatchMargin + batchBytes_ + size) return true;
  bulk_ = false;
  return AppendBatch() && false;
}

bool VcdReader::AppendBatch() {
  if (batch_.empty()) return true;
  std::array<std::string_view, VcdPorts> names;
  for (std::size_t p = 0; p < VcdPorts; ++p) names[p] = portNames_[p];
  bool ok = true;
  if (store_.AppendEvents(batch_, batchRemarks_.data(), names)) {
    if (batchLastEvent_ >= 0) g_.MaxTime = batchLastEvent_;
  } else {
    // Refused as a whole: one by one, as the records came.
    for (std::size_t i = 0; i < batch_.size() && ok; ++i) {
      const AppendedEvent& record = batch_[i];
      if (record.port == AppendedEvent::MarkOnly) {
        store_.AddMark(record.time);
        continue;
      }
      const std::string_view remark =
          record.remarkLength == 0
              ? NoRemarkMark
              : std::string_view(batchRemarks_).substr(record.remark, record.remarkLength);
      ok = AddEvent(record.port, record.time, record.value, remark, batchLines_[i]);
    }
  }
  batch_.clear();
  batchRemarks_.clear();
  batchLines_.clear();
  batchBytes_ = 0;
  batchLastEvent_ = -1;
  return ok;
}

bool VcdReader::Flush() {
  for (std::size_t i = 0; i < orderCount_; ++i) {
    const std::size_t p = order_[i];
    changed_[p] = false;
    if (value_[p] != stored_[p]) {
      if (Batched(EventRecordSize)) {
        AppendedEvent record;
        record.time = now_;
        record.port = static_cast<std::uint8_t>(p);
        record.value = value_[p];
        const std::string_view remark = std::string_view(remark_[p]).substr(0, RemarkLength);
        record.remark = static_cast<std::uint32_t>(batchRemarks_.size());
        record.remarkLength = static_cast<std::uint8_t>(remark.size());
        batchRemarks_ += remark;
        batch_.push_back(record);
        batchLines_.push_back(lexer_.Line());
        batchBytes_ += EventRecordSize;
        batchLastEvent_ = now_;
        if (batch_.size() >= batchRecords_ && !AppendBatch()) return false;
      } else {
        if (fatal_) return false;
        const std::string_view remark = remark_[p].empty() ? NoRemarkMark : remark_[p];
        if (!AddEvent(p, now_, value_[p], remark, lexer_.Line())) return false;
      }
      stored_[p] = value_[p];
    }
  }
  orderCount_ = 0;
  for (std::string& remark : remark_) remark.clear();
  return true;
}

bool VcdReader::Time(std::string_view digits) {
  std::uint64_t time = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  const bool whole = end == digits.data() + digits.size();
  if (!digits.empty() && whole && ec == std::errc::result_out_of_range) {
    // Beyond 64 bits, and so beyond the limit in any time scale.
    Problem("time #" + QuotedInput(digits) +
            " is out of range (above 99 000 000 us): the conversion ends here");
    cut_ = true;
    return false;
  }
  if (digits.empty() || ec != std::errc{} || !whole) {
    Problem("\"#" + QuotedInput(digits) + "\" is not a time");
    return true;
  }
  if (time < lastTime_) {
    Problem("time #" + QuotedInput(digits) + " is less than the time before it");
    return true;
  }
  lastTime_ = time;
  const VcdTimescale& scale = header_.timescale;
  // time * numerator / denominator without overflow: the quotient part is
  // checked against the limit before it is multiplied.
  const std::uint64_t units = time / scale.denominator;
  std::uint64_t micro = std::uint64_t{MaxFileTime} + 1;
  if (units <= std::uint64_t{MaxFileTime}) {
    // The remainder is below the denominator, so its product stays far
    // inside 64 bits for every time scale.
    const std::uint64_t part = time % scale.denominator * scale.numerator;
    micro = units * scale.numerator + (round_ ? (part + scale.denominator / 2) / scale.denominator
                                              : part / scale.denominator);
  }
  if (micro > std::uint64_t{MaxFileTime}) {
    Problem("time #" + QuotedInput(digits) + " is above 99 000 000 us: the conversion ends here");
    cut_ = true;
    return false;
  }
  const auto us = static_cast<std::int32_t>(micro);
  if (us != now_) {
    if (!Flush()) return false;
    now_ = us;
  }
  return true;
}

void VcdReader::Scalar(const std::vector<Action>& actions, char state) {
  const int bit = BitOf(state);
  for (const Action& action : actions) {
    switch (action.kind) {
      case Action::Pin: {
        const auto mask = static_cast<std::uint8_t>(1u << action.bit);
        std::uint8_t& value = Changed(action.port);
        value = static_cast<std::uint8_t>(bit ? value | mask : value & ~mask);
        break;
      }
      case Action::Port: {
        std::uint8_t& value = Changed(action.port);
        value = static_cast<std::uint8_t>((value & 0xFE) | bit);
        break;
      }
      case Action::Interrupt: {
        // The level first reads 1 (x and z too, as everywhere): a mark.
        int& last = levels_[static_cast<std::size_t>(action.level)];
        if (bit == 1 && last == 0) AddMark();
        last = bit;
        break;
      }
      case Action::Remark:
        break;
    }
  }
}

void VcdReader::Vector(const std::vector<Action>& actions, std::string_view bits) {
  // A shorter value is extended on the left: by 0 after a 0 or 1, else by
  // its first state (x, z), which reads as 1.
  const int pad = BitOf(bits[0]) == 0 || bits[0] == '1' || bits[0] == 'h' || bits[0] == 'H' ? 0 : 1;
  for (const Action& action : actions) {
    if (action.kind == Action::Port) {
      const int width = action.bit;
      unsigned value = 0;
      for (int k = 0; k < width; ++k) {
        const int bit = k < static_cast<int>(bits.size()) ? BitOf(bits[bits.size() - 1 - k]) : pad;
        value |= static_cast<unsigned>(bit) << k;
      }
      const unsigned mask = (1u << width) - 1;
      std::uint8_t& port = Changed(action.port);
      port = static_cast<std::uint8_t>((port & ~mask) | (value & mask));
    } else if (action.kind == Action::Pin || action.kind == Action::Interrupt) {
      // A 1-bit signal written as a vector: its last state.
      Scalar({action}, bits.back());
    }
  }
}

const std::vector<Action>* VcdReader::CodeOf(std::string_view code) {
  const int index = codes_.Find(code);
  if (index == VcdNoCode) {
    Problem("unknown identifier code \"" + QuotedInput(code) + "\"");
    return nullptr;
  }
  return &actions_[static_cast<std::size_t>(index)];
}

const std::vector<Action>* VcdReader::NextCode(std::string_view value) {
  const std::string text = QuotedInput(value);
  std::string_view code;
  const VcdLex lex = lexer_.Next(code);
  if (lex != VcdLex::Word) {
    if (lex == VcdLex::ReadError) fatal_ = true;
    Problem("value \"" + text + "\" without identifier code (the file is cut short)");
    return nullptr;
  }
  return CodeOf(code);
}

bool VcdReader::SkipToEnd() {
  std::string_view word;
  for (;;) {
    const VcdLex lex = lexer_.Next(word);
    if (lex != VcdLex::Word) {
      if (lex == VcdLex::ReadError) fatal_ = true;
      Problem("$comment without $end");
      return false;
    }
    if (word == "$end") return true;
  }
}

VcdReadStatus VcdReader::Run(const std::vector<VcdPortMap>& maps) {
  VcdError error;
  if (!ReadVcdHeader(lexer_, header_, error)) {
    listener_.Problem(error);
    return VcdReadStatus::Failed;
  }
  VcdMapping mapping;
  std::string usage;
  if (!ResolveVcdMapping(header_, maps, mapping, usage)) {
    listener_.Problem({0, usage});
    return VcdReadStatus::Usage;
  }
  if (!Prepare(mapping)) return VcdReadStatus::Failed;
  ReserveForFile();
  g_.MaxTime = 0;
  const VcdReadStatus status = ReadChanges();
  // What waits in the batch goes in whatever the end.
  if (!AppendBatch() || fatal_) return VcdReadStatus::Failed;
  if (status != VcdReadStatus::Ok) return status;
  if (problems_ > VcdProblemsShown) {
    listener_.Problem({0, std::to_string(problems_ - VcdProblemsShown) + " more problems"});
  }
  store_.CompactEvents();
  store_.FirstPort();
  return refused_ || cut_ ? VcdReadStatus::Refused : VcdReadStatus::Ok;
}

VcdReadStatus VcdReader::ReadChanges() {
  std::string_view word;
  bool going = true;
  while (going) {
    const VcdLex lex = lexer_.Next(word);
    if (lex == VcdLex::End) break;
    if (lex == VcdLex::ReadError) {
      listener_.Problem({0, "read error"});
      return VcdReadStatus::Failed;
    }
    if (lex == VcdLex::TooLong) {
      Problem("a word longer than 16 MiB");
      break;
    }
    const char first = word[0];
    if (first == '#') {
      going = Time(word.substr(1));
      continue;
    }
    if (first == 'b' || first == 'B') {
      const std::string_view bits = word.substr(1);
      bool valid = !bits.empty();
      for (char c : bits) valid = valid && BitOf(c) >= 0;
      // The value's word is overwritten by the code's: keep the bits.
      const std::string kept(bits);
      const std::vector<Action>* actions = NextCode(word);
      if (!valid) {
        Problem("\"b" + QuotedInput(kept) + "\" is not a vector value");
      } else if (actions && !dumpOff_ && !actions->empty()) {
        Vector(*actions, kept);
      }
    } else if (first == 'r' || first == 'R' || first == 's' || first == 'S') {
      const bool text = first == 's' || first == 'S';
      const std::string kept = text ? DecodeVcdString(word.substr(1)) : std::string();
      const std::vector<Action>* actions = NextCode(word);
      if (!actions || dumpOff_) continue;
      for (const Action& action : *actions) {
        if (action.kind == Action::Remark && text) remark_[action.port] = kept;
      }
    } else if (first == '$') {
      if (word == "$dumpoff") {
        // The values after $dumpoff, in its block and up to $dumpon, only
        // say that nothing is dumped: the ports keep the levels they had.
        dumpOff_ = true;
      } else if (word == "$dumpon") {
        dumpOff_ = false;
      } else if (word == "$comment") {
        if (!SkipToEnd()) break;
      } else if (word != "$dumpvars" && word != "$dumpall" && word != "$end") {
        Problem("unexpected " + QuotedInput(word) + " after the definitions");
      }
    } else if (BitOf(first) >= 0) {
      const std::vector<Action>* actions = word.size() > 1 ? CodeOf(word.substr(1)) : nullptr;
      if (word.size() == 1) {
        Problem("value \"" + QuotedInput(word) +
                "\" without identifier code (the file is cut short)");
      }
      if (actions && !dumpOff_ && !actions->empty()) Scalar(*actions, first);
    } else {
      Problem("\"" + QuotedInput(word) + "\" is no value change");
    }
    if (fatal_) break;
  }
  if (fatal_ || !Flush()) return VcdReadStatus::Failed;
  return VcdReadStatus::Ok;
}

}  // namespace

VcdReadStatus ReadVcdFile(GlobalState& g, Store& store, ByteInput& input,
                          const std::vector<VcdPortMap>& maps, VcdReadListener& listener,
                          const VcdReadOptions& options) {
  VcdReader reader(g, store, input, listener, options);
  return reader.Run(maps);
}

}  // namespace tamrix
