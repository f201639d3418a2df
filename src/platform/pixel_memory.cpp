/*
 * Hands out page-rounded anonymous mappings that start on a huge-page boundary. It also keeps a
 * registry from each owner address to its buffer, so that releasing by owner frees the right
 * mapping. The registry's count and bytes are atomics, changed only under the lock;
 * ReleasePixelMemory reads the count without the lock to skip the lookup when no buffer is held.
 * Every unmapping happens after the lock is released. PixelScratch uses a mapping from 1 MiB and
 * the heap below that.
 */
#include "platform/pixel_memory.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <mutex>
#include <new>
#include <tuple>
#include <unordered_map>

namespace pixavon {

namespace {

// 2 MiB, the boundary each mapping is moved to.
constexpr uint64_t kHugePage = 2u << 20;
constexpr uint64_t kPage = 4096;

struct Buffer {
  uint8_t* memory;
  uint64_t bytes;
};

struct Registry {
  std::mutex lock;
  std::unordered_map<const void*, Buffer> held;
  std::atomic<uint64_t> count{0}, bytes{0};
};

Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* r = new Registry;  // outlives every bitmap (freed at any time, static destructors included)
    // A fork while another thread holds the lock would leave it held in the
    // child: the lock is taken around fork.
    pthread_atfork([] { TheRegistry().lock.lock(); }, [] { TheRegistry().lock.unlock(); },
                   [] { TheRegistry().lock.unlock(); });
    return r;
  }();
  return *registry;
}

uint64_t Mapped(uint64_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

uint8_t* AllocatePixelMemory(uint64_t bytes) {
  // Zero bytes are refused, and so are sizes above 2^46, which keeps the rounding and the added
  // huge page far from overflow.
  if (bytes == 0 || bytes > (uint64_t(1) << 46)) return nullptr;
  const uint64_t size = Mapped(bytes);
  // Room to start on a huge-page boundary; the slack is unmapped again.
  const uint64_t reserve = size + kHugePage;
  void* p = mmap(nullptr, size_t(reserve), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  // Example: start 0x7f0000001000 gives aligned 0x7f0000200000. The 0x1ff000 bytes before it are
  // unmapped, and the tail end - used = 0x200000 - 0x1ff000 = 0x1000 bytes is unmapped too.
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + reserve, used = aligned + size;
  if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
  // Not fatal when refused: the buffer is then made of small pages.
  madvise(reinterpret_cast<void*>(aligned), size_t(size), MADV_HUGEPAGE);
  return reinterpret_cast<uint8_t*>(aligned);
}

void FreePixelMemory(uint8_t* memory, uint64_t bytes) {
  // The caller must pass the same byte count it allocated with; Mapped rounds it the same way, so
  // the length matches the mapping.
  if (memory) munmap(memory, size_t(Mapped(bytes)));
}

bool AdoptPixelMemory(const void* owner, uint8_t* memory, uint64_t bytes) noexcept {
  Registry& r = TheRegistry();
  // A replaced buffer is kept here and unmapped after the lock is released.
  Buffer stale{nullptr, 0};
  {
    std::lock_guard<std::mutex> hold(r.lock);
    bool inserted = false;
    std::unordered_map<const void*, Buffer>::iterator at;
    try {
      std::tie(at, inserted) = r.held.try_emplace(owner, Buffer{memory, bytes});
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!inserted) {
      stale = at->second;
      at->second = Buffer{memory, bytes};
      // A recorded owner keeps its count; only its old bytes are swapped for the new ones.
      r.bytes.fetch_sub(stale.bytes, std::memory_order_relaxed);
    } else {
      r.count.fetch_add(1, std::memory_order_relaxed);
    }
    r.bytes.fetch_add(bytes, std::memory_order_relaxed);
  }
  FreePixelMemory(stale.memory, stale.bytes);
  return true;
}

void ReleasePixelMemory(const void* owner) noexcept {
  Registry& r = TheRegistry();
  // Fast path without the lock when no buffer is recorded at all.
  if (r.count.load(std::memory_order_relaxed) == 0) return;
  Buffer b{nullptr, 0};
  {
    std::lock_guard<std::mutex> hold(r.lock);
    auto at = r.held.find(owner);
    if (at == r.held.end()) return;
    b = at->second;
    r.held.erase(at);
    r.count.fetch_sub(1, std::memory_order_relaxed);
    r.bytes.fetch_sub(b.bytes, std::memory_order_relaxed);
  }
  FreePixelMemory(b.memory, b.bytes);
}

uint64_t PixelMemoryBuffers() { return TheRegistry().count.load(std::memory_order_relaxed); }
uint64_t PixelMemoryBytes() { return TheRegistry().bytes.load(std::memory_order_relaxed); }

PixelScratch::PixelScratch(uint64_t bytes) : m_bytes(bytes) {
  // From 1 MiB on, a mapping is tried first; if it fails, the heap is used instead.
  if (bytes >= (uint64_t(1) << 20)) {
    m_memory = AllocatePixelMemory(bytes);
    m_mapped = m_memory != nullptr;
  }
  // new with () zero-fills and nothrow yields null. A size above SIZE_MAX leaves data() null.
  if (!m_memory && bytes <= SIZE_MAX) m_memory = new (std::nothrow) uint8_t[size_t(bytes)]();
}

PixelScratch::~PixelScratch() {
  // m_mapped chooses the free that matches how the memory was obtained.
  if (m_mapped)
    FreePixelMemory(m_memory, m_bytes);
  else
    delete[] m_memory;
}

}  // namespace pixavon
