#include "files/hs_reader_parallel.h"

#include <algorithm>
#include <span>
#include <vector>

#include "files/hs_reader_chunks.h"
#include "files/ordered_pipeline.h"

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

FastLine AsFastLine(const AppendedEvent& record, const ParsedChunk& chunk) {
  FastLine line;
  line.time = record.time;
  line.interrupt = record.port == AppendedEvent::MarkOnly;
  if (!line.interrupt) {
    const std::string_view name = PortNamesByNumber()[record.port];
    line.portName = {name[0], name[1]};
    line.value = record.value;
    line.bitMode = record.bit != AppendedEvent::WholePort;
    line.bit = line.bitMode ? record.bit : 0;
    line.remarkLength = record.remarkLength;
    std::copy_n(chunk.remarks.data() + record.remark, record.remarkLength, line.remark.data());
  }
  return line;
}

// Stage two: the lines of the chunks in file order.
class OrderedPass {
 public:
  OrderedPass(ReaderCore& reader, const BlockInput& input, bool continuing)
      : reader_(reader), g_(reader.Globals()), input_(input) {
    skip_ = continuing ? std::max(g_.LineCounter, 0) : 0;
    if (skip_ == 0) Begin();
  }

  MessageCode Run(OrderedPipeline<ParsedChunk>& pipeline);

 private:
  enum class Step { Next, Done, Failed };

  void Begin() {
    reader_.Start(input_.Size());
    begun_ = true;
  }
  // One line: counted, progress, and its handling. Done ends the read.
  Step Lines(const ParsedChunk& chunk, std::size_t& line, std::size_t& event);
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
  std::int32_t skip_ = 0;
  bool begun_ = false;
  bool stopped_ = false;
  bool listenerStopped_ = false;  // by Progress, not at a broken line
  MessageCode failure_ = Msg::Ok;
  std::int32_t untilCheck_ = 1;  // the first line may already show progress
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

OrderedPass::Step OrderedPass::Lines(const ParsedChunk& chunk, std::size_t& line,
                                     std::size_t& event) {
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
  while (run < static_cast<std::size_t>(untilCheck_) && line + run < lines.size() &&
         lines[line + run].fast && events[event + run].time >= time) {
    time = events[event + run].time;
    ++run;
  }
  const std::span<const AppendedEvent> records(events.data() + event, run);
  if (reader_.Events().AppendEvents(records, chunk.remarks.data(), PortNamesByNumber())) {
    g_.LineCounter += static_cast<std::int32_t>(run - 1);
    untilCheck_ -= static_cast<std::int32_t>(run - 1);
    g_.ResetSeen = false;
    g_.DataSeen = true;
    g_.PreviousTime = time;
    g_.MaxTime = time;
    if (std::int64_t* counter = reader_.Options().fastLineCount) {
      *counter += static_cast<std::int64_t>(run);
    }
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
    const Step step = Outcome(reader_.Fast(AsFastLine(events[event++], chunk)));
    if (step != Step::Next) return step;
  }
  return Step::Next;
}

MessageCode OrderedPass::Run(OrderedPipeline<ParsedChunk>& pipeline) {
  ReadListener& listener = reader_.Listener();
  for (std::size_t index = 0; index < pipeline.Count(); ++index) {
    // The listener also hears of the progress before every further chunk,
    // so that a long stretch of text with few lines can be stopped too.
    if (index > 0 && !listener.Progress(g_.LineCounter)) {
      stopped_ = listenerStopped_ = true;
      break;
    }
    const ParsedChunk& chunk = pipeline.Take(index);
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
    if (last) break;
  }
  pipeline.Stop();
  // A continued read whose earlier blocks took the whole file.
  if (!begun_) Begin();
  // A stop between lines leaves no reset line just processed: "Continue"
  // is offered only after a block that ended at one.
  if (listenerStopped_) g_.ResetSeen = false;
  // The block may have ended with the last line of a chunk.
  reader_.Finish(!stopped_);
  listener.End(g_.LineCounter, true);
  return Msg::Ok;
}

}  // namespace

MessageCode ReadInParallel(ReaderCore& reader, const BlockInput& input, bool continuing) {
  const ReaderOptions& options = reader.Options();
  ChunkRules rules;
  rules.hso = reader.Hso();
  rules.maxPortNumber = reader.Globals().MaxPortNumber;
  rules.fastLines = options.fastLines;
  OrderedPass pass(reader, input, continuing);
  const std::vector<std::int64_t> bounds = ChunkBounds(input.Size(), options);
  OrderedPipeline<ParsedChunk> pipeline(bounds.size() - 1, WorkerThreads(options.threads),
                                        [&](std::size_t index, ParsedChunk& chunk) {
                                          ParseChunk(input, bounds[index], bounds[index + 1], rules,
                                                     chunk);
                                        });
  return pass.Run(pipeline);
}

}  // namespace tamrix
