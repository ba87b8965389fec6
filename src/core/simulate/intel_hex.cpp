/*
 * Walks the text line by line, turns each record into bytes and checks its form before its
 * meaning. RecordBytes proves digits, length and checksum, so the loop in CheckIntelHex can index
 * the bytes freely. The loop carries the address base and the end flag from record to record and
 * adds up the summary. The first reason set stops the walk and gets the line number in front; the
 * summary then holds only what was counted so far.
 */
#include "core/simulate/intel_hex.h"

#include <vector>

#include "core/conversions.h"
#include "core/quoted_input.h"
#include "platform/ascii.h"

namespace tamrix {
namespace {

// One record's bytes after the colon, or the reason it has none.
bool RecordBytes(std::string_view line, std::vector<std::uint8_t>& bytes, std::string& reason) {
  if (line.empty() || line[0] != ':') {
    reason = "a record starts with \":\", not \"" + QuotedInput(line, 16) + "\"";
    return false;
  }
  const std::string_view digits = line.substr(1);
  // The shortest record has five bytes, thus ten digits: count, two of address, type and checksum.
  // This also makes bytes[0] to bytes[3] valid for the code that follows.
  if (digits.size() % 2 != 0 || digits.size() < 10) {
    reason = "the record \"" + QuotedInput(line) + "\" is too short or has an odd number of digits";
    return false;
  }
  bytes.clear();
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigitValue(digits[i]);
    const int low = HexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) {
      reason = "the record \"" + QuotedInput(line) + "\" holds a character that is no hex digit";
      return false;
    }
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  // The count covers the data alone; the other five bytes are always there. The end record
  // 00000001FF has count 0 and five bytes.
  if (bytes.size() != bytes[0] + std::size_t{5}) {
    reason = "the record's count says " + std::to_string(bytes[0]) + " data bytes, it holds " +
             std::to_string(bytes.size() - 5);
    return false;
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
  // All bytes of a record add up to 0 modulo 256. For 00000001FF the sum is 1 and FF is needed;
  // the outer mask turns 0x100 into 0 when the sum is already 0.
  const unsigned needed = (0x100 - (sum & 0xFF)) & 0xFF;
  if (bytes.back() != needed) {
    reason = "the checksum is " + ByteToHex(bytes.back()) + ", the record needs " +
             ByteToHex(static_cast<std::uint8_t>(needed));
    return false;
  }
  return true;
}

}  // namespace

bool CheckIntelHex(std::string_view text, IntelHexSummary& summary, std::string& error) {
  summary = {};
  std::vector<std::uint8_t> bytes;
  std::uint32_t base = 0;  // from records 02 and 04
  bool ended = false;
  std::int64_t number = 0;
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    ++number;
    // Lines may end in CR LF or trailing blanks, which would otherwise count as digits.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    std::string reason;
    if (ended) {
      reason = "records follow the end record";
    } else if (RecordBytes(line, bytes, reason)) {
      const unsigned count = bytes[0];
      const std::uint32_t address = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
      switch (bytes[3]) {
        case 0x00:
          if (count > 0) {
            // The guard on count keeps the subtraction from going below zero. With base 0 and
            // address 0xFFF0, 16 bytes end at 0xFFFF and pass, while 17 reach 0x10000 and are
            // refused.
            const std::uint32_t last = base + address + count - 1;
            if (last >= ProgramMemoryBytes) {
              reason = "data at " + std::to_string(base + address) +
                       " lies beyond the 64 KB of program memory";
              break;
            }
            summary.dataBytes += count;
            if (last > summary.highestByte) summary.highestByte = last;
          }
          break;
        case 0x01:
          ended = true;
          break;
        case 0x02:
        case 0x04:
          if (count != 2) {
            reason = "an address record holds 2 data bytes, not " + std::to_string(count);
            break;
          }
          // Type 02 gives a segment in units of 16 bytes, type 04 the upper half of a 32-bit
          // address: 0x1000 in the first and 0x0001 in the second both give base 0x10000.
          base = static_cast<std::uint32_t>(bytes[4] << 8 | bytes[5])
                 << (bytes[3] == 0x02 ? 4 : 16);
          break;
        // Start addresses place no data, so they change neither the base nor the summary.
        case 0x03:
        case 0x05:
          break;
        default:
          reason = "record type " + ByteToHex(bytes[3]) + " is not one of 00 to 05";
      }
    }
    if (!reason.empty()) {
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  if (!ended) {
    // Blank lines are counted too, so a file of nothing but blank lines is reported as lacking its
    // end record, not as empty.
    error = summary.dataBytes == 0 && number == 0 ? "the file is empty"
                                                  : "the end record (:00000001FF) is missing";
    return false;
  }
  if (summary.dataBytes == 0) {
    error = "the image holds no program bytes";
    return false;
  }
  return true;
}

}  // namespace tamrix
