// ReadHsFile: one data block of an HSI or HSO file into the store.
#include "files/hs_reader.h"

#include <system_error>

#include "files/hs_reader_core.h"
#include "files/hs_reader_parallel.h"

namespace tamrix {
namespace {

// The file line by line from its TextInput, in the calling thread.
MessageCode ReadByLines(ReaderCore& reader, TextInput& file, bool continuing) {
  GlobalState& g = reader.Globals();
  ReadListener& listener = reader.Listener();
  std::string raw;
  raw.reserve(256);
  if (continuing) {
    for (std::int32_t i = 0; i < g.LineCounter; ++i) {
      ReadStatus status = file.ReadLine(raw);
      if (status == ReadStatus::Error) return Msg::ReadWriteError;
      if (status == ReadStatus::End) break;
    }
  }
  reader.Start(file.SizeHint());

  bool stopped = false;
  std::int32_t untilCheck = 1;  // the first line may already show progress
  while (!file.AtEnd() && !reader.BlockEnded()) {
    ++g.LineCounter;
    if (--untilCheck == 0) {
      untilCheck = ProgressCheckLines;
      if (!listener.Progress(g.LineCounter)) {
        stopped = true;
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
  return ReadByLines(reader, file, continuing);
}

}  // namespace tamrix
