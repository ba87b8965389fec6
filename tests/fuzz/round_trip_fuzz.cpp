// Read, compact, write, read again: the second read finds no broken line
// and holds the same events, interrupt marks and names as the first, as far
// as the written format carries them (remarks and names pass through the
// reader's normalisation once more; an HSI file has no interrupt lines; an
// empty pin name is not written, so a pin of port 03 gets its starting name
// back).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversions.h"
#include "files/hs/hs_writer.h"
#include "fuzz/reader_fuzzing.h"

namespace tamrix::fuzz {
namespace {

class StringOutput final : public TextOutput {
 public:
  bool WriteLine(std::string_view line) override {
    text.append(line);
    text.append("\r\n");
    return true;
  }
  bool Commit() override { return true; }
  std::string text;
};

std::string TrimBlanks(std::string text, bool leading) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (leading)
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
  return text;
}

// A text written after a field and read back: normalised as a part of a
// line (never its start), trailing blanks gone, cut to its length.
std::string ReadBack(const std::string& text, std::size_t length, bool leadingBlanksDropped) {
  std::string line = "X" + text;
  NormaliseLine(line);
  std::string part = TrimBlanks(line.substr(1), leadingBlanksDropped);
  return part.substr(0, length);
}

std::string RemarkReadBack(std::string remark) {
  std::erase(remark, NoRemarkChar);  // no text: never written
  if (remark.empty()) return std::string(NoRemarkMark);
  std::string back = ReadBack(remark, RemarkLength, false);
  return back.empty() ? std::string(NoRemarkMark) : back;
}

// The pin names a new port of this name starts with (port 03 has the
// controller's): a pin whose name is empty gets no line in the file, so the
// read of the file gives it this name again.
std::array<std::string, 8> StartingPinNames(const std::string& name) {
  Heap heap(1u << 16);
  bool outOfMemory = false;
  Store store(heap, outOfMemory);
  store.AddPort(name);
  FUZZ_CHECK(store.CurrentPort() != nullptr);
  return store.CurrentPort()->PinNames;
}

bool IsInit(const EventCopy& e) { return e.time == 0 && e.value == 255 && e.remark == "INIT"; }

struct ReadResult {
  MessageCode result;
  bool continueAvailable;
  std::size_t reports;
};

ReadResult ReadOnce(std::string_view bytes, FileKind kind, Store& store, GlobalState& g) {
  const MemoryFile file(bytes);
  std::unique_ptr<TextInput> input = file.Open(host::TextReadBlock);
  FuzzListener listener(0, 0);
  g.LineCounter = 0;
  const MessageCode result = ReadHsFile(g, store, *input, kind, false, listener);
  return {result, g.ContinueAvailable, listener.reports.size()};
}

void CheckRoundTrip(std::string_view bytes, FileKind readKind, FileKind writeKind) {
  Heap heap(1u << 24);
  GlobalState g;
  Store store(heap, g.OutOfMemory);
  if (ReadOnce(bytes, readKind, store, g).result != Msg::Ok) return;
  const StoreCopy first = CopyStore(store);

  StringOutput output;
  FUZZ_CHECK(WriteHsFile(store, output, writeKind));
  FUZZ_CHECK(store.CurrentPort() == nullptr || store.CurrentPortIndex() == 0);

  Heap heap2(1u << 24);
  GlobalState g2;
  Store store2(heap2, g2.OutOfMemory);
  const ReadResult again = ReadOnce(output.text, writeKind, store2, g2);
  FUZZ_CHECK(again.result == Msg::Ok);
  FUZZ_CHECK(again.reports == 0);
  FUZZ_CHECK(!again.continueAvailable);
  const StoreCopy second = CopyStore(store2);

  // The events other than the INIT events, in list order, as the file
  // carries them: a value equal to the INIT value at time 0 is not written,
  // nor is the max-time marker (END OF DATA on the value of its port's
  // event before), and an event that repeats its port's value (which the
  // compaction keeps after dropping a change at the same time) is dropped
  // by the second read.
  std::vector<EventCopy> expected;
  std::map<std::string, std::uint8_t> running;
  std::map<std::string, std::uint8_t> before;  // the port's value at its event before
  for (const EventCopy& e : first.events) {
    const auto previous = before.try_emplace(e.port, 255).first;
    const bool marker = e.remark == EndOfDataRemark && previous->second == e.value;
    previous->second = e.value;
    if (marker || IsInit(e) || (e.time == 0 && e.value == 255)) continue;
    const auto value = running.try_emplace(e.port, 255).first;
    if (value->second == e.value) continue;
    value->second = e.value;
    expected.push_back({e.time, e.port, e.value, RemarkReadBack(e.remark)});
  }
  std::vector<EventCopy> found;
  for (const EventCopy& e : second.events) {
    if (!IsInit(e)) found.push_back(e);
  }
  FUZZ_CHECK(found == expected);
  if (writeKind == FileKind::Hso) {
    FUZZ_CHECK(second.marks == first.marks);
  } else {
    FUZZ_CHECK(second.marks.empty());
  }

  // Every port that has data or names comes back with the same names and
  // the same value.
  std::map<std::string, PortCopy> ports;
  for (const PortCopy& p : second.ports) ports[p.name] = p;
  for (const PortCopy& p : first.ports) {
    PortCopy want = p;
    bool written = !want.userName.empty();
    want.userName = ReadBack(p.userName, UserNameLength, true);
    const std::array<std::string, 8> starting = StartingPinNames(p.name);
    for (std::size_t pin = 0; pin < want.pinNames.size(); ++pin) {
      std::string& name = want.pinNames[pin];
      written = written || !name.empty();
      name = name.empty() ? starting[pin] : ReadBack(name, PinNameLength, true);
    }
    for (const EventCopy& e : expected) written = written || e.port == p.name;
    const auto back = ports.find(p.name);
    if (!written) {
      // Only a line that repeats the INIT value can have brought it back.
      if (back != ports.end()) {
        FUZZ_CHECK(back->second.value == 255);
        ports.erase(back);
      }
      continue;
    }
    FUZZ_CHECK(back != ports.end());
    FUZZ_CHECK(back->second.userName == want.userName);
    FUZZ_CHECK(back->second.pinNames == want.pinNames);
    FUZZ_CHECK(back->second.value == want.value);
    ports.erase(back);
  }
  FUZZ_CHECK(ports.empty());
}

}  // namespace
}  // namespace tamrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tamrix::fuzz::FuzzInput input(data, size);
  const std::uint8_t control = input.TakeByte();
  const auto readKind = (control & 1) ? tamrix::FileKind::Hso : tamrix::FileKind::Hsi;
  const auto writeKind = (control & 2) ? tamrix::FileKind::Hso : tamrix::FileKind::Hsi;
  tamrix::fuzz::CheckRoundTrip(input.Rest(), readKind, writeKind);
  return 0;
}
