#include "platform/host_text_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace tamrix::host {

FdTextReader::FdTextReader(int fd, std::size_t blockSize, std::int64_t size)
    : fd_(fd),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      size_(size),
      buffer_(new char[blockSize_]) {}

FdTextReader::~FdTextReader() {
  if (fd_ >= 0) close(fd_);
}

std::int64_t FdTextReader::ReadAt(std::int64_t offset, char* data, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pread(fd_, data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool FdTextReader::Fill() {
  pos_ = len_ = 0;
  if (noMoreBlocks_ || failed_ || stopped_) return false;
  if (blockRead_ && pacer_ && !pacer_()) {
    stopped_ = true;
    return false;
  }
  blockRead_ = true;
  ssize_t n;
  do {
    n = read(fd_, buffer_.get(), blockSize_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  if (n == 0) {
    noMoreBlocks_ = true;
    return false;
  }
  len_ = static_cast<std::size_t>(n);
  // Ctrl-Z ends the text: the block is cut there and nothing more is read.
  if (const void* z = std::memchr(buffer_.get(), CtrlZ, len_)) {
    len_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.get());
    noMoreBlocks_ = true;
  }
  return len_ > 0;
}

ReadStatus FdTextReader::ReadLine(std::string& line) {
  // The usual case: the whole line and its LF are in the block.
  if (pos_ < len_) {
    const char* start = buffer_.get() + pos_;
    const std::size_t available = len_ - pos_;
    if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available))) {
      std::size_t n = static_cast<std::size_t>(lf - start);
      pos_ += n + 1;
      if (n > 0 && start[n - 1] == '\r') --n;
      line.assign(start, std::min(n, MaxLineLength));
      return ReadStatus::Line;
    }
  }
  line.clear();
  std::size_t rawLength = 0;  // bytes of the line before its LF
  bool endsWithCr = false;
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !Fill()) {
      if (failed_) {
        failureReported_ = true;
        return ReadStatus::Error;
      }
      if (stopped_) {
        stopReported_ = true;
        return ReadStatus::Stopped;
      }
      if (!any) return ReadStatus::End;
      break;  // a last line without line end
    }
    any = true;
    const char* start = buffer_.get() + pos_;
    const std::size_t available = len_ - pos_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t n = lf ? static_cast<std::size_t>(lf - start) : available;
    // One character more than is kept, so that a CR before the LF can still
    // be told from the line's own characters.
    if (line.size() <= MaxLineLength) {
      line.append(start, std::min(n, MaxLineLength + 1 - line.size()));
    }
    rawLength += n;
    if (n > 0) endsWithCr = start[n - 1] == '\r';
    if (lf) {
      pos_ += n + 1;
      if (endsWithCr) --rawLength;
      break;
    }
    pos_ = len_;
  }
  if (line.size() > rawLength) line.resize(rawLength);
  if (line.size() > MaxLineLength) line.resize(MaxLineLength);
  return ReadStatus::Line;
}

bool FdTextReader::AtEnd() {
  if (pos_ < len_) return false;
  if (Fill()) return false;
  // A read error or a stop is not the end: the next ReadLine reports it
  // (once).
  if (stopped_) return stopReported_;
  return !failed_ || failureReported_;
}

}  // namespace tamrix::host
