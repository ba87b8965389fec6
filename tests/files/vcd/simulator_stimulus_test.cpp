// The stimulus as the simulator replays it: the exact text of a small
// store.
#include "files/vcd/simulator_stimulus.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tables.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

// The store is built from heap and g.OutOfMemory, so both must stay declared before it.
struct StimulusStore {
  StimulusStore() : store(heap, g.OutOfMemory) { FillMessageTable(g.Messages); }
  void Event(std::string_view port, std::int32_t time, std::uint8_t value) {
    store.FindPort(port);
    // After the search another port, or none, may be current; only then is the port added, so
    // repeated events of one port share it.
    if (store.CurrentPort() == nullptr || store.CurrentPort()->Name != port) store.AddPort(port);
    ASSERT_EQ(store.InsertEvent(port, time, value, ""), Msg::Ok);
  }
  std::string Text(std::int32_t end) {
    MemoryOutput output;
    EXPECT_TRUE(WriteSimulatorStimulus(store, end, output));
    return output.Text();
  }
  GlobalState g;
  Heap heap;
  Store store;
};

// Opens every expected text. Each port is a vector of nine bits, a leading 0 and the eight pins,
// and starts at FF, hence b011111111.
constexpr const char* Header =
    "$comment stimulus of the pins of ports 0..3 $end\n"
    "$timescale 1us $end\n"
    "$scope module stimulus $end\n"
    "$var wire 9 ! pin0 $end\n$var wire 9 \" pin1 $end\n$var wire 9 # pin2 $end\n"
    "$var wire 9 $ pin3 $end\n$var wire 1 % stop $end\n"
    "$upscope $end\n$enddefinitions $end\n"
    "#0\nb011111111 !\nb011111111 \"\nb011111111 #\nb011111111 $\n";

TEST(SimulatorStimulusTest, PortsZeroToThreeWhereTheyChangeAndTheStopAtTheEnd) {
  StimulusStore s;
  s.Event("01", 0, 0x00);
  s.Event("01", 100, 0x55);
  s.Event("01", 100, 0xAA);  // of one time the last value counts
  s.Event("05", 200, 0x00);  // no port of the controller
  s.Event("03", 300, 0xFF);  // no change
  s.Event("03", 350, 0xFB);
  s.Event("01", 400, 0x0F);
  // At 100 only AA appears, as 10101010. Times 200 and 300 get no mark at all: port 05 is not
  // replayed, and FF equals the starting value of port 03. The event at 0 follows the header
  // without a second #0.
  EXPECT_EQ(s.Text(1000), std::string(Header) +
                              "b000000000 \"\n"
                              "#100\nb010101010 \"\n"
                              "#350\nb011111011 $\n"
                              "#400\nb000001111 \"\n"
                              "#1000\n1%\n");
}

TEST(SimulatorStimulusTest, EventsAtTheEndComeBeforeTheStopAndNoneAfterIt) {
  StimulusStore s;
  s.Event("02", 500, 0x12);
  s.Event("02", 600, 0x34);
  // The event at 500 shares the time mark with the stop and precedes it; the one at 600 lies past
  // the end and is dropped.
  EXPECT_EQ(s.Text(500), std::string(Header) + "#500\nb000010010 #\n1%\n");
}

}  // namespace
}  // namespace tamrix::testing
