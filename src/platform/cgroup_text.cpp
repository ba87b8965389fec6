/*
 * Works out from the text of Linux's process files which directories hold the limits of a
 * process's control group. CgroupPath finds the group's path and CgroupMountOf the mount of the
 * same hierarchy, so both need the same controller. CgroupDirectories joins the two results, and
 * ParseCgroupLimit reads the content of one limit file. Nothing here opens a file, and the results
 * are copies that do not depend on the input texts.
 */
#include "platform/cgroup_text.h"

#include "platform/decimal_text.h"

namespace tamrix {
namespace {

// The lines of a text, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A line end at the end of the text adds no empty line after it. The views point into the
  // caller's text.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Keeps empty parts, and an empty text gives one empty part, so field positions stay fixed.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

bool Names(std::string_view list, std::string_view name) {
  for (std::string_view item : Split(list, ',')) {
    if (item == name) return true;
  }
  return false;
}

// mountinfo writes a blank, a tab, a line end and a backslash in a path
// as "\" and three octal digits.
std::string Unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash. \040 gives 4 * 8 = 32, a blank; with any other
    // digits the backslash is copied as it stands.
    if (field[i] == '\\' && field.size() - i > 3) {
      int value = 0;
      bool octal = true;
      for (std::size_t k = 1; k <= 3; ++k) {
        const char c = field[i + k];
        octal = octal && c >= '0' && c <= '7';
        value = value * 8 + (c - '0');
      }
      if (octal) {
        text.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    text.push_back(field[i]);
  }
  return text;
}

}  // namespace

std::optional<std::string> CgroupPath(std::string_view procCgroup, std::string_view controller) {
  for (std::string_view line : Lines(procCgroup)) {
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const bool unified = id == "0" && controllers.empty();
    if (controller.empty() ? unified : !unified && Names(controllers, controller)) {
      // Only the first two colons separate fields, so a path may itself contain colons.
      return std::string(line.substr(second + 1));
    }
  }
  return std::nullopt;
}

std::optional<CgroupMount> CgroupMountOf(std::string_view mountInfo, std::string_view controller) {
  for (std::string_view line : Lines(mountInfo)) {
    const std::vector<std::string_view> fields = Split(line, ' ');
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // The number of optional fields varies, so type and super-options are counted from the dash.
    // This also passes over a line without a dash.
    if (dash + 3 >= fields.size()) continue;
    const std::string_view type = fields[dash + 1];
    const bool fits = controller.empty() ? type == "cgroup2"
                                         : type == "cgroup" && Names(fields[dash + 3], controller);
    // Unescaping comes after the split, or a blank within a path would cut its field in two.
    if (fits) return CgroupMount{Unescaped(fields[3]), Unescaped(fields[4])};
  }
  return std::nullopt;
}

std::vector<std::string> CgroupDirectories(const CgroupMount& mount, std::string_view path) {
  std::string_view root = mount.root;
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  std::string_view below;  // the part of the path under the mount's root
  // The root must end at a part boundary: /user matches /user/a but not /user2. A root of "/" has
  // become empty by now and fits every path that begins with a slash.
  if (path.substr(0, root.size()) == root &&
      (path.size() == root.size() || path[root.size()] == '/')) {
    below = path.substr(root.size());
  }
  // A group outside what the mount shows ("/../x" in a group namespace)
  // has no directory here: then only the mount's own group counts.
  for (std::string_view part : Split(below, '/')) {
    if (part == "..") below = {};
  }
  while (!below.empty() && below.back() == '/') below.remove_suffix(1);
  std::vector<std::string> directories;
  // With the mount point /sys/fs/cgroup and /a/b below it, this gives /sys/fs/cgroup/a/b,
  // /sys/fs/cgroup/a and /sys/fs/cgroup. What is below begins with a slash, so each cut shortens
  // it and the loop ends.
  for (;;) {
    directories.push_back(mount.mountPoint + std::string(below));
    if (below.empty()) return directories;
    below = below.substr(0, below.rfind('/'));
  }
}

std::uint64_t ParseCgroupLimit(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return ParseDecimalBytes(text).value_or(0);
}

}  // namespace tamrix
