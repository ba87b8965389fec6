/*
 * Counts bytes only; comparing a request with what is left keeps huge ones from overflowing.
 */
#include "platform/heap.h"

namespace tamrix {

bool Heap::Allocate(std::uint64_t bytes) {
  if (bytes > size_ - used_) return false;
  used_ += bytes;
  return true;
}

void Heap::Release(std::uint64_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }

}  // namespace tamrix
