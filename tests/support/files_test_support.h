// Helpers of the file subsystem's tests: in-memory text files and a short
// text form of the store; the context is the tests' rig (support/test_rig.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/conversions.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "support/context_rig.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix::testing {

// Lines handed out one by one, as the file layer would.
class MemoryInput : public TextInput {
 public:
  explicit MemoryInput(std::vector<std::string> lines, int failAtLine = 0)
      : lines_(std::move(lines)), failAtLine_(failAtLine) {}
  ReadStatus ReadLine(std::string& line) override {
    if (next_ >= lines_.size()) return ReadStatus::End;
    if (failAtLine_ > 0 && next_ + 1 == static_cast<std::size_t>(failAtLine_)) {
      return ReadStatus::Error;
    }
    line = lines_[next_++];
    return ReadStatus::Line;
  }
  bool AtEnd() override { return next_ >= lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  int failAtLine_;
};

// Collects the written lines; can refuse the n-th line or the commit.
class MemoryOutput : public TextOutput {
 public:
  bool WriteLine(std::string_view line) override {
    if (failAtLine > 0 && static_cast<int>(lines.size()) + 1 == failAtLine) return false;
    lines.emplace_back(line);
    return true;
  }
  bool Commit() override {
    committed = !failCommit;
    return committed;
  }
  std::string Bytes() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
  }
  // The lines with LF ends, as a VCD is compared.
  std::string Text() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
  std::vector<std::string> lines;
  int failAtLine = 0;
  bool failCommit = false;
  bool committed = false;
};

// Random choices for the generated stores of the comparison tests.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : random_(seed) {}
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

 private:
  std::mt19937 random_;
};

// The value of the port's last event in the list; FF when it has none.
inline std::uint8_t LastPortValue(const Store& store, std::string_view port) {
  for (EventPos e = store.EventCount() - 1; e >= 0; --e) {
    if (store.EventPort(e) == port) return store.EventValue(e);
  }
  return 0xFF;
}

// "time port value remark" for every event, "|" between them; the remark
// of an event without one shows as "-".
inline std::string EventsText(const Store& store) {
  std::string text;
  for (EventPos i = 0; i < store.EventCount(); ++i) {
    EventView e = store.Event(i);
    if (!text.empty()) text += "|";
    text += std::to_string(e.Time) + " " + std::string(e.Port) + " ";
    text += ByteToHex(e.Value);
    text += " ";
    text += e.Remark == NoRemarkMark ? std::string("-") : std::string(e.Remark);
  }
  return text;
}

inline std::string MarksText(const Store& store) {
  std::string text;
  for (std::int64_t i = 0; i < store.MarkCount(); ++i) {
    if (!text.empty()) text += " ";
    text += std::to_string(store.MarkTime(i));
  }
  return text;
}

// "name:username" per port, with ".pin=name" for named pins that are not
// the defaults of port 03.
inline std::string PortsText(Store& store) {
  std::string text;
  static const char* defaults[8] = {"RxD", "TxD", "INT0", "INT1", "T0", "T1", "WR\\", "RD\\"};
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    if (!text.empty()) text += " ";
    text += port.Name + ":" + port.UserName;
    for (int pin = 0; pin < 8; ++pin) {
      const std::string& name = port.PinNames[static_cast<std::size_t>(pin)];
      bool isDefault = port.Name == "03" && name == defaults[pin];
      if (!name.empty() && !isDefault) text += "." + std::to_string(pin) + "=" + name;
    }
  }
  return text;
}

// Everything a read leaves in the reader's state and the store, as one text.
inline std::string ReaderStateText(const GlobalState& g, Store& store, const Heap& heap,
                                   MessageCode code) {
  std::string text = "code " + std::to_string(code);
  text += " lines " + std::to_string(g.LineCounter) + " max " + std::to_string(g.MaxTime);
  text += " previous " + std::to_string(g.PreviousTime) + " clock " + std::to_string(g.ClockIndex);
  text += " flags " + std::to_string(g.DataSeen) + std::to_string(g.ResetSeen) +
          std::to_string(g.ContinueAvailable) + std::to_string(g.OutOfMemory) +
          std::to_string(g.Modified);
  text += " cursors " + std::to_string(store.CurrentPortIndex()) + " " +
          std::to_string(store.CurrentEvent()) + " " + std::to_string(store.CurrentMark());
  text += "\nevents " + EventsText(store) + "\nports " + PortsText(store) + "\nmarks " +
          MarksText(store) + "\nheap " + std::to_string(heap.Used()) + "\nport values";
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    text += " " + ByteToHex(port.Value) + "@" + std::to_string(port.LastChange);
  }
  return text;
}

// A fresh temporary directory that the test works in; the previous working
// directory comes back at the end.
class WorkDirectory {
 public:
  WorkDirectory() : previous_(std::filesystem::current_path()), path_(dir_.path) {
    std::filesystem::current_path(path_);
  }
  ~WorkDirectory() { std::filesystem::current_path(previous_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  TempDir dir_;
  std::filesystem::path path_;
};

}  // namespace tamrix::testing
