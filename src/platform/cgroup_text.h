// The texts through which Linux tells the control group of a process and
// its memory limit: /proc/self/cgroup, /proc/self/mountinfo and the limit
// files of the groups. Read by host_memory.cpp; kept apart from the reading
// so that every form they take can be tried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrix {

// A mounted hierarchy of groups: the group it shows at its mount point.
struct CgroupMount {
  std::string root;        // such as "/" or "/user.slice"
  std::string mountPoint;  // such as "/sys/fs/cgroup"
};

// The path of the process's group in /proc/self/cgroup: in the unified
// hierarchy ("0::PATH") when `controller` is empty, else in the hierarchy
// of the first version that has that controller. Nothing when none is
// named.
std::optional<std::string> CgroupPath(std::string_view procCgroup, std::string_view controller);

// The mount of that hierarchy in /proc/self/mountinfo: a "cgroup2" file
// system when `controller` is empty, else a "cgroup" one whose options
// name the controller.
std::optional<CgroupMount> CgroupMountOf(std::string_view mountInfo, std::string_view controller);

// The directories of the group at `path` and of every group above it that
// the mount shows, the group's own first. Only the mount point when the
// group lies outside what the mount shows.
std::vector<std::string> CgroupDirectories(const CgroupMount& mount, std::string_view path);

// A memory limit file in bytes: its number, or 0 for "max" (no limit) and
// for anything that is not a number.
std::uint64_t ParseCgroupLimit(std::string_view text);

}  // namespace tamrix
