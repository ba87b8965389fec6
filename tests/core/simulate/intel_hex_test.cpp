/*
 * Builds small Intel HEX images and checks both the summary of a good one and the exact message
 * for each kind of fault. Records come from a helper that computes the checksum, so that a case
 * fails for the fault it is about; faults inside a record's digits are written out by hand.
 */
#include "core/simulate/intel_hex.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

// A record of `type` at `address` with its checksum.
std::string Record(unsigned address, unsigned type, const std::string& dataHex) {
  const unsigned count = static_cast<unsigned>(dataHex.size() / 2);
  unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
  for (std::size_t i = 0; i < dataHex.size(); i += 2)
    sum += static_cast<unsigned>(std::stoul(dataHex.substr(i, 2), nullptr, 16));
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", count, address, type);
  char tail[4];
  // The checksum brings the sum of the record's bytes to 0 modulo 256: data 0102 at address 0 sums
  // to 5 and gets FB. The outer mask turns 0x100 into 00 when the sum is already 0.
  std::snprintf(tail, sizeof tail, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return head + dataHex + tail;
}

const std::string End = ":00000001FF";

TEST(IntelHexTest, AcceptsAnImageAndCountsItsBytes) {
  const std::string image = Record(0, 0, "020009") + "\r\n" + Record(0x62, 0, "020006") + "\n" +
                            Record(0xFFFE, 0, "AABB") + "\n\n" + End + "\n";
  IntelHexSummary summary;
  std::string error;
  ASSERT_TRUE(CheckIntelHex(image, summary, error)) << error;
  // 3 + 3 + 2 bytes; the last two lie at FFFE and FFFF, the very top of the 64 KB.
  EXPECT_EQ(summary.dataBytes, 8);
  EXPECT_EQ(summary.highestByte, 0xFFFFu);
}

TEST(IntelHexTest, TellsTheFirstFaultWithItsLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "the file is empty"},
      {Record(0, 0, "0102") + "\n", "the end record (:00000001FF) is missing"},
      {End + "\n", "the image holds no program bytes"},
      {"hello\n" + End, "line 1: a record starts with \":\", not \"hello\""},
      {":0300000002000\n" + End,
       "line 1: the record \":0300000002000\" is too short or has an odd "
       "number of digits"},
      {":03000000020G09EC\n" + End,
       "line 1: the record \":03000000020G09EC\" holds a character "
       "that is no hex digit"},
      {":0300000002000900\n" + End, "line 1: the checksum is 00, the record needs F2"},
      {":04000000020009F1\n" + End, "line 1: the record's count says 4 data bytes, it holds 3"},
      {Record(0xFFFF, 0, "0102") + "\n" + End,
       "line 1: data at 65535 lies beyond the 64 KB of "
       "program memory"},
      {Record(0, 4, "0001") + "\n" + Record(0, 0, "01") + "\n" + End,
       "line 2: data at 65536 lies beyond the 64 KB of program memory"},
      {Record(0, 6, "") + "\n" + End, "line 1: record type 06 is not one of 00 to 05"},
      {Record(0, 0, "01") + "\n" + End + "\n" + Record(1, 0, "01"),
       "line 3: records follow the end record"},
  };
  for (const Case& c : cases) {
    IntelHexSummary summary;
    std::string error;
    EXPECT_FALSE(CheckIntelHex(c.text, summary, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace tamrix
