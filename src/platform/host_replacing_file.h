// A new file that takes the place of a target only once it is complete.
// It is written without a name in the target's directory (O_TMPFILE) and
// linked in when done, so that a process killed on the way leaves nothing
// behind. Where the file system cannot do that, it is written under a
// hidden temporary name instead, and such files left by processes that no
// longer run are removed by the next replacement in that directory.
#pragma once

#include <memory>
#include <string>

namespace tamrix::host {

// Where a replacement may go: `path` itself, or the file a symbolic link
// there points to. Nothing when the path names something that is not a
// regular file (a directory, a device, a pipe), a file the user may not
// write, or has no name part.
bool ReplacementTarget(const std::string& path, std::string& target, std::string& error);

class ReplacingFile {
 public:
  // Opens the new file for `target` (from ReplacementTarget); nullptr (with
  // `error`) when the directory takes no new file.
  static std::unique_ptr<ReplacingFile> Create(const std::string& target, std::string& error);
  ~ReplacingFile();  // without Commit: nothing of the new file is left
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The descriptor to write to; it stays owned by this object.
  int Descriptor() const { return fd_; }
  // Syncs the written file, puts it in place of the target and closes it;
  // false (the target as it was) on any failure.
  bool Commit();

 private:
  ReplacingFile(int fd, std::string target, std::string tempPath, bool unnamed);
  // Gives the unnamed file the name `tempPath_`.
  bool LinkUnnamed();

  int fd_;
  std::string target_;
  std::string tempPath_;  // the hidden name (from the start, or once linked)
  bool unnamed_;          // still without a name in the directory
  bool finished_ = false;
};

// The hidden name beside `target` under which process `pid` of this host
// writes its n-th replacement.
std::string HiddenTempName(const std::string& target, long pid, unsigned long n);

// Removes the hidden files that processes of this host, which no longer
// run, left beside `target` while they replaced it. Nothing else in the
// directory is touched: not the files made for other targets, nor those of
// other hosts sharing the directory.
void RemoveStaleTempFiles(const std::string& target);

}  // namespace tamrix::host
