#include "files/hs/parallel_reader.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "files/common/ordered_pipeline.h"
#include "files/hs/stage1_chunks.h"

namespace tamrix {
namespace {

constexpr std::int64_t LargestChunk = std::int64_t{1} << 30;

std::vector<std::int64_t> ChunkBounds(std::int64_t size, const ReaderOptions& options) {
  std::vector<std::int64_t> bounds{0};
  if (!options.cuts.empty()) {
    for (const std::int64_t cut : options.cuts) {
      if (cut > bounds.back() && cut < size) bounds.push_back(cut);
    }
  } else {
    const std::int64_t step = std::clamp<std::int64_t>(
        options.chunkBytes > 0 ? options.chunkBytes : ReaderChunkBytes, 1, LargestChunk);
    for (std::int64_t at = step; at < size; at += step) bounds.push_back(at);
  }
  if (size > 0) bounds.push_back(size);
  return bounds;
}

// Stage two: the lines of the chunks in file order.
class OrderedPass {
 public:
  OrderedPass(ReaderCore& reader, const BlockInput& input, bool continuing, PreparedIds& ids)
      : reader_(reader), g_(reader.Globals()), input_(input), ids_(ids) {
    skip_ = continuing ? std::max(g_.LineCounter, 0) : 0;
    if (skip_ == 0) Begin();
  }

  // When the machine's memory runs out, the lines read so far stay, as
  // after Esc at a broken line, and std::bad_alloc is thrown on.
  MessageCode Run(OrderedPipeline<ParsedChunk>& pipeline);

 private:
  enum class Step { Next, Done, Failed };

  MessageCode Pass(OrderedPipeline<ParsedChunk>& pipeline);
  // The end of a read that no failure ended.
  void Conclude();

  void Begin() {
    reader_.Start(input_.Size());
    begun_ = true;
  }
  // One line: counted, progress, and its handling. Done ends the read.
  Step Lines(ParsedChunk& chunk, std::size_t& line, std::size_t& event);
  // The prepared run that starts at `line`, whole when the store takes it
  // as it is; nothing when the lines are to go the common way.
  std::optional<Step> Prepared(ParsedChunk& chunk, std::size_t& line, std::size_t& event);
  // After a bulk append of the lines up to the record of time `time`.
  void Appended(std::size_t lines, std::int32_t time) {
    g_.ResetSeen = false;
    g_.DataSeen = true;
    g_.PreviousTime = time;
    g_.MaxTime = time;
    if (std::int64_t* counter = reader_.Options().fastLineCount) {
      *counter += static_cast<std::int64_t>(lines);
    }
  }
  Step Outcome(ReaderCore::Outcome outcome);
  // The next line is counted; false when the listener stops the read.
  bool Count() {
    ++g_.LineCounter;
    if (--untilCheck_ == 0) {
      untilCheck_ = ProgressCheckLines;
      if (!reader_.Listener().Progress(g_.LineCounter)) {
        listenerStopped_ = true;
        return false;
      }
    }
    return true;
  }

  ReaderCore& reader_;
  GlobalState& g_;
  const BlockInput& input_;
  PreparedIds& ids_;
  std::int32_t skip_ = 0;
  bool begun_ = false;
  bool stopped_ = false;
  bool listenerStopped_ = false;  // by Progress, not at a broken line
  MessageCode failure_ = Msg::Ok;
  std::int32_t untilCheck_ = 1;   // the first line may already show progress
  std::size_t nextPrepared_ = 0;  // in the chunk in hand
};

OrderedPass::Step OrderedPass::Outcome(ReaderCore::Outcome outcome) {
  switch (outcome) {
    case ReaderCore::Outcome::Next:
      return Step::Next;
    case ReaderCore::Outcome::Stop:
      stopped_ = true;
      return Step::Done;
    case ReaderCore::Outcome::Fatal:
      failure_ = reader_.Fatal();
      return Step::Failed;
  }
  return Step::Next;
}

std::optional<OrderedPass::Step> OrderedPass::Prepared(ParsedChunk& chunk, std::size_t& line,
                                                       std::size_t& event) {
  PreparedRun& run = chunk.prepared[nextPrepared_++];
  Store& store = reader_.Events();
  const std::span<const AppendedEvent> records(chunk.events.data() + event, run.lineCount);
  if (records.front().time < g_.PreviousTime ||
      !store.CanAppendPrepared(run.block, PortNamesByNumber())) {
    return std::nullopt;
  }
  // The progress checks among its lines, in order; a stop leaves the lines
  // before it in the store, as the line by line way would.
  const std::int32_t lines = static_cast<std::int32_t>(run.lineCount);
  const std::int32_t first = g_.LineCounter;
  for (std::int32_t k = untilCheck_ - 1; k < lines; k += ProgressCheckLines) {
    g_.LineCounter = first + k + 1;
    if (reader_.Listener().Progress(g_.LineCounter)) continue;
    if (k > 0) {
      const auto done = static_cast<std::size_t>(k);
      static_cast<void>(
          store.AppendEvents(records.first(done), chunk.remarks.data(), PortNamesByNumber()));
      Appended(done, records[done - 1].time);
    }
    stopped_ = listenerStopped_ = true;
    return Step::Done;
  }
  store.AppendPrepared(run.block, chunk.remarks.data(), PortNamesByNumber());
  if (std::int64_t* counter = reader_.Options().preparedLineCount) *counter += lines;
  g_.LineCounter = first + lines;
  untilCheck_ -= lines;
  if (untilCheck_ <= 0) untilCheck_ = ProgressCheckLines - (-untilCheck_ % ProgressCheckLines);
  Appended(run.lineCount, records.back().time);
  line += run.lineCount;
  event += run.lineCount;
  return Step::Next;
}

OrderedPass::Step OrderedPass::Lines(ParsedChunk& chunk, std::size_t& line, std::size_t& event) {
  const std::vector<ChunkLine>& lines = chunk.lines;
  if (skip_ > 0) {
    // Lines of the blocks read before: passed over.
    const std::size_t count = std::min(static_cast<std::size_t>(skip_), lines.size() - line);
    for (std::size_t i = line; i < line + count; ++i) event += lines[i].fast ? 1 : 0;
    line += count;
    skip_ -= static_cast<std::int32_t>(count);
    if (skip_ == 0) Begin();
    return Step::Next;
  }
  if (reader_.BlockEnded()) return Step::Done;
  const std::vector<PreparedRun>& prepared = chunk.prepared;
  while (nextPrepared_ < prepared.size() && prepared[nextPrepared_].firstLine < line) {
    ++nextPrepared_;
  }
  if (nextPrepared_ < prepared.size() && prepared[nextPrepared_].firstLine == line) {
    if (const std::optional<Step> step = Prepared(chunk, line, event)) return *step;
  }
  // A common run ends where the next prepared one begins.
  const std::size_t runLimit =
      nextPrepared_ < prepared.size() ? prepared[nextPrepared_].firstLine : chunk.lines.size();
  if (!Count()) {
    stopped_ = true;
    return Step::Done;
  }
  const std::vector<AppendedEvent>& events = chunk.events;
  if (!lines[line].fast || events[event].time < g_.PreviousTime) {
    // The per-line reader, which also reports the earlier time.
    if (lines[line].fast) ++event;
    return Outcome(reader_.Line(chunk.Text(lines[line++])));
  }

  // A run of parsed lines in time order, up to the next progress report.
  std::size_t run = 1;
  std::int32_t time = events[event].time;
  while (run < static_cast<std::size_t>(untilCheck_) && line + run < runLimit &&
         lines[line + run].fast && events[event + run].time >= time) {
    time = events[event + run].time;
    ++run;
  }
  const std::span<const AppendedEvent> records(events.data() + event, run);
  if (reader_.Events().AppendEvents(records, chunk.remarks.data(), PortNamesByNumber())) {
    g_.LineCounter += static_cast<std::int32_t>(run - 1);
    untilCheck_ -= static_cast<std::int32_t>(run - 1);
    Appended(run, time);
    line += run;
    event += run;
    return Step::Next;
  }
  // Not all of them can go in at once (a new port, the memory guard): one by
  // one, so that a refusal happens at its own line.
  for (std::size_t i = 0; i < run; ++i) {
    if (i > 0) {
      ++g_.LineCounter;
      --untilCheck_;
    }
    ++line;
    const Step step = Outcome(reader_.Fast(events[event++], chunk.remarks.data()));
    if (step != Step::Next) return step;
  }
  return Step::Next;
}

MessageCode OrderedPass::Run(OrderedPipeline<ParsedChunk>& pipeline) {
  try {
    return Pass(pipeline);
  } catch (const std::bad_alloc&) {
    pipeline.Stop();
    stopped_ = listenerStopped_ = true;
    Conclude();
    throw;
  }
}

MessageCode OrderedPass::Pass(OrderedPipeline<ParsedChunk>& pipeline) {
  ReadListener& listener = reader_.Listener();
  for (std::size_t index = 0; index < pipeline.Count(); ++index) {
    // The listener also hears of the progress before every further chunk,
    // so that a long stretch of text with few lines can be stopped too.
    if (index > 0 && !listener.Progress(g_.LineCounter)) {
      stopped_ = listenerStopped_ = true;
      break;
    }
    ParsedChunk& chunk = pipeline.Take(index);
    nextPrepared_ = 0;
    if (chunk.readError) {
      pipeline.Stop();
      if (!begun_) return Msg::ReadWriteError;
      ++g_.LineCounter;
      listener.End(g_.LineCounter, false);
      return Msg::ReadWriteError;
    }
    std::size_t line = 0;
    std::size_t event = 0;
    Step step = Step::Next;
    while (line < chunk.lines.size() && step == Step::Next) step = Lines(chunk, line, event);
    if (step == Step::Failed) {
      pipeline.Stop();
      listener.End(g_.LineCounter, false);
      return failure_;
    }
    if (step == Step::Done) break;
    const bool last = chunk.endOfText;
    pipeline.Release(index);
    // The ids the store has given by now, for the chunks still to prepare.
    if (begun_) reader_.Events().ShareIds(ids_, PortNamesByNumber(), g_.MaxPortNumber);
    if (last) break;
  }
  pipeline.Stop();
  Conclude();
  return Msg::Ok;
}

void OrderedPass::Conclude() {
  // A continued read whose earlier blocks took the whole file.
  if (!begun_) Begin();
  // A stop between lines leaves no reset line just processed: "Continue"
  // is offered only after a block that ended at one.
  if (listenerStopped_) g_.ResetSeen = false;
  // The block may have ended with the last line of a chunk.
  reader_.Finish(!stopped_);
  reader_.Listener().End(g_.LineCounter, true);
}

}  // namespace

MessageCode ReadInParallel(ReaderCore& reader, const BlockInput& input, bool continuing) {
  const ReaderOptions& options = reader.Options();
  ChunkRules rules;
  rules.hso = reader.Hso();
  rules.maxPortNumber = reader.Globals().MaxPortNumber;
  rules.fastLines = options.fastLines;
  PreparedIds ids;
  rules.ids = options.preparedBlocks ? &ids : nullptr;
  OrderedPass pass(reader, input, continuing, ids);
  const std::vector<std::int64_t> bounds = ChunkBounds(input.Size(), options);
  OrderedPipeline<ParsedChunk> pipeline(bounds.size() - 1, WorkerThreads(options.threads),
                                        [&](std::size_t index, ParsedChunk& chunk) {
                                          ParseChunk(input, bounds[index], bounds[index + 1], rules,
                                                     chunk);
                                        });
  return pass.Run(pipeline);
}

}  // namespace tamrix
