// ReadHsFile: one data block of an HSI or HSO file into the store.
//
// The reader knows nothing of the screen or the keyboard: what it has to
// tell on the way (progress, broken lines, the end) goes to a ReadListener,
// which also decides whether a broken line is skipped or ends the read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "platform/file_system.h"

namespace tamrix {

class ReadListener {
 public:
  virtual ~ReadListener() = default;
  // Every few thousand lines, with the number of the line about to be read,
  // and before every further block the file's text is taken in (so also
  // within a very long line). False stops the read as a stop at a broken
  // line does.
  virtual bool Progress(std::int32_t line) = 0;
  // A line broke a rule of the format: its code, its number and its text as
  // the report shows it (normalised). True skips it, false ends the read.
  virtual bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) = 0;
  // The lines have been read (also after a failure), with the number of the
  // last one. `finished` is set when the reader's finish ran: clock chosen
  // (unless stopped), cursor at 0, events compacted.
  virtual void End(std::int32_t line, bool finished) = 0;
};

// A read that tells nothing: every broken line is skipped, nothing stops
// it (a file read beside the data on display, say).
class SilentReadListener final : public ReadListener {
 public:
  bool Progress(std::int32_t) override { return true; }
  bool BrokenLine(MessageCode, std::int32_t, std::string_view) override { return true; }
  void End(std::int32_t, bool) override {}
};

struct ReaderOptions {
  // Off: every line is normalised before it is parsed, as the common
  // shapes are otherwise read straight from the raw text.
  bool fastLines = true;
  // When set, counts the lines that were read straight from the raw text.
  std::int64_t* fastLineCount = nullptr;
  // A file that can be read in blocks is cut into chunks, which worker
  // threads split into lines and parse while the lines before them go into
  // the store. Off: line by line in the calling thread.
  bool parallel = true;
  // Off: the parsed lines go into the store in runs, as they are. On: the
  // workers also make long runs into blocks ready for the store, so that
  // the ordered side only settles what depends on the lines before.
  bool preparedBlocks = true;
  // When set, counts the lines that went into the store in prepared blocks.
  std::int64_t* preparedLineCount = nullptr;
  // Worker threads; 0: one per usable core (at most 16).
  int threads = 0;
  // Bytes per chunk; 0: ReaderChunkBytes.
  std::int64_t chunkBytes = 0;
  // When not empty, the chunks start at these offsets (ascending, after 0),
  // so that tests can cut the file at every awkward place.
  std::vector<std::int64_t> cuts;
};

// A chunk, its lines, records and prepared blocks stay within a core's
// own cache at this size.
inline constexpr std::int64_t ReaderChunkBytes = 128 * 1024;

// Reads one data block of an opened file into the store: Msg::Ok,
// Msg::ReadWriteError, Msg::NoMemoryPort or Msg::NoMemoryData.
// `continuing` first skips the LineCounter lines of the blocks read before.
// When the machine's memory runs out the lines read so far stay, as after
// Esc at a broken line, and std::bad_alloc is thrown on.
MessageCode ReadHsFile(GlobalState& g, Store& store, TextInput& file, FileKind kind,
                       bool continuing, ReadListener& listener,
                       const ReaderOptions& options = ReaderOptions{});

}  // namespace tamrix
