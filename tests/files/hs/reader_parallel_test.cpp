// The parallel reader against the line-by-line one. Many generated files,
// full of every line kind and both line ends, with Ctrl-Z and resets in the
// middle, are read both ways from the disk, with the chunks cut at the
// awkward places (inside a CR LF, before a reset line, on a broken line)
// and by 1, 2 and many workers. The store, the reader's state and every
// call of the listener must be the same, also when a report is answered
// with stop and when the heap runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "core/global_state.h"
#include "core/store/store.h"
#include "files/hs/hs_reader.h"
#include "files/hs/line_maker.h"
#include "files/hs/stage2_line_rules.h"
#include "platform/heap.h"
#include "support/files_test_support.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

// The reports and the end of a read, in order, as text. Progress is left
// out: beside the regular calls, it is heard before every further block of
// the plain way and every further chunk of the parallel way, which differ.
// A stop at progress comes at the same line both ways when it is at a line
// of the regular calls (1 + a multiple of ProgressCheckLines) of a read from
// the start: the first call with that line is the regular one. (The other
// calls come as the text is read in, and so at other places each way.)
class Recorder final : public ReadListener {
 public:
  explicit Recorder(int stopAtReport, std::int32_t stopAtProgress = 0)
      : stopAtReport_(stopAtReport), stopAtProgress_(stopAtProgress) {}
  // No stop at progress in the reads that continue after a reset line.
  void Continuing() { stopAtProgress_ = 0; }
  bool Progress(std::int32_t line) override {
    if (line != stopAtProgress_) return true;
    log += "stopped at progress " + std::to_string(line) + "\n";
    stopAtProgress_ = 0;
    return false;
  }
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override {
    ++reports;
    log += "report " + std::to_string(code) + " line " + std::to_string(line) + " [" +
           std::string(text) + "]\n";
    return reports != stopAtReport_;
  }
  void End(std::int32_t line, bool finished) override {
    log += "end " + std::to_string(line) + " " + std::to_string(finished) + "\n";
  }
  std::string log;
  int reports = 0;

 private:
  int stopAtReport_;
  std::int32_t stopAtProgress_;
};

struct Outcome {
  std::string text;
  int reports = 0;
};

// Reads the file as the Load command does, and then "Continue" while the
// last read ended at a reset line.
Outcome ReadWhole(const std::string& path, FileKind kind, const ReaderOptions& options,
                  int stopAtReport, std::uint64_t heapSize, std::int32_t stopAtProgress = 0) {
  Heap heap(heapSize);
  GlobalState g;
  Store store(heap, g.OutOfMemory);
  Recorder recorder(stopAtReport, stopAtProgress);
  auto files = MakeHostFileSystem();
  Outcome outcome;
  g.LineCounter = 0;
  for (int block = 0; block < 100; ++block) {
    auto input = files->OpenText(path);
    if (!input) {
      outcome.text += "cannot open";
      break;
    }
    g.ResetSeen = false;
    const MessageCode code = ReadHsFile(g, store, *input, kind, block > 0, recorder, options);
    outcome.text += ReaderStateText(g, store, heap, code) + "\n" + recorder.log;
    recorder.log.clear();
    recorder.Continuing();
    if (code != Msg::Ok || !g.ContinueAvailable) break;
  }
  outcome.reports = recorder.reports;
  return outcome;
}

struct GeneratedFile {
  std::string bytes;
  std::vector<std::int64_t> lineStarts;
  std::set<std::int64_t> awkward;  // places worth a cut
};

GeneratedFile MakeFile(LineMaker& maker, std::mt19937& random, FileKind kind, int lineCount) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  GeneratedFile file;
  maker.StartFile();
  const bool crlf = pick(2) == 0;
  for (int i = 0; i < lineCount; ++i) {
    const auto start = static_cast<std::int64_t>(file.bytes.size());
    file.lineStarts.push_back(start);
    std::string line;
    const int roll = pick(100);
    if (kind == FileKind::Hso && roll < 2) {
      line = maker.ResetLine();
      file.awkward.insert(start);
    } else if (roll < 3) {
      line = std::string(300 + pick(900), 'q');  // over many tiny chunks
    } else {
      line = maker.Next();
    }
    file.bytes += line;
    if (i + 1 == lineCount && pick(2) == 0) break;  // no line end at the end
    const bool thisCrlf = pick(20) == 0 ? !crlf : crlf;
    if (thisCrlf) {
      file.awkward.insert(static_cast<std::int64_t>(file.bytes.size()) + 1);  // between CR and LF
      file.bytes += "\r\n";
    } else {
      file.bytes += pick(40) == 0 ? "\r\r\n" : "\n";
    }
  }
  if (pick(8) == 0) {
    // Ctrl-Z ends the text, wherever it stands.
    const auto at = static_cast<std::size_t>(pick(static_cast<int>(file.bytes.size()) + 1));
    file.bytes.insert(at, 1, '\x1A');
    for (int d = -1; d <= 1; ++d) file.awkward.insert(static_cast<std::int64_t>(at) + d);
  }
  return file;
}

// Cuts at some of the awkward places, at some line starts, at the lines of
// the reports and anywhere.
std::vector<std::int64_t> MakeCuts(const GeneratedFile& file,
                                   const std::vector<std::int32_t>& lines, std::mt19937& random) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::set<std::int64_t> cuts;
  for (const std::int64_t at : file.awkward) {
    if (pick(2) == 0) cuts.insert(at);
  }
  for (const std::int32_t line : lines) {
    if (line < 1 || static_cast<std::size_t>(line) > file.lineStarts.size()) continue;
    const std::int64_t start = file.lineStarts[static_cast<std::size_t>(line) - 1];
    cuts.insert(start + pick(3));
  }
  for (const std::int64_t start : file.lineStarts) {
    if (pick(10) == 0) cuts.insert(start);
  }
  for (int i = 0; i < 10; ++i) cuts.insert(pick(static_cast<int>(file.bytes.size()) + 1));
  cuts.erase(0);
  return {cuts.begin(), cuts.end()};
}

// The lines the reference read reported, from its log.
std::vector<std::int32_t> ReportLines(const std::string& log) {
  std::vector<std::int32_t> lines;
  for (std::size_t at = log.find("report "); at != std::string::npos;
       at = log.find("report ", at + 1)) {
    const std::size_t line = log.find(" line ", at);
    lines.push_back(std::stoi(log.substr(line + 6)));
  }
  return lines;
}

void ExpectSameReads(FileKind kind, std::uint32_t seed, int files, int linesPerFile) {
  LineMaker maker(seed, kind);
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  TempDir dir;
  const std::string path = dir / (kind == FileKind::Hso ? "GEN.HSO" : "GEN.HSI");
  const int threadCounts[] = {1, 2, 7};
  std::int64_t fastLines = 0;
  std::int64_t allLines = 0;
  int reports = 0;
  int stops = 0;
  for (int n = 0; n < files; ++n) {
    const GeneratedFile file = MakeFile(maker, random, kind, linesPerFile);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << file.bytes;
    }
    allLines += linesPerFile;
    // A heap that runs out within the file, now and then.
    const std::uint64_t heapSize =
        n % 5 == 4 ? MemoryReserve + 4 * PortRecordSize + (20 + pick(150)) * EventRecordSize
                   : DefaultHeapSize;
    ReaderOptions plain;
    plain.parallel = false;
    const Outcome reference = ReadWhole(path, kind, plain, 0, heapSize);
    const std::vector<std::int32_t> reported = ReportLines(reference.text);
    reports += reference.reports;

    // Skipping every report, and stopping at each of them (in every tenth
    // file; in the others at the first, the last and one between).
    std::vector<int> stopAt = {0};
    if (n % 10 == 0) {
      for (int stop = 1; stop <= reference.reports; ++stop) stopAt.push_back(stop);
    } else if (reference.reports > 0) {
      stopAt.push_back(1);
      stopAt.push_back(reference.reports);
      stopAt.push_back(1 + pick(reference.reports));
    }
    for (const int stop : stopAt) {
      const Outcome expected = stop == 0 ? reference : ReadWhole(path, kind, plain, stop, heapSize);
      ReaderOptions parallel;
      parallel.threads = threadCounts[pick(3)];
      if (pick(3) == 0) {
        parallel.chunkBytes = 1 + pick(64);
      } else {
        parallel.cuts = MakeCuts(file, reported, random);
      }
      parallel.fastLineCount = &fastLines;
      const Outcome got = ReadWhole(path, kind, parallel, stop, heapSize);
      stops += stop > 0 ? 1 : 0;
      ASSERT_EQ(got.text, expected.text)
          << "file " << n << " stop at report " << stop << " threads " << parallel.threads
          << " chunk bytes " << parallel.chunkBytes << " cuts " << parallel.cuts.size();
    }
  }
  // The files must exercise both stages, or the comparison proves nothing.
  EXPECT_GT(fastLines, allLines / 4);
  EXPECT_GT(reports, files * linesPerFile / 20);
  EXPECT_GT(stops, files / 2);
}

TEST(ReaderParallel, HsoFilesReadTheSameAsLineByLine) {
  ExpectSameReads(FileKind::Hso, 8052, 100, 200);
}

TEST(ReaderParallel, HsiFilesReadTheSameAsLineByLine) {
  ExpectSameReads(FileKind::Hsi, 80516, 100, 200);
}

// Files of long runs of plain event lines, as a simulation writes them, so
// that the workers make most of them into prepared blocks: whole-port and
// pin lines over one to four ports, equal times, remarks (INIT among them)
// and interrupts. Inside the runs now and then a line that ends one: an
// earlier time, a port seen for the first time; between them lines of
// every other kind and resets. Now and then a port changes pins only for a
// whole run.
GeneratedFile MakeLongRunFile(LineMaker& maker, std::mt19937& random, FileKind kind) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const bool hso = kind == FileKind::Hso;
  const bool crlf = pick(2) == 0;
  GeneratedFile file;
  maker.StartFile();
  const auto add = [&](const std::string& line) {
    file.lineStarts.push_back(static_cast<std::int64_t>(file.bytes.size()));
    file.bytes += line + (crlf ? "\r\n" : "\n");
  };
  const char* remarks[] = {"IDLE", "TX START", "INIT", "rx"};
  std::int32_t time = pick(3) == 0 ? pick(100) : 0;
  int ports = 1 + pick(2);
  for (int runs = 2 + pick(4); runs > 0; --runs) {
    // Now and then a port that changes a few pins only, over a whole run:
    // its values all depend on the value before the run.
    const int pinsOnly = pick(3) == 0 ? pick(ports) : -1;
    for (int i = 500 + pick(8000); i > 0; --i) {
      if (ports < 4 && pick(3000) == 0) ++ports;
      time += pick(4) == 0 ? 0 : 1 + pick(9);
      if (pick(4000) == 0) time = std::max(0, time - 1 - pick(50));
      const std::string gap = hso ? "\t" : " ";
      const int roll = pick(100);
      if (hso && roll < 3) {
        add(InterruptLine(time, gap));
        continue;
      }
      const int port = pick(ports);
      int bit = -1;
      int value = 0;
      if (port == pinsOnly || roll < 45) {
        bit = pick(port == pinsOnly ? 3 : 8);
        value = pick(2);
      } else {
        value = pick(4) == 0 ? pick(3) : pick(256);
      }
      const std::string_view remark = pick(20) == 0 ? remarks[pick(4)] : "";
      add(EventLine(kind, time, port, bit, value, remark, gap));
    }
    for (int k = pick(4); k > 0; --k) add(hso && pick(5) == 0 ? maker.ResetLine() : maker.Next());
  }
  return file;
}

// The workers' prepared blocks against the line-by-line reader and against
// the parallel reader without them, stopped at reports and at progress
// lines, with heaps that run out anywhere.
void ExpectSamePreparedReads(FileKind kind, std::uint32_t seed, int files) {
  LineMaker maker(seed, kind);
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  TempDir dir;
  const std::string path = dir / (kind == FileKind::Hso ? "RUNS.HSO" : "RUNS.HSI");
  const int threadCounts[] = {1, 2, 7};
  std::int64_t preparedLines = 0;
  std::int64_t fastLines = 0;
  for (int n = 0; n < files; ++n) {
    const GeneratedFile file = MakeLongRunFile(maker, random, kind);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << file.bytes;
    }
    const std::uint64_t heapSize =
        n % 3 == 2 ? MemoryReserve + 4 * PortRecordSize +
                         static_cast<std::uint64_t>(500 + pick(20000)) * EventRecordSize
                   : DefaultHeapSize;
    const std::int32_t stopAtProgress = n % 4 == 1 ? 1 + ProgressCheckLines * (1 + pick(4)) : 0;
    const int stopAtReport = n % 5 == 3 ? 1 : 0;
    ReaderOptions plain;
    plain.parallel = false;
    const Outcome expected = ReadWhole(path, kind, plain, stopAtReport, heapSize, stopAtProgress);
    for (const bool prepared : {true, false}) {
      ReaderOptions parallel;
      parallel.threads = threadCounts[pick(3)];
      parallel.chunkBytes = 1024 * (16 + pick(240));
      parallel.preparedBlocks = prepared;
      if (prepared) {
        parallel.preparedLineCount = &preparedLines;
        parallel.fastLineCount = &fastLines;
      }
      ASSERT_EQ(ReadWhole(path, kind, parallel, stopAtReport, heapSize, stopAtProgress).text,
                expected.text)
          << "file " << n << " prepared " << prepared << " threads " << parallel.threads
          << " chunk bytes " << parallel.chunkBytes << " heap " << heapSize << " progress stop "
          << stopAtProgress;
    }
  }
  // Most of the lines read in bulk must have gone the prepared way, or this
  // proves nothing.
  EXPECT_GT(preparedLines, fastLines / 3);
}

TEST(ReaderParallel, PreparedBlocksReadTheSameAsLineByLineHso) {
  ExpectSamePreparedReads(FileKind::Hso, 8051, 60);
}

TEST(ReaderParallel, PreparedBlocksReadTheSameAsLineByLineHsi) {
  ExpectSamePreparedReads(FileKind::Hsi, 51, 40);
}

// Runs of plain event lines go into the store in bulk; a heap that runs out
// in the middle of a run, or exactly at its last event, must stop the read
// at the same event as the line-by-line reader, with the same code.
void WritePlainLines(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    out << EventLine(FileKind::Hso, i * 10, i % 3, -1, i % 90 + 10) << "\r\n";
    if (i % 7 == 0) out << InterruptLine(i * 10) << "\r\n";
  }
}

void ExpectSameRefusal(const std::string& path, std::uint64_t heapSize, std::int64_t chunkBytes) {
  ReaderOptions plain;
  plain.parallel = false;
  const Outcome expected = ReadWhole(path, FileKind::Hso, plain, 0, heapSize);
  ASSERT_NE(expected.text.find("code 13"), std::string::npos) << expected.text.substr(0, 200);
  for (const int threads : {1, 2, 8}) {
    ReaderOptions parallel;
    parallel.threads = threads;
    parallel.chunkBytes = chunkBytes;
    ASSERT_EQ(ReadWhole(path, FileKind::Hso, parallel, 0, heapSize).text, expected.text)
        << "heap " << heapSize << ", " << threads << " threads";
  }
}

TEST(ReaderParallel, RunsOutOfMemoryAtTheSameEvent) {
  TempDir dir;
  const std::string shortFile = dir / "SHORT.HSO";
  WritePlainLines(shortFile, 120);
  // Every heap size over a stretch of some events: the last record that fits
  // falls at every place of the runs of a few lines each.
  const std::uint64_t base = MemoryReserve + 3 * PortRecordSize;
  for (std::uint64_t extra = 40 * EventRecordSize; extra < 46 * EventRecordSize; ++extra) {
    ExpectSameRefusal(shortFile, base + extra, 70);
  }
  // Long runs, cut only by the progress reports.
  const std::string longFile = dir / "LONG.HSO";
  WritePlainLines(longFile, 20000);
  for (const std::uint64_t events : {4093, 12345}) {
    for (const std::uint64_t extra : {0, 11, 12, 34, 35}) {
      ExpectSameRefusal(longFile, base + events * EventRecordSize + extra, 1 << 20);
    }
  }
}

}  // namespace
}  // namespace tamrix::testing

namespace tamrix::testing {
namespace {

// A file in memory, read line by line as the host reader does, and in
// blocks that fail from a given offset on.
class FailingBlocks final : public TextInput, private BlockInput {
 public:
  FailingBlocks(std::string bytes, std::int64_t failFrom)
      : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  ReadStatus ReadLine(std::string&) override { return ReadStatus::Error; }
  bool AtEnd() override { return false; }
  std::int64_t SizeHint() const override { return Size(); }
  const BlockInput* Blocks() const override { return this; }

 private:
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t ReadAt(std::int64_t offset, char* data, std::size_t size) const override {
    if (offset + static_cast<std::int64_t>(size) > failFrom_) return -1;
    const std::size_t n = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.data() + offset, n, data);
    return static_cast<std::int64_t>(n);
  }
  std::string bytes_;
  std::int64_t failFrom_;
};

TEST(ReaderParallel, AReadErrorEndsTheReadWith129AndNoFinish) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i)
    bytes += std::to_string(i * 10) + " P1 " + std::to_string(i % 99) + "\r\n";
  for (const bool continuing : {false, true}) {
    Heap heap;
    GlobalState g;
    Store store(heap, g.OutOfMemory);
    Recorder recorder(0);
    g.LineCounter = continuing ? 1500 : 0;
    FailingBlocks input(bytes, static_cast<std::int64_t>(bytes.size()) / 2);
    ReaderOptions options;
    options.chunkBytes = 1000;
    options.threads = 3;
    EXPECT_EQ(ReadHsFile(g, store, input, FileKind::Hsi, continuing, recorder, options),
              Msg::ReadWriteError);
    if (continuing) {
      // Failed while passing over the lines of the earlier blocks: nothing
      // was read, nothing told.
      EXPECT_EQ(recorder.log, "");
      EXPECT_EQ(g.LineCounter, 1500);
    } else {
      // The lines before the failing block are in, the read did not finish.
      EXPECT_GT(store.EventCount(), 500);
      EXPECT_LT(store.EventCount(), 1200);
      EXPECT_NE(recorder.log.find("end " + std::to_string(g.LineCounter) + " 0"), std::string::npos)
          << recorder.log;
      EXPECT_EQ(g.ClockIndex, GlobalState{}.ClockIndex);
    }
  }
}

}  // namespace
}  // namespace tamrix::testing

namespace tamrix::testing {
namespace {

// Files of many blocks of events in which most stretches change every
// port's value at every line, so that the bulk append can leave their
// blocks to compaction untouched, and some stretches repeat values or
// change a port twice at one time: the compacted store must be the one the
// line-by-line reader leaves.
TEST(ReaderParallel, CompactsLongFilesAsLineByLine) {
  TempDir dir;
  const std::string path = dir / "BLOCKS.HSO";
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::string bytes;
    int values[4] = {255, 255, 255, 255};
    std::int32_t time = 0;
    // A few short stretches of repeats and of equal times, so that most
    // blocks are left to compaction untouched.
    const int shift = pick(5000);
    for (int i = 0; i < 150000; ++i) {
      const int at = (i + shift) % 40000;
      const int stretch = at < 200 ? 2 : (at >= 20000 && at < 20200 ? 3 : 0);
      const int port = pick(4);
      int value = (values[port] + 1 + pick(254)) % 256;
      if (stretch == 2 && pick(20) == 0) value = values[port];
      const bool sameTime = stretch == 3 && pick(10) == 0;
      if (!sameTime) time += 1 + pick(5);
      if (seed % 2 == 0 && i == 90000) bytes += "00,000 000.0\tP03\tFF\r\n";  // out of order
      bytes += EventLine(FileKind::Hso, time, port, -1, value, pick(30) == 0 ? "NOTE" : "");
      bytes += "\r\n";
      if (pick(37) == 0) bytes += InterruptLine(time) + "\r\n";
      values[port] = value;
    }
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    ReaderOptions plain;
    plain.parallel = false;
    const Outcome expected = ReadWhole(path, FileKind::Hso, plain, 0, DefaultHeapSize);
    ReaderOptions parallel;
    parallel.threads = 1 + static_cast<int>(seed % 3) * 3;
    parallel.chunkBytes = 1000 + pick(100000);
    ASSERT_EQ(ReadWhole(path, FileKind::Hso, parallel, 0, DefaultHeapSize).text, expected.text)
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace tamrix::testing
