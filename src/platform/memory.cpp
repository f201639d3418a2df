#include "platform/memory.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace pixavon {

namespace {

constexpr uint64_t kAlwaysAllowed = 256ull << 20;  // 256 MiB
constexpr uint64_t kReserve = 128ull << 20;        // left to the rest of the process and the system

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
  return std::numeric_limits<uint64_t>::max();
}

// What the process's control group still allows (cgroup v2, then v1); the
// maximum when there is no limit.
uint64_t GroupAvailable() {
  auto read = [](const char* path, uint64_t& value) {
    std::ifstream f(path);
    std::string text;
    if (!(f >> text) || text == "max") return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return end && *end == '\0';
  };
  uint64_t limit = 0, used = 0;
  if (read("/sys/fs/cgroup/memory.max", limit) && read("/sys/fs/cgroup/memory.current", used))
    return limit > used ? limit - used : 0;
  if (read("/sys/fs/cgroup/memory/memory.limit_in_bytes", limit) &&
      read("/sys/fs/cgroup/memory/memory.usage_in_bytes", used) && limit < (1ull << 60))
    return limit > used ? limit - used : 0;
  return std::numeric_limits<uint64_t>::max();
}

}  // namespace

bool MemoryCanHold(uint64_t bytes) {
  if (bytes < kAlwaysAllowed) return true;
  uint64_t available = SystemAvailable();
  const uint64_t group = GroupAvailable();
  if (group < available) available = group;
  return available > kReserve && bytes <= available - kReserve;
}

bool MemoryCanHoldBitmap(uint64_t width, uint64_t height, unsigned bpp) {
  if (width > (1ull << 32) || height > (1ull << 32)) return false;
  const uint64_t pitch = ((width * bpp + 31) / 32) * 4;
  return MemoryCanHold(pitch * height);
}

}  // namespace pixavon
