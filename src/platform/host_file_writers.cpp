#include "platform/host_file_writers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host_dos_paths.h"

namespace tamrix::host {
namespace {

constexpr std::string_view LineEnd = "\r\n";

// Makes a rename durable; a failure here does not undo the save.
void SyncDirectoryOf(const std::string& path) {
  const std::string_view part = DirectoryPart(path);
  const std::string dir = part.empty() ? std::string(".") : std::string(part);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

FdWriter::~FdWriter() {
  if (fd_ >= 0) close(fd_);
}

bool FdWriter::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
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

bool FdWriter::Close(bool sync) {
  if (fd_ < 0) return false;
  bool ok = Flush();
  if (ok && sync && fsync(fd_) != 0) ok = false;
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  if (!ok) failed_ = true;
  return ok;
}

ReplacingTextOutput::ReplacingTextOutput(int fd, std::string tempPath, std::string targetPath)
    : writer_(fd, WriteBufferSize),
      tempPath_(std::move(tempPath)),
      targetPath_(std::move(targetPath)) {}

ReplacingTextOutput::~ReplacingTextOutput() {
  if (!finished_) {
    writer_.Close(false);
    unlink(tempPath_.c_str());
  }
}

bool ReplacingTextOutput::WriteLine(std::string_view line) {
  if (finished_) return false;
  return writer_.Append(line.data(), line.size()) && writer_.Append(LineEnd.data(), LineEnd.size());
}

bool ReplacingTextOutput::WriteLines(std::string_view lines) {
  return !finished_ && writer_.Append(lines.data(), lines.size());
}

bool ReplacingTextOutput::Commit() {
  if (finished_) return committed_;
  finished_ = true;
  if (writer_.Close(true) && rename(tempPath_.c_str(), targetPath_.c_str()) == 0) {
    SyncDirectoryOf(targetPath_);
    committed_ = true;
  } else {
    unlink(tempPath_.c_str());
  }
  return committed_;
}

DirectTextOutput::~DirectTextOutput() {
  if (!finished_) writer_.Close(false);
}

bool DirectTextOutput::WriteLine(std::string_view line) {
  if (finished_) return false;
  return writer_.Append(line.data(), line.size()) && writer_.Append(LineEnd.data(), LineEnd.size());
}

bool DirectTextOutput::WriteLines(std::string_view lines) {
  return !finished_ && writer_.Append(lines.data(), lines.size());
}

bool DirectTextOutput::Commit() {
  if (finished_) return committed_;
  finished_ = true;
  committed_ = writer_.Close(false);
  return committed_;
}

DirectByteOutput::~DirectByteOutput() {
  if (!closed_) writer_.Close(false);
}

bool DirectByteOutput::Write(const std::uint8_t* data, std::size_t size) {
  if (closed_) return false;
  return writer_.Append(reinterpret_cast<const char*>(data), size);
}

bool DirectByteOutput::Close() {
  if (closed_) return closedOk_;
  closed_ = true;
  closedOk_ = writer_.Close(false);
  return closedOk_;
}

}  // namespace tamrix::host
