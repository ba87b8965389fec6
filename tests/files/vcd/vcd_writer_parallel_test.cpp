// The VCD writer's chunks by worker threads against its time-by-time way:
// many generated stores (ports with user and pin names, remarks with blanks
// and escapes, events of a port that is not listed, the maximal-time
// marker, FF and others at time 0, equal times, marks at equal times, at
// time 0, one microsecond before another time and out of order), written
// both ways with and without remarks, and with one wire per pin, in chunks of every size by 1, 2
// and many workers, must give the same bytes and the same result when the output fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/vcd/vcd_writer.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

class VcdStoreMaker : Dice {
 public:
  using Dice::Dice;

  void Fill(Store& store, int events, bool outOfOrder) {
    const int ports = 1 + Pick(4);
    for (int p = 0; p < ports; ++p) store.AddPort(PortName(Pick(4)));
    const char* userNames[] = {"MOTOR", "KEY PAD", "$X"};
    const char* pinNames[] = {"LED", "ROW 1", "bit3", "A\\B"};
    for (int p = 0; p < store.PortCount(); ++p) {
      if (Chance(40)) store.PortAt(p).UserName = userNames[Pick(3)];
      for (std::size_t b = 0; b < 8; ++b) {
        if (Chance(15)) store.PortAt(p).PinNames[b] = pinNames[Pick(4)];
      }
    }
    const char* remarks[] = {"KEY SCAN", "a\\b", "tab\there", "\xE4",
                             "K\x18"
                             "EY"};
    std::int32_t time = 0;
    std::int32_t markTime = 0;
    for (int i = 0; i < events; ++i) {
      if (i > 0 && !Chance(35)) time += 1 + Pick(Chance(50) ? 2 : 40);
      const std::string port = Chance(3) ? "07" : PortName(Pick(4));
      if (port != "07") store.AddPort(port);
      std::uint8_t value = static_cast<std::uint8_t>(Pick(256));
      if (Chance(30))
        value = static_cast<std::uint8_t>(LastPortValue(store, port) ^ (1u << Pick(8)));
      if (Chance(10)) value = LastPortValue(store, port);
      if (Chance(4)) value = 0xFF;
      std::string remark(NoRemarkMark);
      if (Chance(15)) remark = remarks[Pick(5)];
      if (Chance(2)) remark = std::string(EndOfDataRemark);
      // Half of them the max-time marker, which keeps the port's value.
      if (remark == EndOfDataRemark && Chance(50)) value = LastPortValue(store, port);
      if (Chance(3)) remark.clear();
      const std::int32_t at = outOfOrder && Chance(3) ? std::max(0, time - Pick(100)) : time;
      store.NewEvent(port, at, value, remark, false, 0, store.EventCount() - 1, NoEvent);
      if (Chance(10)) {
        // Marks at the event's time, a microsecond before or after it, or
        // (out of order) earlier.
        markTime = std::max(markTime, time - 1 + Pick(3));
        store.AddMark(outOfOrder && Chance(20) ? std::max(0, time - Pick(300)) : markTime);
      }
    }
    if (Chance(30)) store.AddMark(std::max(markTime, time) + Pick(3));
  }

 private:
  static std::string PortName(int n) { return "0" + std::to_string(n); }
};

struct Written {
  bool ok = false;
  std::string bytes;
};

Written WriteWith(Store& store, const VcdWriteOptions& options, int failAtLine) {
  MemoryOutput output;
  output.failAtLine = failAtLine;
  Written written;
  written.ok = WriteVcdFile(store, output, options);
  written.bytes = output.Bytes();
  return written;
}

bool InTimeOrder(const Store& store) {
  for (EventPos e = 1; e < store.EventCount(); ++e) {
    if (store.EventTime(e) < store.EventTime(e - 1)) return false;
  }
  for (std::int64_t m = 1; m < store.MarkCount(); ++m) {
    if (store.MarkTime(m) < store.MarkTime(m - 1)) return false;
  }
  return true;
}

TEST(VcdWriterParallel, WritesTheSameBytesAsTimeByTime) {
  VcdStoreMaker maker(8051);
  std::mt19937 random(27);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const int threadCounts[] = {1, 2, 7};
  int failures = 0;
  int chunked = 0;  // stores the parallel way writes (in time order, several chunks)
  for (int n = 0; n < 400; ++n) {
    Heap heap;
    bool outOfMemory = false;
    Store store(heap, outOfMemory);
    maker.Fill(store, 1 + pick(500), n % 10 == 9);
    const int failAtLine = n % 5 == 4 ? 1 + pick(300) : 0;
    VcdWriteOptions plain;
    plain.parallel = false;
    plain.remarks = n % 3 != 2;
    plain.scalars = n % 7 == 3;
    const Written expected = WriteWith(store, plain, failAtLine);
    failures += expected.ok ? 0 : 1;
    VcdWriteOptions parallel = plain;
    parallel.parallel = true;
    parallel.threads = threadCounts[pick(3)];
    parallel.chunkEvents = 1 + pick(60);
    const Written got = WriteWith(store, parallel, failAtLine);
    chunked += InTimeOrder(store) && store.EventCount() > 3 * parallel.chunkEvents ? 1 : 0;
    ASSERT_EQ(got.ok, expected.ok) << "store " << n;
    if (expected.ok) {
      ASSERT_EQ(got.bytes, expected.bytes) << "store " << n << " chunk " << parallel.chunkEvents;
    }
  }
  EXPECT_GT(failures, 20);
  EXPECT_GT(chunked, 250);
}

}  // namespace
}  // namespace tamrix::testing
