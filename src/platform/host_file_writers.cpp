#include "platform/host_file_writers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/close_request.h"

namespace tamrix::host {
namespace {

constexpr int WaitSliceMs = 50;  // how often a wait looks at the close request

// Waits until the descriptor takes bytes again; false when it took none
// for DeviceStallSeconds, or a close was requested meanwhile.
bool WaitUntilWritable(int fd, std::chrono::steady_clock::time_point since) {
  const auto limit = since + std::chrono::seconds(DeviceStallSeconds);
  for (;;) {
    if (CloseSignalPending() || std::chrono::steady_clock::now() >= limit) return false;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = poll(&entry, 1, WaitSliceMs);
    if (ready > 0) return true;  // writable, or an error the next write reports
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

FdWriter::~FdWriter() {
  if (fd_ >= 0 && owned_) close(fd_);
}

bool FdWriter::WriteAll(const char* data, std::size_t size) {
  auto lastProgress = std::chrono::steady_clock::now();
  while (size > 0) {
    const ssize_t n = write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      written_ += static_cast<std::uint64_t>(n);
      lastProgress = std::chrono::steady_clock::now();
      if (writeOutEvery_ > 0 && written_ - writtenOut_ >= writeOutEvery_) StartWriteOut();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) &&
        WaitUntilWritable(fd_, lastProgress)) {
      continue;
    }
    failed_ = true;
    return false;
  }
  return true;
}

void FdWriter::StartWriteOut() {
  // Only a hint: a failure shows in the final sync, if at all.
  sync_file_range(fd_, static_cast<off_t>(writtenOut_), static_cast<off_t>(written_ - writtenOut_),
                  SYNC_FILE_RANGE_WRITE);
  writtenOut_ = written_;
}

bool FdWriter::Append(const char* data, std::size_t size) {
  if (failed_ || fd_ < 0) return false;
  if (bufferSize_ == 0) return WriteAll(data, size);
  if (buffer_.capacity() < bufferSize_) buffer_.reserve(bufferSize_);
  if (buffer_.size() + size > bufferSize_) {
    if (!Flush()) return false;
    if (size >= bufferSize_) return WriteAll(data, size);
  }
  buffer_.append(data, size);
  return true;
}

bool FdWriter::Flush() {
  if (failed_ || fd_ < 0) return false;
  bool ok = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

void FdWriter::Reserve(std::uint64_t bytes) {
  struct stat status {};
  if (failed_ || fd_ < 0 || bytes == 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    return;
  }
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return;
  // Past the end, without changing the file's size: a file system that
  // cannot do it, or has no room, simply writes as it would have.
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, at + static_cast<off_t>(buffer_.size()),
                static_cast<off_t>(bytes)) == 0) {
    reserved_ = true;
  }
}

bool FdWriter::Close() {
  if (fd_ < 0) return false;
  bool ok = Flush();
  if (ok && reserved_) {
    // Gives back the room past the end that was set aside and not used.
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || ftruncate(fd_, end) != 0) ok = false;
  }
  if (owned_ && close(fd_) != 0) ok = false;
  fd_ = -1;
  if (!ok) failed_ = true;
  return ok;
}

bool FdTextOutput::WriteLine(std::string_view line) {
  if (finished_) return false;
  return writer_.Append(line.data(), line.size()) &&
         writer_.Append(lineEnd_.data(), lineEnd_.size());
}

bool FdTextOutput::WriteBytes(std::string_view bytes) {
  return !finished_ && writer_.Append(bytes.data(), bytes.size());
}

ReplacingTextOutput::ReplacingTextOutput(std::unique_ptr<ReplacingFile> file)
    : FdTextOutput(file->Descriptor(), WriteBufferSize, false, DosLineEnd), file_(std::move(file)) {
  writer_.StartWriteOutEvery(WriteOutBytes);
}

bool ReplacingTextOutput::Commit() {
  if (finished_) return committed_;
  finished_ = true;
  committed_ = writer_.Close() && file_->Commit();
  file_.reset();
  return committed_;
}

DirectTextOutput::~DirectTextOutput() {
  if (!finished_) writer_.Close();
}

bool DirectTextOutput::Commit() {
  if (finished_) return committed_;
  finished_ = true;
  committed_ = writer_.Close();
  return committed_;
}

DirectByteOutput::~DirectByteOutput() {
  if (!closed_) writer_.Close();
}

bool DirectByteOutput::Write(const std::uint8_t* data, std::size_t size) {
  if (closed_) return false;
  return writer_.Append(reinterpret_cast<const char*>(data), size);
}

bool DirectByteOutput::Close() {
  if (closed_) return closedOk_;
  closed_ = true;
  closedOk_ = writer_.Close();
  return closedOk_;
}

}  // namespace tamrix::host
