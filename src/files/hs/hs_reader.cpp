// ReadHsFile: one data block of an HSI or HSO file into the store.
#include "files/hs/hs_reader.h"

#include <system_error>

#include "files/hs/parallel_reader.h"
#include "files/hs/stage2_line_rules.h"

namespace tamrix {
namespace {

// The file line by line from its TextInput, in the calling thread.
MessageCode ReadByLines(ReaderCore& reader, TextInput& file, bool continuing) {
  GlobalState& g = reader.Globals();
  ReadListener& listener = reader.Listener();
  std::string raw;
  raw.reserve(256);
  bool stopped = false;
  if (continuing) {
    for (std::int32_t i = 0; i < g.LineCounter; ++i) {
      ReadStatus status = file.ReadLine(raw);
      if (status == ReadStatus::Error) return Msg::ReadWriteError;
      if (status == ReadStatus::Stopped) {
        stopped = true;  // before the block: nothing of it is read
        break;
      }
      if (status == ReadStatus::End) break;
    }
  }
  reader.Start(file.SizeHint());

  bool listenerStopped = stopped;  // by Progress, not at a broken line
  std::int32_t untilCheck = 1;     // the first line may already show progress
  while (!stopped && !file.AtEnd() && !reader.BlockEnded()) {
    ++g.LineCounter;
    if (--untilCheck == 0) {
      untilCheck = ProgressCheckLines;
      if (!listener.Progress(g.LineCounter)) {
        stopped = listenerStopped = true;
        break;
      }
    }
    ReadStatus status = file.ReadLine(raw);
    if (status == ReadStatus::Error) {
      listener.End(g.LineCounter, false);
      return Msg::ReadWriteError;
    }
    if (status == ReadStatus::End) {
      --g.LineCounter;
      break;
    }
    if (status == ReadStatus::Stopped) {
      // Within the line, which counts as the line of the stop.
      stopped = listenerStopped = true;
      break;
    }
    const ReaderCore::Outcome outcome = reader.Line(raw);
    if (outcome == ReaderCore::Outcome::Fatal) {
      listener.End(g.LineCounter, false);
      return reader.Fatal();
    }
    if (outcome == ReaderCore::Outcome::Stop) {
      stopped = true;
      break;
    }
  }

  // A stop between lines leaves no reset line just processed: "Continue"
  // is offered only after a block that ended at one.
  if (listenerStopped) g.ResetSeen = false;
  reader.Finish(!stopped);
  listener.End(g.LineCounter, true);
  return Msg::Ok;
}

}  // namespace

MessageCode ReadHsFile(GlobalState& g, Store& store, TextInput& file, FileKind kind,
                       bool continuing, ReadListener& listener, const ReaderOptions& options) {
  ReaderCore reader(g, store, kind, listener, options);
  if (options.parallel) {
    if (const BlockInput* blocks = file.Blocks()) {
      try {
        return ReadInParallel(reader, *blocks, continuing);
      } catch (const std::system_error&) {
        // No worker thread could be made: nothing has been read yet.
      }
    }
  }
  // The listener also hears of the progress within a long stretch of text
  // that holds few lines, and may stop the read there.
  file.SetPacer([&] { return listener.Progress(g.LineCounter); });
  const MessageCode result = ReadByLines(reader, file, continuing);
  file.SetPacer(nullptr);  // it asks the listener of this read only
  return result;
}

}  // namespace tamrix
