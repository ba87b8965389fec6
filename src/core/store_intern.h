// A table of short texts, each stored once and known by a small number, so
// that millions of events share their port names and remarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

class InternTable {
 public:
  static constexpr std::size_t MaxTextLength = 16;

  // Texts longer than MaxTextLength are cut.
  std::uint32_t Intern(std::string_view text);
  std::optional<std::uint32_t> Find(std::string_view text) const;
  // Stays valid until Clear().
  std::string_view Text(std::uint32_t id) const;
  std::size_t Count() const { return entries_.size(); }
  void Clear();
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    std::uint8_t length;
    char text[MaxTextLength];
  };

  std::size_t SlotOf(std::string_view text) const;
  void Grow();

  // A deque keeps every entry where it is while the table grows, so the
  // views handed out stay valid.
  std::deque<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // open addressing: id + 1, 0 = free
  // The text found last: a file repeats the same port and remark for long
  // stretches.
  mutable std::uint32_t recent_ = NoRecent;
  mutable std::string_view recentText_;
  static constexpr std::uint32_t NoRecent = 0xFFFFFFFF;

  bool IsRecent(std::string_view text) const {
    return recent_ != NoRecent && recentText_.size() == text.size() &&
           std::char_traits<char>::compare(recentText_.data(), text.data(), text.size()) == 0;
  }
  std::uint32_t Remember(std::uint32_t id) const {
    recent_ = id;
    recentText_ = Text(id);
    return id;
  }
};

}  // namespace tamrix
