// The simulated heap: every store record, menu item and saved screen image
// takes its size from it while it lives, so that the memory guard, the
// Memory field and the out-of-memory paths are exact and testable.
#pragma once

#include <cstdint>

namespace tamrix {

// The heap when the machine's memory cannot be told (HeapShare), and of a
// Heap made without a size.
inline constexpr std::uint64_t DefaultHeapSize = 536870912;

class Heap {
 public:
  explicit Heap(std::uint64_t size = DefaultHeapSize) : size_(size) {}

  // Takes bytes from the heap; false (and nothing taken) when they do not fit.
  bool Allocate(std::uint64_t bytes) {
    if (bytes > size_ - used_) return false;
    used_ += bytes;
    return true;
  }
  void Release(std::uint64_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }
  std::uint64_t LargestFreeBlock() const { return size_ - used_; }
  std::uint64_t Size() const { return size_; }
  std::uint64_t Used() const { return used_; }

 private:
  std::uint64_t size_;
  std::uint64_t used_ = 0;
};

}  // namespace tamrix
