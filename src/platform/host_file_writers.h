// Output to the host: a text file replaced only when it was written
// completely, and direct output (devices, byte files) through a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/host_replacing_file.h"

namespace tamrix::host {

inline constexpr std::size_t WriteBufferSize = 1024 * 1024;
// A file being replaced is written out to its device in steps of this many
// bytes while it is written.
inline constexpr std::size_t WriteOutBytes = 8 * 1024 * 1024;

// The ends of the lines a text output writes: DOS text files have CR LF,
// the files of Linux programs LF alone.
inline constexpr std::string_view DosLineEnd = "\r\n";
inline constexpr std::string_view UnixLineEnd = "\n";

// How long a device may take no bytes at all before its output fails.
inline constexpr int DeviceStallSeconds = 30;

// Buffered writes to a file descriptor; the first failure sticks. A
// descriptor that does not block (a device) is waited for while it takes
// nothing, but never for longer than DeviceStallSeconds, and not past a
// close request.
class FdWriter {
 public:
  // A buffer size of 0 writes every piece at once (devices, where the
  // bytes should leave when they are given). The writer closes the
  // descriptor unless it is only lent (`owned` false).
  FdWriter(int fd, std::size_t bufferSize, bool owned = true)
      : fd_(fd), bufferSize_(bufferSize), owned_(owned) {}
  ~FdWriter();
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  bool Append(const char* data, std::size_t size);
  bool Flush();
  // Flushes and closes (a lent descriptor stays open); false if anything
  // failed so far.
  bool Close();
  bool Failed() const { return failed_; }
  // For a file that is synced when it is complete: the system is asked to
  // start writing out every `bytes` written so far, so that the final sync
  // has only the rest to wait for.
  void StartWriteOutEvery(std::size_t bytes) { writeOutEvery_ = bytes; }
  // In a regular file, sets room aside for about `bytes` more; Close gives
  // back the room that was not used. Only a hint: nothing fails by it.
  void Reserve(std::uint64_t bytes);

 private:
  bool WriteAll(const char* data, std::size_t size);
  void StartWriteOut();

  int fd_ = -1;
  std::size_t bufferSize_;
  bool owned_;
  std::string buffer_;
  bool failed_ = false;
  std::size_t writeOutEvery_ = 0;  // 0: never
  std::uint64_t written_ = 0;
  std::uint64_t writtenOut_ = 0;  // the bytes asked to be written out
  bool reserved_ = false;         // room was set aside past the end
};

// Text through one FdWriter, each line ended by `lineEnd`; nothing is taken
// once Commit has been called.
class FdTextOutput : public TextOutput {
 public:
  bool WriteLine(std::string_view line) final;
  bool WriteBytes(std::string_view bytes) final;
  void ExpectBytes(std::uint64_t bytes) final { writer_.Reserve(bytes); }

 protected:
  FdTextOutput(int fd, std::size_t bufferSize, bool owned, std::string_view lineEnd)
      : writer_(fd, bufferSize, owned), lineEnd_(lineEnd) {}

  FdWriter writer_;
  std::string_view lineEnd_;
  bool finished_ = false;
  bool committed_ = false;
};

// Lines into a new file for the target; Commit puts it in the target's place.
class ReplacingTextOutput final : public FdTextOutput {
 public:
  explicit ReplacingTextOutput(std::unique_ptr<ReplacingFile> file);

  bool Commit() override;

 private:
  std::unique_ptr<ReplacingFile> file_;  // without Commit: dropped with this
};

// Lines written straight to a device or other non-regular file, or to a
// file that is not put in place of another.
class DirectTextOutput final : public FdTextOutput {
 public:
  DirectTextOutput(int fd, std::size_t bufferSize, std::string_view lineEnd = DosLineEnd)
      : FdTextOutput(fd, bufferSize, true, lineEnd) {}
  ~DirectTextOutput() override;

  bool Commit() override;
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
