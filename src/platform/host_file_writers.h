// Output to the host: a text file replaced only when it was written
// completely, and direct output (devices, byte files) through a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tamrix::host {

inline constexpr std::size_t WriteBufferSize = 1024 * 1024;

// Buffered writes to a file descriptor; the first failure sticks.
class FdWriter {
 public:
  // A buffer size of 0 writes every piece at once (devices, where the
  // bytes should leave when they are given).
  FdWriter(int fd, std::size_t bufferSize) : fd_(fd), bufferSize_(bufferSize) {}
  ~FdWriter();
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  bool Append(const char* data, std::size_t size);
  bool Flush();
  // Flushes (optionally syncs) and closes; false if anything failed so far.
  bool Close(bool sync);
  bool Failed() const { return failed_; }

 private:
  bool WriteAll(const char* data, std::size_t size);

  int fd_ = -1;
  std::size_t bufferSize_;
  std::string buffer_;
  bool failed_ = false;
};

// Lines into a new file beside the target; Commit renames it over the target.
class ReplacingTextOutput final : public TextOutput {
 public:
  // Takes ownership of `fd`, an open file at `tempPath`.
  ReplacingTextOutput(int fd, std::string tempPath, std::string targetPath);
  ~ReplacingTextOutput() override;

  bool WriteLine(std::string_view line) override;
  bool WriteLines(std::string_view lines) override;
  bool Commit() override;

 private:
  FdWriter writer_;
  std::string tempPath_;
  std::string targetPath_;
  bool finished_ = false;
  bool committed_ = false;
};

// Lines written straight to a device or other non-regular file.
class DirectTextOutput final : public TextOutput {
 public:
  DirectTextOutput(int fd, std::size_t bufferSize) : writer_(fd, bufferSize) {}
  ~DirectTextOutput() override;

  bool WriteLine(std::string_view line) override;
  bool WriteLines(std::string_view lines) override;
  bool Commit() override;

 private:
  FdWriter writer_;
  bool finished_ = false;
  bool committed_ = false;
};

class DirectByteOutput final : public ByteOutput {
 public:
  DirectByteOutput(int fd, std::size_t bufferSize) : writer_(fd, bufferSize) {}
  ~DirectByteOutput() override;

  bool Write(const std::uint8_t* data, std::size_t size) override;
  bool Close() override;

 private:
  FdWriter writer_;
  bool closed_ = false;
  bool closedOk_ = false;
};

}  // namespace tamrix::host
