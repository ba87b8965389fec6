// The control-group texts of Linux as the forms they take on hosts and in
// containers: which group, where it is mounted, its limit.
#include "platform/cgroup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace {

using Dirs = std::vector<std::string>;

// A host with both versions, as systemd sets it up in its hybrid mode.
constexpr std::string_view HybridGroups =
    "12:pids:/user.slice/user-1000.slice\n"
    "4:cpu,cpuacct:/user.slice\n"
    "3:memory:/user.slice/user-1000.slice/session-2.scope\n"
    "1:name=systemd:/user.slice/user-1000.slice/session-2.scope\n"
    "0::/user.slice/user-1000.slice/session-2.scope\n";

constexpr std::string_view HybridMounts =
    "24 30 0:22 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
    "35 24 0:30 / /sys/fs/cgroup ro,nosuid shared:9 - tmpfs tmpfs ro,mode=755\n"
    "36 35 0:31 / /sys/fs/cgroup/unified rw,nosuid shared:10 - cgroup2 cgroup2 rw\n"
    "40 35 0:35 / /sys/fs/cgroup/cpu,cpuacct rw shared:15 - cgroup cgroup rw,cpu,cpuacct\n"
    "41 35 0:36 / /sys/fs/cgroup/memory rw,nosuid shared:16 - cgroup cgroup rw,memory\n";

TEST(CgroupText, GroupPathOfEachHierarchy) {
  struct Case {
    std::string_view text;
    std::string_view controller;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {HybridGroups, "", "/user.slice/user-1000.slice/session-2.scope"},
      {HybridGroups, "memory", "/user.slice/user-1000.slice/session-2.scope"},
      {HybridGroups, "cpuacct", "/user.slice"},
      {HybridGroups, "mem", std::nullopt},
      {"0::/\n", "", "/"},
      {"0::/\n", "memory", std::nullopt},
      {"0::/../../init.scope", "", "/../../init.scope"},  // outside a group namespace
      {"0::/with:colon\n", "", "/with:colon"},
      {"4:memory:/docker/abc\n", "", std::nullopt},
      {"", "", std::nullopt},
      {"garbage\n::\n", "memory", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CgroupPath(c.text, c.controller), c.path) << c.text << " / " << c.controller;
  }
}

TEST(CgroupText, MountOfEachHierarchy) {
  const auto unified = CgroupMountOf(HybridMounts, "");
  ASSERT_TRUE(unified);
  EXPECT_EQ(unified->mountPoint, "/sys/fs/cgroup/unified");
  EXPECT_EQ(unified->root, "/");
  const auto memory = CgroupMountOf(HybridMounts, "memory");
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->mountPoint, "/sys/fs/cgroup/memory");
  EXPECT_EQ(CgroupMountOf(HybridMounts, "cpu")->mountPoint, "/sys/fs/cgroup/cpu,cpuacct");
  EXPECT_FALSE(CgroupMountOf(HybridMounts, "pids"));
  EXPECT_FALSE(CgroupMountOf("41 35 0:36 / /x rw - cgroup\n", "memory"));  // cut short

  // A container that sees a part of the host's hierarchy, with no optional
  // fields, and a mount point with a blank in it.
  const auto bound = CgroupMountOf(
      "1 0 0:5 / / rw - overlay overlay rw\n"
      "9 1 0:27 /kubepods/pod1 /sys/fs/my\\040groups ro - cgroup2 cgroup rw,nsdelegate\n",
      "");
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->root, "/kubepods/pod1");
  EXPECT_EQ(bound->mountPoint, "/sys/fs/my groups");
}

TEST(CgroupText, DirectoriesFromTheGroupUpToTheMount) {
  struct Case {
    CgroupMount mount;
    std::string_view path;
    Dirs directories;
  };
  const Case cases[] = {
      {{"/", "/sys/fs/cgroup"},
       "/user.slice/user-1000.slice",
       {"/sys/fs/cgroup/user.slice/user-1000.slice", "/sys/fs/cgroup/user.slice",
        "/sys/fs/cgroup"}},
      {{"/", "/sys/fs/cgroup"}, "/", {"/sys/fs/cgroup"}},
      {{"/kubepods/pod1", "/c"}, "/kubepods/pod1/box", {"/c/box", "/c"}},
      {{"/kubepods/pod1", "/c"}, "/kubepods/pod1", {"/c"}},
      // Outside what the mount shows: only the mount's own group.
      {{"/kubepods/pod1", "/c"}, "/kubepods/pod12/box", {"/c"}},
      {{"/", "/c"}, "/../../init.scope", {"/c"}},
      {{"/", "/c"}, "/a/", {"/c/a", "/c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CgroupDirectories(c.mount, c.path), c.directories) << c.path;
  }
}

TEST(CgroupText, LimitFiles) {
  struct Case {
    std::string_view text;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"8589934592\n", 8589934592},
      {"max\n", 0},
      {"9223372036854771712\n", 9223372036854771712u},  // version 1 without a limit
      {"", 0},
      {"12 34\n", 0},
      {"-1\n", 0},
      {"99999999999999999999\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCgroupLimit(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace tamrix
