// The reader without a screen: what it tells its listener, and how the
// listener's answers steer it.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "files/hs/hs_reader.h"
#include "platform/heap.h"
#include "platform/host_text_reader.h"
#include "support/files_test_support.h"
#include "support/temp_dir.h"

namespace tamrix::testing {
namespace {

struct Report {
  MessageCode code;
  std::int32_t line;
  std::string text;
  bool operator==(const Report&) const = default;
};

class RecordingListener final : public ReadListener {
 public:
  bool Progress(std::int32_t line) override {
    progress.push_back(line);
    return line < stopAtProgressLine;
  }
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override {
    reports.push_back({code, line, std::string(text)});
    return static_cast<int>(reports.size()) != stopAtReport;
  }
  void End(std::int32_t line, bool finished) override {
    ++ends;
    endLine = line;
    endFinished = finished;
  }

  int stopAtReport = 0;  // the report answered with stop (1 = first)
  std::int32_t stopAtProgressLine = INT32_MAX;
  std::vector<std::int32_t> progress;
  std::vector<Report> reports;
  int ends = 0;
  std::int32_t endLine = -1;
  bool endFinished = false;
};

// A store and its globals, with no surface, keyboard or display at all.
struct Bare {
  Heap heap{1u << 24};
  GlobalState g;
  Store store{heap, g.OutOfMemory};
};

const std::vector<std::string> BrokenFile = {
    "100 P1 00", "bad line", "200 P1 01 ;fine", "300 P9 01", "50 P1 02", "400 P1.3 1",
};

TEST(ReaderListenerTest, ReportsEveryBrokenLineInOrderWithItsNumberAndText) {
  Bare b;
  RecordingListener listener;
  MemoryInput input(BrokenFile);
  ASSERT_EQ(ReadHsFile(b.g, b.store, input, FileKind::Hsi, false, listener), Msg::Ok);
  const std::vector<Report> expected = {
      {Msg::InvalidTime, 2, "BAD LINE"},
      {Msg::InvalidPort, 4, "300 P9 01"},
      {Msg::TimeOrder, 5, "50 P1 02"},
  };
  EXPECT_EQ(listener.reports, expected);
  EXPECT_EQ(listener.progress, std::vector<std::int32_t>{1});
  EXPECT_EQ(listener.ends, 1);
  EXPECT_EQ(listener.endLine, 6);
  EXPECT_TRUE(listener.endFinished);
  // The good lines are in (with the INIT event of port 01), the clock chosen.
  EXPECT_EQ(b.store.EventCount(), 4);
  EXPECT_EQ(b.g.MaxTime, 400);
  EXPECT_NE(b.g.ClockIndex, 0);
}

TEST(ReaderListenerTest, StopAtAReportKeepsWhatWasReadAndSkipsTheClockChoice) {
  Bare b;
  b.g.ClockIndex = 9;
  RecordingListener listener;
  listener.stopAtReport = 2;
  MemoryInput input(BrokenFile);
  ASSERT_EQ(ReadHsFile(b.g, b.store, input, FileKind::Hsi, false, listener), Msg::Ok);
  EXPECT_EQ(listener.reports.size(), 2u);
  EXPECT_EQ(listener.endLine, 4);
  EXPECT_TRUE(listener.endFinished);
  EXPECT_EQ(b.store.EventCount(), 3);
  EXPECT_EQ(b.g.ClockIndex, 9);
  EXPECT_EQ(b.g.CursorTime, 0);
}

TEST(ReaderListenerTest, ProgressAnsweredWithStopEndsTheReadLikeAStopAtAReport) {
  Bare b;
  b.g.ClockIndex = 9;
  std::vector<std::string> lines;
  for (int i = 0; i < 10000; ++i)
    lines.push_back(std::to_string(i) + " P0 " + (i % 2 ? "01" : "02"));
  RecordingListener listener;
  listener.stopAtProgressLine = 4097;
  MemoryInput input(lines);
  ASSERT_EQ(ReadHsFile(b.g, b.store, input, FileKind::Hsi, false, listener), Msg::Ok);
  EXPECT_EQ(listener.progress, (std::vector<std::int32_t>{1, 4097}));
  EXPECT_EQ(listener.endLine, 4097);
  EXPECT_TRUE(listener.endFinished);
  EXPECT_EQ(b.g.ClockIndex, 9);
  // Lines 1 to 4096 were read; the line of the stop was not.
  EXPECT_EQ(b.g.MaxTime, 4095);
}

TEST(ReaderListenerTest, ProgressIsHeardWithinAVeryLongLine) {
  Bare b;
  const TempDir dir;
  const std::string path = dir / "LONG.HSI";
  // One line of 8 MiB between two event lines: no 4096-line mark in sight.
  WriteFileBytes(path, "10 P1 00\n" + std::string(8 << 20, 'x') + "\n20 P1 01\n");
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  host::FdTextReader input(fd);
  RecordingListener listener;
  listener.stopAtProgressLine = 2;  // the long line
  ASSERT_EQ(ReadHsFile(b.g, b.store, input, FileKind::Hsi, false, listener), Msg::Ok);
  // Asked at the first line and at the first block boundary inside the
  // long line, which stops the read as Esc would: the first line is in.
  EXPECT_EQ(listener.progress, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(listener.endLine, 2);
  EXPECT_TRUE(listener.endFinished);
  EXPECT_EQ(EventsText(b.store), "0 01 FF INIT|10 01 00 -");
}

TEST(ReaderListenerTest, AFailedReadEndsWithoutTheFinish) {
  Bare b;
  RecordingListener listener;
  MemoryInput input({"100 P1 00", "200 P1 01"}, 2);
  EXPECT_EQ(ReadHsFile(b.g, b.store, input, FileKind::Hsi, false, listener), Msg::ReadWriteError);
  EXPECT_EQ(listener.ends, 1);
  EXPECT_FALSE(listener.endFinished);
}

}  // namespace
}  // namespace tamrix::testing
