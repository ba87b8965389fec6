// A file read as plain bytes from a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

namespace tamrix::host {

class FdByteReader final : public ByteInput {
 public:
  // Takes ownership of `fd`.
  FdByteReader(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~FdByteReader() override;
  FdByteReader(const FdByteReader&) = delete;
  FdByteReader& operator=(const FdByteReader&) = delete;

  std::int64_t Read(char* data, std::size_t size) override;
  std::int64_t SizeHint() const override { return size_; }

 private:
  int fd_;
  std::int64_t size_;
};

}  // namespace tamrix::host
