// The reader takes the common shapes of event and interrupt lines straight
// from the raw text. Whatever a file holds, that must change nothing: every
// generated file is read once that way and once with every line normalised
// first, and the store, the reader's state, the reports and the screen of
// each report must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "files/hs/hex_fields.h"
#include "files/hs/hs_format.h"
#include "files/hs/line_maker.h"
#include "files/hs/raw_line_shapes.h"
#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

// Everything a read leaves behind, as one text.
struct ReadRecord {
  std::string state;
  std::vector<std::string> reports;  // the message and the pixels of its line
};

// A line read the fast way: its record and the text of its remark.
struct FastRead {
  AppendedEvent line;
  std::array<char, RemarkLength> remark{};

  bool Interrupt() const { return line.port == AppendedEvent::MarkOnly; }
  std::string_view Port() const { return PortNamesByNumber()[line.port]; }
  bool BitMode() const { return line.bit != AppendedEvent::WholePort; }
  std::string_view Remark() const { return {remark.data() + line.remark, line.remarkLength}; }
};

bool ReadFastLine(std::string_view raw, bool hso, std::int32_t previousTime,
                  std::uint8_t maxPortNumber, FastRead& read) {
  return tamrix::ReadFastLine(raw, hso, previousTime, maxPortNumber, read.line, read.remark.data());
}

std::uint64_t MessageLinePixels(const TestRig& k) {
  std::uint64_t hash = 14695981039346656037ull;
  const int top = k.ctx.g.Layout.MessageLineY;
  for (int y = top; y < top + 8; ++y) {
    const std::uint8_t* row = k.screen.Pixels() + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
  }
  return hash;
}

std::string StateText(TestRig& k, MessageCode code) {
  return ReaderStateText(k.ctx.g, k.ctx.store, k.heap, code);
}

// Reads the lines as one file into `k`, and, when the read ended at a
// reset line, the rest of them as "Continue" does.
ReadRecord ReadFile(TestRig& k, FileKind kind, const std::vector<std::string>& lines, bool fast,
                    std::int64_t& fastLines) {
  ReadRecord record;
  k.keyboard.onRead = [&] {
    record.reports.push_back(k.ctx.g.LastMessage + " #" + std::to_string(MessageLinePixels(k)));
  };
  ReaderOptions options;
  options.fastLines = fast;
  options.fastLineCount = &fastLines;
  k.ctx.g.LineCounter = 0;
  for (bool continuing = false;; continuing = true) {
    MemoryInput input(lines);
    const MessageCode code = ReadHsFileOnScreen(k.ctx, input, kind, continuing, options);
    record.state += StateText(k, code) + "\n";
    if (code != Msg::Ok || !k.ctx.g.ContinueAvailable || input.AtEnd()) break;
  }
  k.keyboard.onRead = nullptr;
  return record;
}

std::string Listing(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += std::to_string(i + 1) + ": [";
    for (const char c : lines[i]) text += c == '\t' ? std::string("\\t") : std::string(1, c);
    text += "]\n";
  }
  return text;
}

// Two contexts alike in all but the way lines are read.
struct Pair {
  Pair(int fallbackKey, std::uint64_t heapSize)
      : fast("", {.heapSize = heapSize, .fallbackKey = fallbackKey}),
        normalised("", {.heapSize = heapSize, .fallbackKey = fallbackKey}) {}
  TestRig fast;
  TestRig normalised;
};

void ExpectSameReads(FileKind kind, std::uint32_t seed, int files, int linesPerFile) {
  LineMaker maker(seed, kind);
  // Broken lines skipped, the read stopped at the first broken line, and a
  // heap that runs out within a file.
  Pair skipping(' ', DefaultHeapSize);
  Pair stopping(27, DefaultHeapSize);
  Pair small(' ', MemoryReserve + 4 * PortRecordSize + 120 * EventRecordSize);
  std::int64_t fastLines = 0;
  std::int64_t ignored = 0;
  std::int64_t allLines = 0;
  std::int64_t reports = 0;
  for (int file = 0; file < files; ++file) {
    maker.StartFile();
    std::vector<std::string> lines;
    for (int i = 0; i < linesPerFile; ++i) lines.push_back(maker.Next());
    allLines += linesPerFile;
    Pair& pair = file % 10 == 3 ? stopping : (file % 10 == 7 ? small : skipping);
    const ReadRecord fast = ReadFile(pair.fast, kind, lines, true, fastLines);
    const ReadRecord normalised = ReadFile(pair.normalised, kind, lines, false, ignored);
    reports += static_cast<std::int64_t>(normalised.reports.size());
    ASSERT_EQ(fast.state, normalised.state) << "file " << file << "\n" << Listing(lines);
    ASSERT_EQ(fast.reports, normalised.reports) << "file " << file << "\n" << Listing(lines);
  }
  EXPECT_EQ(ignored, 0);
  // The files must exercise both ways, or the comparison proves nothing.
  EXPECT_GT(fastLines, allLines / 4);
  EXPECT_GT(reports, allLines / 20);
}

TEST(ReaderFastLines, HsoFilesReadTheSameEitherWay) {
  ExpectSameReads(FileKind::Hso, 8051, 1000, 200);
}

TEST(ReaderFastLines, HsiFilesReadTheSameEitherWay) {
  ExpectSameReads(FileKind::Hsi, 80515, 1000, 200);
}

// The shapes the writer and simulators produce must be taken from the raw
// text, and with the right meaning; the others must be left alone.
TEST(ReaderFastLines, TakesTheCommonShapesAndLeavesTheRest) {
  struct Case {
    const char* raw;
    FileKind kind;
    bool taken;
    std::int32_t time = 0;
    const char* port = "";
    int value = 0;
    int bit = -1;  // -1: a port line
    const char* remark = "";
  };
  const FileKind I = FileKind::Hsi;
  const FileKind O = FileKind::Hso;
  const Case cases[] = {
      {"00,000 250.0\tP01\t3C\t;go", O, true, 250, "01", 0x3C, -1, "GO"},
      {"00,001 000.0\tp1.7\t1", O, true, 1000, "01", 1, 7},
      {"00,001 200.0 P03.0 0 ; serial input 55 and more", O, true, 1200, "03", 0, 0,
       " SERIAL INPUT 55"},
      {"00,002 000.0\tP2\tf\tremark  ", O, true, 2000, "02", 0x0F, -1, "REMARK"},
      {"99,000 000.0\tP0003\tFF", O, true, 99000000, "03", 0xFF},
      {"1500\tP01.2\t0\t;START", I, true, 1500, "01", 0, 2, "START"},
      {"0 P1 a5", I, true, 0, "01", 0xA5},
      {"00,000 250.0\tInterrupt", O, true, 250},
      // Left to the normalised way:
      {"00,000 250.0\tP01\t3C\t;a;b", O, false},   // a second ";"
      {"00,000 250.0\tP01\t3C\t;a\tb", O, false},  // a tab in the remark
      {"00,000 250.0\tP01\t3C;go", O, false},      // ";" against the value
      {" 00,000 250.0\tP01\t3C", O, false},        // indented
      {"00,000 250.0\tRESET", O, false},           // a keyword
      {"00,000 250.0\tSI\t55", O, false},
      {"00,000\t250.0\tP01\t3C", O, false},    // a tab in the column
      {"00,000 250.0\tP10003\t3C", O, false},  // five port digits
      {"00,000 250.0\tP1.3\t2", O, false},     // broken lines
      {"00,000 250.0\tP4\t00", O, false},
      {"00,000 250.0\tP1\t100", O, false},
      {"99,000 000.1\tP1\t00", O, true, 99000000, "01", 0},
      {"99,000 001.0\tP1\t00", O, false},
      {"100 INTERRUPT", I, false},
      {"+100 P1 00", I, false},
      {"000000100 P1 00", I, false},  // nine digits
  };
  for (const Case& c : cases) {
    FastRead line;
    const bool taken = ReadFastLine(c.raw, c.kind == O, 0, 3, line);
    ASSERT_EQ(taken, c.taken) << c.raw;
    if (!taken) continue;
    EXPECT_EQ(line.line.time, c.time) << c.raw;
    if (std::string_view(c.port).empty()) {
      EXPECT_TRUE(line.Interrupt()) << c.raw;
      continue;
    }
    EXPECT_FALSE(line.Interrupt()) << c.raw;
    EXPECT_EQ(line.Port(), c.port) << c.raw;
    EXPECT_EQ(line.line.value, c.value) << c.raw;
    EXPECT_EQ(line.BitMode(), c.bit >= 0) << c.raw;
    if (c.bit >= 0) {
      EXPECT_EQ(line.line.bit, c.bit) << c.raw;
    }
    EXPECT_EQ(line.Remark(), c.remark) << c.raw;
  }
}

TEST(ReaderFastLines, LeavesALineTheNormaliserWouldCut) {
  // Tabs and the ";" make the normalised line longer than the raw one; a
  // line may be taken exactly when the normalised line is not cut at 255.
  struct Case {
    std::string head;
    std::size_t shortest;
    std::size_t longest;
  };
  const Case cases[] = {
      {"100" + std::string(56, '\t') + "P1\tFF\t;", 0, 30},
      {"1234567\tP1 FF ;", 230, 240},  // a tab at the length of 7 adds one blank
      {"12345678\tP1 FF ;", 225, 240},
  };
  for (const Case& c : cases) {
    int taken = 0;
    for (std::size_t length = c.shortest; length <= c.longest; ++length) {
      std::string remark;
      for (std::size_t i = 0; i < length; ++i) remark += static_cast<char>('A' + i % 26);
      std::string normalised = c.head + remark;
      NormaliseLine(normalised);
      const bool whole = normalised.ends_with(";" + remark);
      FastRead line;
      EXPECT_EQ(ReadFastLine(c.head + remark, false, 0, 3, line), whole) << c.head << length;
      taken += whole ? 1 : 0;
    }
    EXPECT_GT(taken, 0) << c.head;
    EXPECT_LT(taken, static_cast<int>(c.longest - c.shortest + 1)) << c.head;
  }
}

TEST(ReaderFastLines, LeavesAnEarlierTimeToBeReported) {
  FastRead line;
  EXPECT_TRUE(ReadFastLine("100 P1 FF", false, 100, 3, line));
  EXPECT_FALSE(ReadFastLine("100 P1 FF", false, 101, 3, line));
  EXPECT_FALSE(ReadFastLine("00,000 100.0\tInterrupt", true, 101, 3, line));
}

}  // namespace
}  // namespace tamrix::testing

namespace tamrix::testing {
namespace {

// The plain shape against the reading of any shape: lines of that shape and
// lines one change away from it (a character replaced, put in or taken out),
// so that every check of the plain way is crossed. Wherever the plain way
// takes a line, the other must take it and read the same from it.
TEST(ReaderFastLines, ThePlainShapeReadsAsAnyShape) {
  std::mt19937 random(8051u);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::string alphabet = "0123456789AaFfPp.,;: \t\x7F\r-xX";
  int taken = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string line;
    AppendHsoTime(line, pick(3) == 0 ? pick(100) : pick(MaxFileTime + 1000));
    line += '\t';
    line += pick(2) == 0 ? "P0" : "p";
    line += HexDigits[static_cast<std::size_t>(pick(16))];
    if (line.back() == 'p') line += HexDigits[static_cast<std::size_t>(pick(16))];
    if (pick(2) == 0) {
      line += "." + std::to_string(pick(9)) + "\t" + std::to_string(pick(3));
    } else {
      line += "\t" + ByteToHex(static_cast<std::uint8_t>(pick(256)));
      if (pick(3) == 0) line.pop_back();
    }
    for (int changes = pick(3); changes > 0; --changes) {
      const auto at = static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1));
      const char c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
      switch (pick(3)) {
        case 0:
          if (at < line.size()) line[at] = c;
          break;
        case 1:
          line.insert(at, 1, c);
          break;
        default:
          if (at < line.size()) line.erase(at, 1);
      }
    }
    const std::int32_t previous = pick(4) == 0 ? pick(200000) : 0;
    const auto maxPort = static_cast<std::uint8_t>(pick(4) == 0 ? 255 : 3);
    FastRead plain;
    if (!ReadPlainHsoLine(line, previous, maxPort, plain.line)) continue;
    ++taken;
    FastRead any;
    ASSERT_TRUE(ReadFastLineAnyShape(line, true, previous, maxPort, any.line, any.remark.data()))
        << line;
    EXPECT_EQ(plain.line.time, any.line.time) << line;
    EXPECT_EQ(plain.Interrupt(), any.Interrupt()) << line;
    EXPECT_EQ(plain.Port(), any.Port()) << line;
    EXPECT_EQ(plain.line.value, any.line.value) << line;
    EXPECT_EQ(plain.line.bit, any.line.bit) << line;
    EXPECT_EQ(plain.Remark(), any.Remark()) << line;
  }
  // The plain way must take many of them, or this proves nothing.
  EXPECT_GT(taken, 5000);
}

}  // namespace
}  // namespace tamrix::testing
