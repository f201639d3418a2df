#include "platform/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/policy.h"

namespace pixavon {

namespace {

constexpr uint64_t kAlwaysAllowed = 256ull << 20;  // 256 MiB
constexpr uint64_t kReserve = 128ull << 20;        // left to the rest of the process and the system
constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// MemAvailable of /proc/meminfo in bytes; the maximum when unknown.
uint64_t SystemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  return kUnlimited;
}

bool ReadNumber(const std::string& path, uint64_t& value) {
  std::ifstream f(path);
  std::string text;
  if (!(f >> text) || text == "max") return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// What one control-group folder still allows; the maximum when it sets no
// limit or cannot be read.
uint64_t FolderAvailable(const std::string& folder, const char* limitFile, const char* usageFile) {
  uint64_t limit = 0, used = 0;
  if (!ReadNumber(folder + "/" + limitFile, limit) || limit >= (1ull << 60)) return kUnlimited;
  if (!ReadNumber(folder + "/" + usageFile, used)) used = 0;
  return limit > used ? limit - used : 0;
}

// The least any level of a control-group hierarchy allows, from the
// process's own group up to the mount point (a parent's limit binds too).
uint64_t HierarchyAvailable(const std::string& mount, std::string path, const char* limitFile, const char* usageFile) {
  uint64_t least = kUnlimited;
  while (true) {
    least = std::min(least, FolderAvailable(mount + path, limitFile, usageFile));
    if (path.empty() || path == "/") break;
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return least;
}

// What the process's own control group still allows (cgroup v2, then v1,
// from /proc/self/cgroup); the maximum when there is no limit. Inside a
// container the group is often mounted as the root: that is read as well.
uint64_t GroupAvailable() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line, v2Path, v1Path;
  while (std::getline(groups, line)) {
    size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (line.compare(0, a, "0") == 0 && controllers.empty()) v2Path = path;
    if ((',' + controllers + ',').find(",memory,") != std::string::npos) v1Path = path;
  }
  uint64_t least = kUnlimited;
  if (!v2Path.empty()) {
    least = std::min(least, HierarchyAvailable("/sys/fs/cgroup", v2Path, "memory.max", "memory.current"));
    least = std::min(least, HierarchyAvailable("/sys/fs/cgroup/unified", v2Path, "memory.max", "memory.current"));
  }
  if (!v1Path.empty())
    least = std::min(
        least, HierarchyAvailable("/sys/fs/cgroup/memory", v1Path, "memory.limit_in_bytes", "memory.usage_in_bytes"));
  // The mount's root, which a container shows as its own group.
  least = std::min(least, FolderAvailable("/sys/fs/cgroup", "memory.max", "memory.current"));
  least = std::min(least, FolderAvailable("/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes"));
  return least;
}

// What RLIMIT_AS leaves of the address space (the process's current size
// from /proc/self/statm); the maximum without a limit.
uint64_t AddressSpaceAvailable() {
  struct rlimit r;
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return kUnlimited;
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  const uint64_t used = pages * 4096;
  return uint64_t(r.rlim_cur) > used ? uint64_t(r.rlim_cur) - used : 0;
}

}  // namespace

bool MemoryCanHold(uint64_t bytes) {
  // The address-space limit binds every block; the machine's and the group's
  // memory only the large ones.
  const uint64_t space = AddressSpaceAvailable();
  if (space != kUnlimited && bytes > space) return false;
  if (bytes < kAlwaysAllowed) return true;
  uint64_t available = std::min({SystemAvailable(), GroupAvailable(), space});
  return available > kReserve && bytes <= available - kReserve;
}

bool MemoryCanHoldBitmap(uint64_t width, uint64_t height, unsigned bpp) {
  if (width > (1ull << 32) || height > (1ull << 32)) return false;
  const uint64_t most = CurrentPolicy()->maxOutputPixels;
  if (most != 0 && width * height > most) return false;
  const uint64_t pitch = ((width * bpp + 31) / 32) * 4;
  return MemoryCanHold(pitch * height);
}

}  // namespace pixavon
