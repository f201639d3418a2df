// Pixel buffers of our own under FreeImage bitmaps.
//
// A bitmap rebuilt from the isolated decoder's reply wraps pixel memory taken
// here instead of FreeImage's: an anonymous mapping backed by huge pages
// where the kernel can, so that filling 36 MB costs some twenty page faults
// instead of nine thousand (FreeImage's own allocation zeroes every page
// first). FreeImage never frees memory it was handed, so each such buffer is
// recorded against its bitmap, and BitmapDeleter (engine/engine.h), through
// which every bitmap is freed, releases it with the bitmap.
//
// This layer knows nothing of images: the owner is any address that stays
// unique while it lives (the FIBITMAP).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixavon {

// A zero-filled, writable, private buffer of `bytes` (page-aligned); null
// when it cannot be had. Free it with ReleasePixelMemory after AdoptPixelMemory,
// or with FreePixelMemory when no owner took it.
uint8_t* AllocatePixelMemory(uint64_t bytes);
void FreePixelMemory(uint8_t* memory, uint64_t bytes);

// Records that `owner` holds `memory` (from AllocatePixelMemory). An owner
// recorded before (a bitmap freed without BitmapDeleter whose address came
// back) has its old buffer released first. False (nothing recorded) when
// the record cannot be made.
bool AdoptPixelMemory(const void* owner, uint8_t* memory, uint64_t bytes) noexcept;

// Releases the buffer `owner` holds, if any (every bitmap's deleter asks).
void ReleasePixelMemory(const void* owner) noexcept;

// Scratch memory of one operation, freed with it: zero-filled, from
// AllocatePixelMemory from 1 MiB on (huge pages where the kernel can, so a
// first touch costs a few page faults instead of one every 4 KB), from the
// heap below. data() is null when the memory cannot be had.
class PixelScratch {
 public:
  explicit PixelScratch(uint64_t bytes);
  ~PixelScratch();
  PixelScratch(const PixelScratch&) = delete;
  PixelScratch& operator=(const PixelScratch&) = delete;
  uint8_t* data() const { return m_memory; }

 private:
  uint8_t* m_memory = nullptr;
  uint64_t m_bytes = 0;
  bool m_mapped = false;
};

// How many buffers are held, and their bytes (for the tests).
uint64_t PixelMemoryBuffers();
uint64_t PixelMemoryBytes();

}  // namespace pixavon
