// Identifier codes of a VCD file to their numbers: a flat table for the
// short codes that writers use, hash tables for the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/vcd/vcd_format.h"

namespace tamrix {

constexpr int VcdNoCode = -1;
// Codes of up to this many characters are found in a flat table.
constexpr std::size_t VcdFlatCodeLength = 3;
constexpr std::size_t VcdMaxPackedCodeLength = 9;  // 94^9 fits 64 bits

// Codes are added once from the definitions and found for every change.
class VcdCodeTable {
 public:
  void Add(std::string_view code, int index) {
    std::uint64_t key = 0;
    if (Pack(code, key)) {
      if (code.size() <= VcdFlatCodeLength) {
        if (flat_.size() <= key) flat_.resize(key + 1, VcdNoCode);
        flat_[key] = index;
      } else {
        packed_.emplace(key, index);
      }
    } else {
      named_.emplace(std::string(code), index);
    }
  }
  int Find(std::string_view code) const {
    std::uint64_t key = 0;
    if (Pack(code, key)) {
      if (code.size() <= VcdFlatCodeLength) return key < flat_.size() ? flat_[key] : VcdNoCode;
      const auto found = packed_.find(key);
      return found == packed_.end() ? VcdNoCode : found->second;
    }
    const auto found = named_.find(std::string(code));
    return found == named_.end() ? VcdNoCode : found->second;
  }

 private:
  // Bijective base 94, so that codes of different lengths never meet.
  static bool Pack(std::string_view code, std::uint64_t& key) {
    if (code.empty() || code.size() > VcdMaxPackedCodeLength) return false;
    key = 0;
    for (char c : code) {
      if (c < VcdFirstCodeChar || c > VcdLastCodeChar) return false;
      key = key * VcdCodeChars + static_cast<std::uint64_t>(c - VcdFirstCodeChar + 1);
    }
    return true;
  }
  std::vector<int> flat_;
  std::unordered_map<std::uint64_t, int> packed_;
  std::unordered_map<std::string, int> named_;
};

}  // namespace tamrix
