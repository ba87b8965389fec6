// Files as the program expects of a DOS machine, on Linux: names resolved
// case-insensitively, "\" taken as "/", DOS wildcard search, text files by
// lines, and the DOS character devices (PRN, LPT1..3, COM1..4).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

// DOS error "no more files" of the directory search.
inline constexpr int DosNoMoreFiles = 18;

enum class ReadStatus { Line, End, Error, Stopped };

// Asked before every further block a text input takes from its file, so
// that a long read (a huge file, an endless line) can be stopped at any
// point; false stops it.
using ReadPacer = std::function<bool()>;

// The bytes of a file read at any place, from several threads at once, for
// readers that cut a large file into pieces and work on them in parallel.
class BlockInput {
 public:
  virtual ~BlockInput() = default;
  // The size of the file in bytes.
  virtual std::int64_t Size() const = 0;
  // Up to `size` bytes from `offset` on into `data`: the number read (less
  // only at the end of the file), or -1 when the file could not be read.
  virtual std::int64_t ReadAt(std::int64_t offset, char* data, std::size_t size) const = 0;
};

// A text file opened for reading, line by line: CR LF or LF ends a line,
// Ctrl-Z ends the text, at most 255 characters of a line are kept.
class TextInput {
 public:
  virtual ~TextInput() = default;
  // The next line into `line` (Line), or End when the text is exhausted, or
  // Error when the file could not be read, or Stopped when the pacer said
  // so (the line is then incomplete, and nothing more is read).
  virtual ReadStatus ReadLine(std::string& line) = 0;
  // True when no further line can be read (end of file or Ctrl-Z).
  virtual bool AtEnd() = 0;
  // The size of the file in bytes when it is known, else -1; readers use it
  // to reserve room for what the file holds.
  virtual std::int64_t SizeHint() const { return -1; }
  // Inputs that take their text from a file in blocks ask the pacer before
  // each block after the first; others need none.
  virtual void SetPacer(ReadPacer pacer) { static_cast<void>(pacer); }
  // The whole file from its start as blocks, when it can be read so (a
  // regular file), else nullptr. Lives as long as this input.
  virtual const BlockInput* Blocks() const { return nullptr; }
};

// A file opened for reading as plain bytes, for formats that are not read
// by lines of the HSI/HSO kind (no length limit, no Ctrl-Z).
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Up to `size` bytes into `data`: the number read, 0 at the end of the
  // file, -1 when the file could not be read.
  virtual std::int64_t Read(char* data, std::size_t size) = 0;
  // The size of the file in bytes when it is known, else -1.
  virtual std::int64_t SizeHint() const { return -1; }
};

// A text file or device opened for writing; lines end with CR LF.
// A file is written to a new file beside the target and only renamed over
// the old one by Commit, so a failed save never destroys the previous file.
class TextOutput {
 public:
  virtual ~TextOutput() = default;  // without Commit: the new file is removed
  virtual bool WriteLine(std::string_view line) = 0;
  // Text that brings its own line ends (LF or CR LF), written as it stands:
  // many lines at once. Outputs that only know lines take each piece up to
  // an LF as a line, without the CR before it.
  virtual bool WriteBytes(std::string_view bytes);
  // A hint that about `bytes` more are coming: a file sets room aside for
  // them, so that writing them costs less, and gives back what it did not
  // use when it is complete. Changes nothing that is written.
  virtual void ExpectBytes(std::uint64_t bytes) { static_cast<void>(bytes); }
  // Flushes and puts the file in place; false on any failure (the old file
  // then stays as it was).
  virtual bool Commit() = 0;
};

// Bytes to a file or device, written directly.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
  virtual bool Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a text file for reading; nullptr when it cannot be opened.
  virtual std::unique_ptr<TextInput> OpenText(std::string_view name) = 0;
  // Opens a file for reading as bytes; nullptr when it cannot be opened.
  // File systems that hold only lines (test doubles) open nothing.
  virtual std::unique_ptr<ByteInput> OpenBytes(std::string_view /*name*/) { return nullptr; }
  // Creates (or replaces) a text file, or opens a device; nullptr on failure.
  virtual std::unique_ptr<TextOutput> CreateText(std::string_view name) = 0;
  virtual std::unique_ptr<ByteOutput> CreateBytes(std::string_view name) = 0;
  // The name is not empty and a file of that name can be opened.
  virtual bool FileExists(std::string_view name) = 0;
  // DOS find-first / find-next with attribute 0: the names (name and
  // extension) of the ordinary files matching the pattern, in name order.
  // Returns 0, or the error of the first search step (18: no match).
  virtual int FindFiles(std::string_view pattern, std::vector<std::string>& names) = 0;
  // The DOS character device the name stands for (PRN, LPT1..3, COM1..4,
  // in upper case), from a name of any case, with or without an extension
  // or the colon of the DOS spelling ("PRN:"); nothing for any other name.
  virtual std::optional<std::string> DeviceOf(std::string_view name) = 0;
  // Both names, resolved as an open resolves them, reach one and the same
  // existing file (through case, links or "..", say). File systems that
  // hold only lines (test doubles) know of no such file.
  virtual bool SameFile(std::string_view /*a*/, std::string_view /*b*/) { return false; }
  // The status of the first parallel printer port: ready or not.
  virtual bool PrinterReady() = 0;
};

// Device targets: DOS device name (upper case) to a Linux path.
using DeviceMap = std::map<std::string, std::string>;
DeviceMap DefaultDevices();

// The real file system of the machine.
std::unique_ptr<FileSystem> MakeHostFileSystem(DeviceMap devices = DefaultDevices());

}  // namespace tamrix
