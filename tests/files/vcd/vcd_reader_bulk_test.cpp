// The VCD reader's batches for the bulk append against its record-by-record
// way: many generated files (vectors of every width, pins, shared codes, x
// and z, interrupts, remarks of this program's own layout, times going
// back and beyond the limit, $dumpoff, comments, unknown codes and words,
// files cut short or failing to read), read into heaps of every size (so
// that the memory guard refuses before, at and after the point where the
// batches give way) in batches of every size, must give the same store,
// the same status and the same messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "files/vcd/vcd_format.h"
#include "files/vcd/vcd_reader.h"
#include "files/vcd/vcd_test_support.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

// Compares two ways of reading on random input. The maker strings a VCD text together from dice
// throws, ReadWith reads it into a fresh store and flattens the outcome into text, and the test
// does this twice per file, once with bulk off for the expected result. Heap size, read size and
// failure point are thrown once per file and given to both reads. The maker declares the signals
// first and sorts their codes by kind; the changes after that draw from these lists, so they must
// be filled before the body is written.
class VcdFileMaker : Dice {
 public:
  using Dice::Dice;

  // The lists start afresh but the dice roll on, so a file depends on all throws made before it.
  std::string Make(int changes) {
    codes_.clear();
    vectors_.clear();
    pins_.clear();
    remarks_.clear();
    interrupt_.clear();
    const bool own = Chance(40);
    const char* scales[] = {"1 us", "10 ns", "1 ns", "100 ps", "1 ms", "100 us"};
    std::string text = own ? "$version Tamrix 1.0 $end\n" : "$version maker $end\n";
    text += "$timescale " + std::string(scales[Pick(6)]) + " $end\n";
    if (own) {
      for (int p = 0; p < 4; ++p) {
        if (!Chance(60)) continue;
        text += "$scope module " + std::string(Chance(50) ? "P0" + std::to_string(p) : "MOTOR") +
                " $end\n";
        text += Var(8, "P0" + std::to_string(p) + " [7:0]", vectors_);
        for (int b = 0; b < 8; ++b) {
          text += Var(1, Chance(30) ? "LED" + std::to_string(b) : "bit" + std::to_string(b), pins_);
        }
        // Written by hand because Var gives each signal the type wire.
        text += "$var string 1 " + NewCode(remarks_) + " remark $end\n$upscope $end\n";
      }
    } else {
      text += "$scope module top $end\n";
      for (int p = 0; p < 4; ++p) {
        // Kind 2 declares nothing, so a port may be absent from the file.
        const int kind = Pick(3);
        if (kind == 0) {
          const int width = 1 + Pick(8);
          text += Var(width, "P" + std::to_string(p), vectors_);
        } else if (kind == 1) {
          for (int b = 0; b < 8; ++b) {
            if (Chance(70))
              text += Var(1, "P" + std::to_string(p) + "." + std::to_string(b), pins_);
          }
        }
      }
      // A second name for a code: both signals change with it.
      if (!pins_.empty() && Chance(30)) {
        // Reuses a listed code, where Var would take a new one.
        text += "$var wire 1 " + pins_[0] + " other $end\n";
      }
      text += "$upscope $end\n";
    }
    if (Chance(60)) text += Var(1, std::string(VcdInterruptName), interrupt_);
    text += "$enddefinitions $end\n";
    // Keeps codes_ from being empty, as some branches below call Any(codes_) without a check.
    if (codes_.empty()) text += Var(1, "unused", pins_);

    std::uint64_t time = 0;
    text += "#0\n$dumpvars\n";
    for (int i = 0; i < changes; ++i) {
      // A roll whose list is empty falls through to the next branch that fits: 40 without pins
      // writes a vector change, and without vectors too it reaches the interrupt branch.
      const int roll = Pick(100);
      if (roll < 30) {
        // The time is unsigned: taking 1 to 10 from at least 11 leaves 1 or more.
        if (Chance(3) && time > 10) {
          time -= 1 + static_cast<std::uint64_t>(Pick(10));  // refused: back in time
        } else if (Chance(1) && Chance(30)) {
          time += 100000000000ull;  // beyond the limit: the read ends there
        } else {
          // A step of 0 repeats the time, and small steps at a fine scale stay within one
          // microsecond.
          time += static_cast<std::uint64_t>(Pick(Chance(50) ? 3 : 3000));
        }
        text += "#" + std::to_string(time) + "\n";
      } else if (roll < 55 && !pins_.empty()) {
        const char states[] = "0101010101xzXZhlu-";
        text += std::string(1, states[Pick(18)]) + Any(pins_) + "\n";
      } else if (roll < 75 && !vectors_.empty()) {
        // One to nine digits for signals of one to eight bits, so values come both shorter and
        // longer than their signal.
        text += "b" + Bits() + " " + Any(vectors_) + "\n";
      } else if (roll < 82 && !interrupt_.empty()) {
        text += std::string(1, "01x"[Pick(3)]) + interrupt_[0] + "\n";
      } else if (roll < 88 && !remarks_.empty()) {
        // The blank is spelled \x20 in the file because a real one would end the word.
        const char* texts[] = {"KEY\\x20SCAN", "", "a\\\\b",
                               "LONGER\\x20THAN\\x20SIXTEEN\\x20CHARS"};
        text += "s" + std::string(texts[Pick(4)]) + " " + Any(remarks_) + "\n";
      } else if (roll < 90) {
        // Nothing ensures a later $dumpon, so many of the following changes can fall into the
        // switched-off stretch.
        text += Chance(50) ? "$dumpoff\nbx " + Any(codes_) + "\n$end\n" : "$dumpon\n";
      } else if (roll < 92) {
        text += "$comment a note $end\n";
      } else if (roll < 94) {
        text += "r1.5 " + Any(codes_) + "\n";
      } else if (roll < 96) {
        // "b1" has no code, so the first word of the next line stands where the code would.
        const char* odd[] = {"1~~", "b2 !", "q", "$upscope", "b1", "#x1"};
        text += std::string(odd[Pick(6)]) + "\n";
      } else if (!codes_.empty()) {
        text += "1" + Any(codes_) + "\n";
      }
    }
    if (Chance(5)) text += "b101";  // cut short
    return text;
  }

 private:
  // The count before the push numbers the code, which keeps codes unique within a file.
  std::string NewCode(std::vector<std::string>& kind) {
    std::string code = VcdIdentifier(static_cast<std::uint32_t>(codes_.size()));
    codes_.push_back(code);
    kind.push_back(code);
    return code;
  }
  std::string Var(int width, const std::string& name, std::vector<std::string>& kind) {
    return "$var wire " + std::to_string(width) + " " + NewCode(kind) + " " + name + " $end\n";
  }
  // The list must not be empty, or there is no element to pick.
  std::string Any(const std::vector<std::string>& codes) {
    return codes[static_cast<std::size_t>(Pick(static_cast<int>(codes.size())))];
  }
  std::string Bits() {
    std::string bits;
    const int n = 1 + Pick(9);
    // Pick(2) yields 0 or 1; the rarer Pick(6) can also reach x and z.
    for (int k = 0; k < n; ++k) bits += "0101xz"[Pick(Chance(10) ? 6 : 2)];
    return bits;
  }

  std::vector<std::string> codes_;
  std::vector<std::string> vectors_;
  std::vector<std::string> pins_;
  std::vector<std::string> remarks_;
  std::vector<std::string> interrupt_;
};

struct ReadResult {
  VcdReadStatus status = VcdReadStatus::Ok;
  std::string messages;
  std::string store;
};

ReadResult ReadWith(const std::string& text, std::uint64_t heapSize, std::size_t chunk,
                    std::int64_t failAfter, const VcdReadOptions& options) {
  VcdStore v;
  // Set before the read, while the store is still empty.
  v.heap = Heap(heapSize);
  MemoryBytes input(text, chunk, failAfter);
  ReadResult result;
  result.status = ReadVcdFile(v.g, v.store, input, {}, v.listener, options);
  result.messages = v.listener.text;
  std::string& s = result.store;
  s = EventsText(v.store) + "\nmarks";
  for (std::int64_t m = 0; m < v.store.MarkCount(); ++m) {
    s += " " + std::to_string(v.store.MarkTime(m));
  }
  for (int p = 0; p < v.store.PortCount(); ++p) {
    const PortRecord& port = v.store.PortAt(p);
    s += "\nport " + port.Name + " " + port.UserName + " " + std::to_string(port.Value) + " " +
         std::to_string(port.LastChange);
    for (const std::string& pin : port.PinNames) s += " " + pin;
  }
  // Memory used and cursors are compared too, so a batch must charge the heap and leave the
  // current positions just as single records do.
  s += "\nmax " + std::to_string(v.g.MaxTime) + " used " + std::to_string(v.heap.Used()) + " out " +
       std::to_string(v.g.OutOfMemory) + " cursors " + std::to_string(v.store.CurrentPortIndex()) +
       " " + std::to_string(v.store.CurrentEvent()) + " " + std::to_string(v.store.CurrentMark());
  return result;
}

TEST(VcdReaderBulk, ReadsTheSameStoreAndMessagesAsOneByOne) {
  VcdFileMaker maker(8052);
  Dice dice(13);
  int refusedByGuard = 0;
  int withEvents = 0;
  for (int n = 0; n < 400; ++n) {
    const std::string text = maker.Make(1 + dice.Pick(1500));
    // Heaps that refuse early, around the point where the batches give way,
    // and far away from it.
    std::uint64_t heap = DefaultHeapSize;
    const int kind = dice.Pick(3);
    // Room for at most 99 events and a little more, so longer files run into the guard.
    if (kind == 0) heap = MemoryReserve + 400 + EventRecordSize * dice.Pick(100);
    if (kind == 1) heap = MemoryReserve + VcdBatchMargin + EventRecordSize * dice.Pick(1200);
    const std::size_t chunk = 1 + dice.Pick(64);
    const std::int64_t failAfter = dice.Chance(5) ? dice.Pick(4000) : -1;
    VcdReadOptions plain;
    plain.bulk = false;
    const ReadResult expected = ReadWith(text, heap, chunk, failAfter, plain);
    VcdReadOptions bulk;
    // The bulk flag keeps its default here, and the comparison tells something only while that
    // default is on.
    bulk.batchRecords = dice.Chance(50) ? 1 + dice.Pick(100) : 0;
    const ReadResult got = ReadWith(text, heap, chunk, failAfter, bulk);
    ASSERT_EQ(got.status, expected.status) << "file " << n << "\n" << text;
    ASSERT_EQ(got.messages, expected.messages) << "file " << n;
    ASSERT_EQ(got.store, expected.store) << "file " << n;
    refusedByGuard += expected.messages.find("not enough memory") != std::string::npos ? 1 : 0;
    // EventsText puts a bar between events, so one bar means at least two of them.
    withEvents += expected.store.find('|') != std::string::npos ? 1 : 0;
  }
  // Without these floors a change to the maker could leave the comparison passing on files that
  // exercise nothing.
  EXPECT_GT(refusedByGuard, 30);
  EXPECT_GT(withEvents, 250);
}

}  // namespace
}  // namespace tamrix::testing
