// Reading fuzzed bytes as an HSI or HSO file, the way the Load command
// does but without a screen: the bytes are a real file (in memory) read by
// the program's own line reader, broken lines are skipped or answered with
// Esc as the control bytes say, and a block that ends at a reset line is
// followed by "Continue" blocks.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_reader.h"
#include "fuzz/fuzz_check.h"
#include "platform/heap.h"
#include "platform/host_text_reader.h"

namespace tamrix::fuzz {

// The bytes in a memory file, opened afresh for every read.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      FUZZ_CHECK(n > 0);
      done += static_cast<std::size_t>(n);
    }
    size_ = static_cast<std::int64_t>(bytes.size());
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::unique_ptr<TextInput> Open(std::size_t blockSize) const {
    FUZZ_CHECK(lseek(fd_, 0, SEEK_SET) == 0);
    const int copy = dup(fd_);
    FUZZ_CHECK(copy >= 0);
    return std::make_unique<host::FdTextReader>(copy, blockSize, size_);
  }

 private:
  int fd_;
  std::int64_t size_ = 0;
};

struct LineReport {
  MessageCode code;
  std::int32_t line;
  std::string text;
  bool operator==(const LineReport&) const = default;
};

// Answers every broken line with a skip, except the one numbered escAt
// (counting from 1; 0: none), which gets Esc; stops at the progress call
// numbered stopAtProgress in the same way.
class FuzzListener final : public ReadListener {
 public:
  FuzzListener(int escAt, int stopAtProgress) : escAt_(escAt), stopAtProgress_(stopAtProgress) {}

  bool Progress(std::int32_t line) override {
    FUZZ_CHECK(line >= lastProgressLine_);
    lastProgressLine_ = line;
    return ++progressCalls_ != stopAtProgress_;
  }
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override {
    const bool lineRule = code == Msg::InvalidTime || code == Msg::PortMissing ||
                          code == Msg::InvalidPort || code == Msg::ValueMissing ||
                          code == Msg::InvalidValue || code == Msg::TimeOrder ||
                          code == Msg::TimeTooLarge || code == Msg::InvalidUserName;
    FUZZ_CHECK(lineRule);
    FUZZ_CHECK(line > 0);
    FUZZ_CHECK(text.size() <= 255);
    reports.push_back({code, line, std::string(text)});
    return static_cast<int>(reports.size()) != escAt_;
  }
  void End(std::int32_t line, bool finished) override {
    ++ends;
    endLine = line;
    endFinished = finished;
  }

  std::vector<LineReport> reports;
  int ends = 0;
  std::int32_t endLine = -1;
  bool endFinished = false;

 private:
  int escAt_;
  int stopAtProgress_;
  int progressCalls_ = 0;
  std::int32_t lastProgressLine_ = 0;
};

struct EventCopy {
  std::int32_t time;
  std::string port;
  std::uint8_t value;
  std::string remark;
  bool operator==(const EventCopy&) const = default;
};

struct PortCopy {
  std::string name;
  std::string userName;
  std::array<std::string, 8> pinNames;
  std::uint8_t value;
  bool operator==(const PortCopy&) const = default;
};

// Everything a read leaves behind that the rest of the program looks at.
struct StoreCopy {
  std::vector<PortCopy> ports;
  std::vector<EventCopy> events;
  std::vector<std::int32_t> marks;
  bool operator==(const StoreCopy&) const = default;
};

inline StoreCopy CopyStore(Store& store) {
  StoreCopy copy;
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    copy.ports.push_back({port.Name, port.UserName, port.PinNames, port.Value});
  }
  for (EventPos e = 0; e < store.EventCount(); ++e) {
    const EventView view = store.Event(e);
    copy.events.push_back(
        {view.Time, std::string(view.Port), view.Value, std::string(view.Remark)});
  }
  for (std::int64_t m = 0; m < store.MarkCount(); ++m) copy.marks.push_back(store.MarkTime(m));
  return copy;
}

struct BlockOutcome {
  MessageCode result = 0;
  std::vector<LineReport> reports;
  std::int32_t lineCounter = 0;
  std::int32_t maxTime = 0;
  std::uint8_t clockIndex = 0;
  bool continueAvailable = false;
  StoreCopy store;
  bool operator==(const BlockOutcome&) const = default;
};

// How one fuzz input is read.
struct ReadPlan {
  FileKind kind = FileKind::Hsi;
  std::size_t blockSize = host::TextReadBlock;
  std::uint64_t heapBytes = 1u << 24;
  int escAt = 0;
  int stopAtProgress = 0;
  int maxBlocks = 4;  // the first block and the "Continue" blocks after it
};

// Takes the plan from two control bytes.
inline ReadPlan PlanFrom(FuzzInput& input, FileKind kind) {
  // 4096 stands for the program's large blocks: a fuzzed input fits in one.
  static constexpr std::size_t BlockSizes[8] = {4096, 1, 2, 3, 7, 64, 255, 256};
  // Room for the reserve and a handful of records: the memory guard refuses
  // ports, events and marks part of the way through the file.
  static constexpr std::uint64_t Heaps[4] = {1u << 24, MemoryReserve + 40, MemoryReserve + 300,
                                             MemoryReserve + 2000};
  const std::uint8_t a = input.TakeByte();
  const std::uint8_t b = input.TakeByte();
  ReadPlan plan;
  plan.kind = kind;
  plan.blockSize = BlockSizes[a & 7];
  // Blocks of a few bytes are for short inputs: they find the seams between
  // blocks, and on long inputs they only make the fuzzer slow.
  if (input.Rest().size() > 512 && plan.blockSize < 64) plan.blockSize = 64;
  plan.heapBytes = Heaps[(a >> 3) & 3];
  plan.escAt = (a >> 5) & 7;
  plan.stopAtProgress = b & 3;
  return plan;
}

// The rules every read must keep, whatever the input.
inline void CheckBlock(const BlockOutcome& block, const GlobalState& g) {
  const MessageCode r = block.result;
  FUZZ_CHECK(r == Msg::Ok || r == Msg::NoMemoryPort || r == Msg::NoMemoryData);
  FUZZ_CHECK(!g.OutOfMemory || r == Msg::Ok);  // a refusal that ends the read is cleared
  FUZZ_CHECK(g.ClockIndex >= 1 && g.ClockIndex <= ClockCount);
  const StoreCopy& s = block.store;
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    const EventCopy& e = s.events[i];
    FUZZ_CHECK(e.time >= 0 && e.time <= MaxFileTime);
    FUZZ_CHECK(i == 0 || s.events[i - 1].time <= e.time);
    FUZZ_CHECK(e.port.size() == 2 && e.port[0] == '0' && e.port[1] >= '0' && e.port[1] <= '3');
    FUZZ_CHECK(e.remark.size() <= RemarkLength);
  }
  for (std::size_t i = 0; i < s.marks.size(); ++i) {
    FUZZ_CHECK(s.marks[i] >= 0 && s.marks[i] <= MaxFileTime);
    FUZZ_CHECK(i == 0 || s.marks[i - 1] <= s.marks[i]);
  }
  for (const PortCopy& p : s.ports) {
    FUZZ_CHECK(p.userName.size() <= UserNameLength);
    for (const std::string& pin : p.pinNames) FUZZ_CHECK(pin.size() <= PinNameLength);
  }
  if (r != Msg::Ok) return;
  // A finished read leaves the data compacted, its ports listed, and the
  // last time of the data no later than MaxTime.
  if (!s.events.empty()) FUZZ_CHECK(s.events.back().time <= g.MaxTime);
  if (!s.marks.empty()) FUZZ_CHECK(s.marks.back() <= g.MaxTime);
  FUZZ_CHECK(g.CursorTime == 0 && g.RelativeOrigin == 0);
  for (const EventCopy& e : s.events) {
    bool listed = false;
    for (const PortCopy& p : s.ports) listed = listed || p.name == e.port;
    FUZZ_CHECK(listed);
  }
  // Per port, after the INIT event (and events equal to it at time 0): no
  // two events at the same time, and no event that repeats the value
  // before it, except where a same-time change between the two was
  // dropped (the pass keeps the later of two changes without looking at
  // the value before them). An event remarked "INIT" is taken for the
  // port's INIT event wherever it stands, so the pass keeps it beside a
  // later change at the same time.
  for (const PortCopy& p : s.ports) {
    std::uint8_t value = 255;
    const EventCopy* previous = nullptr;
    bool initRun = true;
    for (const EventCopy& e : s.events) {
      if (e.port != p.name) continue;
      if (initRun && e.time == 0 && e.value == 255) continue;
      initRun = false;
      if (previous != nullptr && previous->remark != "INIT") FUZZ_CHECK(previous->time < e.time);
      value = e.value;
      previous = &e;
    }
    FUZZ_CHECK(p.value == value);
  }
}

// Reads the file by the plan: the first block, then "Continue" while the
// read ends at a reset line. Every block is checked.
inline std::vector<BlockOutcome> ReadByPlan(const MemoryFile& file, const ReadPlan& plan,
                                            bool fastLines) {
  Heap heap(plan.heapBytes);
  GlobalState g;
  Store store(heap, g.OutOfMemory);
  ReaderOptions options;
  options.fastLines = fastLines;
  std::vector<BlockOutcome> blocks;
  bool continuing = false;
  g.LineCounter = 0;
  while (static_cast<int>(blocks.size()) < plan.maxBlocks) {
    const std::int32_t linesBefore = g.LineCounter;
    std::unique_ptr<TextInput> input = file.Open(plan.blockSize);
    FuzzListener listener(plan.escAt, plan.stopAtProgress);
    BlockOutcome block;
    block.result = ReadHsFile(g, store, *input, plan.kind, continuing, listener, options);
    FUZZ_CHECK(listener.ends == 1);
    FUZZ_CHECK(listener.endLine == g.LineCounter);
    FUZZ_CHECK(listener.endFinished == (block.result == Msg::Ok));
    block.reports = std::move(listener.reports);
    block.lineCounter = g.LineCounter;
    block.maxTime = g.MaxTime;
    block.clockIndex = g.ClockIndex;
    block.continueAvailable = g.ContinueAvailable;
    block.store = CopyStore(store);
    CheckBlock(block, g);
    blocks.push_back(std::move(block));
    if (blocks.back().result != Msg::Ok || !g.ContinueAvailable) break;
    // "Continue" passes over the lines read so far: it must get further.
    FUZZ_CHECK(g.LineCounter > linesBefore);
    g.ResetSeen = false;
    continuing = true;
  }
  return blocks;
}

// The whole check of one input for one file kind: the rules above, and the
// lines read straight from the raw text give exactly what the normalised
// reading gives.
inline void FuzzReader(const std::uint8_t* data, std::size_t size, FileKind kind) {
  FuzzInput input(data, size);
  const ReadPlan plan = PlanFrom(input, kind);
  const MemoryFile file(input.Rest());
  const std::vector<BlockOutcome> fast = ReadByPlan(file, plan, true);
  const std::vector<BlockOutcome> plain = ReadByPlan(file, plan, false);
  FUZZ_CHECK(fast == plain);
}

}  // namespace tamrix::fuzz
