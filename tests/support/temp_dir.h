// A fresh temporary directory for one test, removed with everything in it
// when the test is done, so that no run leaves anything behind.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tamrix::testing {

class TempDir {
 public:
  TempDir();  // under $TMPDIR (or /tmp), named tamrix-test-XXXXXX
  ~TempDir();
  TempDir(TempDir&& other) noexcept : path(std::exchange(other.path, std::string())) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir& operator=(TempDir&&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  void MakeDir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

  // Every entry of the directory, hidden ones too, sorted.
  std::vector<std::string> Entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(sub.empty() ? path : *this / sub)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;
};

}  // namespace tamrix::testing
