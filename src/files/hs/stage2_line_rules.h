// The reader's handling of one line, shared by the two ways a file is read:
// line by line from a TextInput, and in blocks cut into lines by worker
// threads (parallel_reader.h). Whichever way the lines come, each one
// goes through here in file order, so that the store, the reports and the
// reader's state come out the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_reader.h"
#include "files/hs/normalised_line.h"
#include "files/hs/raw_line_shapes.h"

namespace tamrix {

// The listener hears of the progress only every so many lines, so that
// reading stays fast.
inline constexpr std::int32_t ProgressCheckLines = 4096;

class ReaderCore {
 public:
  ReaderCore(GlobalState& g, Store& store, FileKind kind, ReadListener& listener,
             const ReaderOptions& options);

  enum class Outcome { Next, Stop, Fatal };

  // Empties the store for the block and resets the reader's state; the file
  // size (or -1) tells how much room the events may need.
  void Start(std::int64_t fileSize);
  // One line as read (CR LF taken off, at most 255 characters).
  Outcome Line(std::string_view raw);
  // A line that the fast way has read already, its remark in `remarks`; its
  // time must not be below PreviousTime (else it goes through Line, which
  // reports it).
  Outcome Fast(const AppendedEvent& line, const char* remarks);
  // The data block has ended at a reset line.
  bool BlockEnded() const { return g_.ResetSeen && g_.DataSeen; }
  // The code of a store refusal that ended the read (Msg::NoMemoryPort,
  // Msg::NoMemoryData).
  MessageCode Fatal() const { return fatal_; }
  // The finish of every read that was not ended by a failure.
  void Finish(bool chooseClock);

  bool Hso() const { return hso_; }
  const ReaderOptions& Options() const { return options_; }
  GlobalState& Globals() { return g_; }
  Store& Events() { return store_; }
  ReadListener& Listener() { return listener_; }

 private:
  MessageCode Broken(MessageCode code) {
    code_ = code;
    return code;
  }
  MessageCode HandleDataLine(std::string_view rest);
  void StoreMark(std::int32_t time);
  MessageCode HandleUserNameLine(std::string_view rest);
  MessageCode StoreEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                         std::string_view remark, bool bitMode, int bit);

  GlobalState& g_;
  Store& store_;
  ReadListener& listener_;
  const ReaderOptions& options_;
  bool hso_ = false;
  AppendedEvent fast_;
  std::array<char, RemarkLength> fastRemark_{};
  NormalisedLine line_;     // as the error report shows it
  std::size_t indent_ = 0;  // the blanks the raw line began with
  std::string siLine_;      // a serial-input line rewritten as a pin line
  MessageCode code_ = 0;
  MessageCode fatal_ = 0;
};

}  // namespace tamrix
