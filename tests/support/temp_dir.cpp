/*
 * Creates a uniquely named directory and deletes it with its contents on destruction; file access
 * goes through the whole-file helpers of run_program.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

#include "support/run_program.h"

namespace tamrix::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the XXXXXX in place, so `path` ends up
  // with the real name.
  path = std::string(base && *base ? base : "/tmp") + "/tamrix-test-XXXXXX";
  if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
}

TempDir::~TempDir() {
  // A moved-from object has no directory left to remove.
  if (path.empty()) return;
  std::error_code ignored;
  // Permissions a test took away must not stop the clean-up.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  WriteFileBytes(*this / name, bytes);
}

std::string TempDir::Read(const std::string& name) const { return ReadFileBytes(*this / name); }

}  // namespace tamrix::testing
