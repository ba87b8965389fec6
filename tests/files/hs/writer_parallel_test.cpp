// The parallel writer against the line-by-line one: many generated stores
// (pin and port changes, INIT-like events, the maximal-time marker, events
// of a port that is not listed, marks at equal times and out of order, user
// names), written both ways in chunks of every size by 1, 2 and many
// workers, must give the same bytes, the same result when a line cannot be
// written, and the same cursors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_writer.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

class StoreMaker : Dice {
 public:
  using Dice::Dice;

  void Fill(Store& store, int events, bool outOfOrder = false) {
    const int ports = 1 + Pick(4);
    for (int p = 0; p < ports; ++p) store.AddPort(ByteToHexName(Pick(4)));
    if (Chance(30)) store.PortAt(0).UserName = "MOTOR";
    if (Chance(30)) store.PortAt(store.PortCount() - 1).PinNames[2] = "LED";
    std::int32_t time = 0;
    for (int i = 0; i < events; ++i) {
      if (!Chance(30)) time += Pick(50);
      const std::string port = Chance(3) ? "07" : ByteToHexName(Pick(4));
      if (port != "07") store.AddPort(port);
      const int roll = Pick(100);
      std::uint8_t value = static_cast<std::uint8_t>(Pick(256));
      if (roll < 30)
        value = static_cast<std::uint8_t>(LastPortValue(store, port) ^ (1u << Pick(8)));
      if (roll >= 30 && roll < 33) value = 0xFF;
      std::string remark(1, '\x18');
      if (Chance(10)) remark = "KEY SCAN";
      if (Chance(2)) remark = "\x18KEY";  // the no-remark character is never written
      if (Chance(2)) remark = std::string(EndOfDataRemark);
      // Half of them the max-time marker, which keeps the port's value.
      if (remark == EndOfDataRemark && Chance(50)) value = LastPortValue(store, port);
      if (Chance(2)) remark.clear();
      // Events at time 0 are written unless FF; out of order only now and then.
      const std::int32_t at = outOfOrder && Chance(2) ? 0 : time;
      store.NewEvent(port, at, value, remark, false, 0, store.EventCount() - 1, NoEvent);
      if (Chance(8)) {
        // Marks mostly in order, now and then an earlier one.
        store.AddMark(Chance(10) ? std::max(0, time - Pick(200)) : time + Pick(2));
      }
    }
    if (Chance(50)) store.AddMark(time + 5);
  }

 private:
  static std::string ByteToHexName(int n) { return "0" + std::to_string(n); }
};

struct Written {
  bool ok = false;
  std::string bytes;
  std::string cursors;
};

Written WriteWith(Store& store, FileKind kind, const WriterOptions& options, int failAtLine) {
  MemoryOutput output;
  output.failAtLine = failAtLine;
  store.LastPort();
  store.LastEvent();
  Written written;
  written.ok = WriteHsFile(store, output, kind, options);
  written.bytes = output.Bytes();
  written.cursors = std::to_string(store.CurrentPortIndex()) + " " +
                    std::to_string(store.CurrentEvent()) + " " +
                    std::to_string(store.CurrentMark());
  return written;
}

TEST(WriterParallel, WritesTheSameBytesAsLineByLine) {
  StoreMaker maker(2026);
  std::mt19937 random(51);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const int threadCounts[] = {1, 2, 7};
  int failures = 0;
  int inOrder = 0;  // stores the parallel way writes (in time order, more than one chunk)
  for (int n = 0; n < 300; ++n) {
    Heap heap;
    bool outOfMemory = false;
    Store store(heap, outOfMemory);
    maker.Fill(store, 1 + pick(400), n % 10 == 9);
    const FileKind kind = n % 2 ? FileKind::Hso : FileKind::Hsi;
    const int failAtLine = n % 4 == 3 ? 1 + pick(200) : 0;
    WriterOptions plain;
    plain.parallel = false;
    const Written expected = WriteWith(store, kind, plain, failAtLine);
    failures += expected.ok ? 0 : 1;
    WriterOptions parallel;
    parallel.threads = threadCounts[pick(3)];
    parallel.chunkEvents = 1 + pick(60);
    const Written got = WriteWith(store, kind, parallel, failAtLine);
    std::int32_t previous = 0;
    bool ordered = true;
    for (EventPos e = 0; e < store.EventCount(); ++e) {
      ordered = ordered && store.EventTime(e) >= previous;
      previous = store.EventTime(e);
    }
    inOrder += ordered && store.EventCount() > parallel.chunkEvents ? 1 : 0;
    ASSERT_EQ(got.ok, expected.ok) << "store " << n;
    ASSERT_EQ(got.bytes, expected.bytes) << "store " << n << " chunk " << parallel.chunkEvents;
    ASSERT_EQ(got.cursors, expected.cursors) << "store " << n;
  }
  EXPECT_GT(failures, 20);
  EXPECT_GT(inOrder, 200);
}

// Through the file layer, which takes a chunk's text whole.
TEST(WriterParallel, FilesOnDiskAreByteIdentical) {
  WorkDirectory dir;
  StoreMaker maker(8051);
  Heap heap;
  bool outOfMemory = false;
  Store store(heap, outOfMemory);
  maker.Fill(store, 5000);
  auto files = MakeHostFileSystem();
  for (const FileKind kind : {FileKind::Hsi, FileKind::Hso}) {
    std::string bytes[2];
    for (int parallel = 0; parallel < 2; ++parallel) {
      const std::string name = "OUT" + std::to_string(parallel) + ".HSO";
      auto output = files->CreateText(name);
      ASSERT_TRUE(output);
      WriterOptions options;
      options.parallel = parallel == 1;
      options.chunkEvents = 333;
      options.threads = 4;
      ASSERT_TRUE(WriteHsFile(store, *output, kind, options));
      ASSERT_TRUE(output->Commit());
      std::ifstream in(dir.Path() / name, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      bytes[parallel] = all.str();
    }
    EXPECT_GT(bytes[0].size(), 50000u);
    EXPECT_EQ(bytes[0], bytes[1]);
  }
}

}  // namespace
}  // namespace tamrix::testing
