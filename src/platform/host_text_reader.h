// A text file read by lines from a file descriptor, in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace tamrix::host {

inline constexpr std::size_t TextReadBlock = 256 * 1024;
inline constexpr std::size_t MaxLineLength = 255;

class FdTextReader final : public TextInput, private BlockInput {
 public:
  // Takes ownership of `fd`.
  explicit FdTextReader(int fd, std::size_t blockSize = TextReadBlock, std::int64_t size = -1);
  ~FdTextReader() override;
  FdTextReader(const FdTextReader&) = delete;
  FdTextReader& operator=(const FdTextReader&) = delete;

  ReadStatus ReadLine(std::string& line) override;
  bool AtEnd() override;
  std::int64_t SizeHint() const override { return size_; }
  void SetPacer(ReadPacer pacer) override { pacer_ = std::move(pacer); }
  // Regular files only (their size is known): pread at any offset.
  const BlockInput* Blocks() const override { return size_ >= 0 ? this : nullptr; }

 private:
  std::int64_t Size() const override { return size_; }
  std::int64_t ReadAt(std::int64_t offset, char* data, std::size_t size) const override;

  // Reads the next block; false when there is none (end, Ctrl-Z or error).
  bool Fill();

  int fd_;
  std::size_t blockSize_;
  std::int64_t size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool noMoreBlocks_ = false;  // end of file or Ctrl-Z seen
  bool failed_ = false;
  bool failureReported_ = false;
  ReadPacer pacer_;
  bool blockRead_ = false;  // the pacer is asked from the second block on
  bool stopped_ = false;
  bool stopReported_ = false;
};

}  // namespace tamrix::host
