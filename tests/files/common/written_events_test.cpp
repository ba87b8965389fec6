// What both writers leave out of a store and what remark texts they give:
// the END OF DATA remark on a value change is data, only the max-time
// marker that keeps its port's value is not; the no-remark character is
// never written. Stores are made event by event (not compacted), so that
// the writers meet every case themselves; the parallel HSI/HSO writer cuts
// them into chunks of one event, so that a marker is the first event of its
// port in its chunk.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/tables.h"
#include "files/hs/hs_writer.h"
#include "files/vcd/vcd_test_support.h"
#include "files/vcd/vcd_writer.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

struct Ev {
  std::int32_t time;
  const char* port;
  std::uint8_t value;
  std::string remark;
};

struct Case {
  const char* name;
  std::vector<Ev> events;
  const char* hsi;  // the event lines of the HSI save
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Made {
  Made() : store(heap, outOfMemory) {}
  Heap heap;
  bool outOfMemory = false;
  Store store;
};

void Fill(Store& store, const std::vector<Ev>& events) {
  store.AddPort("00");
  store.AddPort("01");
  for (const Ev& e : events) {
    store.AddPort(e.port);
    store.NewEvent(e.port, e.time, e.value, e.remark, false, 0, store.EventCount() - 1, NoEvent);
  }
}

std::string Hsi(Store& store, bool parallel) {
  MemoryOutput output;
  WriterOptions options;
  options.parallel = parallel;
  options.chunkEvents = 1;
  options.threads = 2;
  EXPECT_TRUE(WriteHsFile(store, output, FileKind::Hsi, options));
  return output.Bytes();
}

std::string Vcd(Store& store, bool parallel) {
  MemoryOutput output;
  VcdWriteOptions options;
  options.parallel = parallel;
  options.chunkEvents = 1;
  options.threads = 2;
  EXPECT_TRUE(WriteVcdFile(store, output, options));
  return output.Text();
}

class WrittenEvents : public ::testing::TestWithParam<Case> {};

TEST_P(WrittenEvents, BothWritersKeepTheChangesAndLeaveOutTheMarker) {
  const Case& c = GetParam();
  Made made;
  Fill(made.store, c.events);
  EXPECT_EQ(Hsi(made.store, false), c.hsi);
  EXPECT_EQ(Hsi(made.store, true), c.hsi);

  // The VCD file, read back, holds the same changes and remarks.
  const std::string vcd = Vcd(made.store, false);
  EXPECT_EQ(Vcd(made.store, true), vcd);
  EXPECT_EQ(vcd.find(NoRemarkChar), std::string::npos);
  VcdStore back;
  ASSERT_EQ(back.Read(vcd), VcdReadStatus::Ok) << back.listener.text;
  EXPECT_EQ(Hsi(back.store, false), c.hsi) << vcd;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenEvents,
    ::testing::Values(
        Case{"EndOfDataOnAChangeBetweenTwoValues",
             {{10, "01", 0x00, ""}, {20, "01", 0x55, "END OF DATA"}, {30, "01", 0x0F, ""}},
             "10\tP01\t00\r\n20\tP01\t55\t;END OF DATA\r\n30\tP01\t0F\r\n"},
        Case{"MarkerThatKeepsTheValue",
             {{10, "01", 0x00, ""}, {99, "01", 0x00, "END OF DATA"}},
             "10\tP01\t00\r\n"},
        // The value before is the port's own, not that of the event before.
        Case{"MarkerAfterAnEventOfAnotherPort",
             {{10, "01", 0x00, ""}, {20, "00", 0x33, ""}, {99, "01", 0x00, "END OF DATA"}},
             "10\tP01\t00\r\n20\tP00\t33\r\n"},
        Case{"MarkerWithAnotherPortsValueChangesItsOwn",
             {{10, "01", 0x00, ""}, {20, "00", 0x33, ""}, {99, "01", 0x33, "END OF DATA"}},
             "10\tP01\t00\r\n20\tP00\t33\r\n99\tP01\t33\t;END OF DATA\r\n"},
        Case{"MarkerOnAPortWithOnlyItsStart",
             {{10, "00", 0x00, ""}, {99, "01", 0xFF, "END OF DATA"}},
             "10\tP00\t00\r\n"},
        Case{"EndOfDataAsTheOnlyChangeOfAPort",
             {{10, "00", 0x00, ""}, {50, "01", 0x7F, "END OF DATA"}},
             "10\tP00\t00\r\n50\tP01.7\t0\t;END OF DATA\r\n"},
        Case{"TheNoRemarkCharacterIsNoText",
             {{10, "01", 0x00, "\x18hi"},
              {20, "01", 0x01, "\x18"},
              {30, "01", 0x03, "A\x18\x18"},
              {40, "01", 0x07, "\x18\x18"}},
             "10\tP01\t00\t;hi\r\n20\tP01.0\t1\r\n30\tP01.1\t1\t;A\r\n40\tP01.2\t1\r\n"}),
    CaseName);

}  // namespace
}  // namespace tamrix::testing
