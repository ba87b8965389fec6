/*
 * Turns a DOS name into a host path in two passes: the text is rewritten to host syntax, then
 * walked from left to right, looking components up in the directory resolved so far. Nothing is
 * cached between calls, so the result reflects the directories as they were during the walk. The
 * functions that split a path return views into their argument, which must outlive them.
 */
#include "platform/host_dos_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/ascii.h"

namespace tamrix::host {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as an exact match.
  return lstat(path.c_str(), &st) == 0;
}

// The first entry of `dir` in byte order that equals `name` without case.
std::optional<std::string> FindCaseVariant(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(d)) {
    std::string_view candidate(entry->d_name);
    if (!EqualIgnoringCase(candidate, name)) continue;
    // readdir promises no order, so the smallest name is kept: for "readme", "README" wins over
    // "Readme" whichever comes first.
    if (!best || candidate < *best) best = std::string(candidate);
  }
  closedir(d);
  return best;
}

}  // namespace

std::string ToHostSyntax(std::string_view dosName) {
  if (dosName.size() >= 2 && dosName[1] == ':' &&
      ((dosName[0] >= 'A' && dosName[0] <= 'Z') || (dosName[0] >= 'a' && dosName[0] <= 'z'))) {
    // "C:\A.TXT" becomes "/A.TXT", but "C:A.TXT" becomes "A.TXT", relative to the current
    // directory.
    dosName.remove_prefix(2);
  }
  std::string path(dosName);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string_view LastComponent(std::string_view hostPath) {
  auto slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string_view DirectoryPart(std::string_view hostPath) {
  auto slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : hostPath.substr(0, slash + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

std::string ResolvePath(std::string_view dosName) { return ResolveHostPath(ToHostSyntax(dosName)); }

std::string ResolveHostPath(std::string_view path) {
  std::string resolved = (!path.empty() && path[0] == '/') ? "/" : "";
  bool lookUp = true;  // false once a component has no match: nothing below it can exist
  std::size_t pos = 0;
  // With "a/" the last pass starts at pos == size and finds an empty component, which ends the
  // walk.
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(pos, end - pos);
    const bool last = end == path.size();
    pos = end + 1;
    if (component.empty()) {
      if (last) break;
      continue;  // "//" or the leading "/"
    }
    std::string name(component);
    if (lookUp && component != "." && component != "..") {
      // `resolved` is empty or ends in "/" here, so the name can be appended directly.
      if (!Exists(resolved + name)) {
        auto variant = FindCaseVariant(resolved.empty() ? "." : resolved, component);
        if (variant) {
          name = *variant;
        } else {
          // With a directory "DOCS" that has no "new", "docs/new/a.txt" gives "DOCS/new/a.txt".
          lookUp = false;
        }
      }
    }
    resolved += name;
    if (!last) resolved += '/';
  }
  // A name ending in "/" keeps it, so that it never names a file.
  if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/')) {
    resolved += '/';
  }
  return resolved;
}

}  // namespace tamrix::host
