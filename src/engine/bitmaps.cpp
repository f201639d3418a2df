/*
 * Creates and copies FreeImage bitmaps within the policy's pixel limit and the memory available.
 * Large 24- and 32-bit bitmaps get rows from the pixel-memory allocator wrapped in a FreeImage
 * header, and fall back to FreeImage_Allocate when that fails. CopyPixels copies such bitmaps in
 * row pieces on the thread pool and hands every other bitmap to FreeImage_Clone.
 * CopyMetadataForReplacement carries the ICC profile and metadata over to a bitmap that takes
 * another's place.
 */
#include "engine/bitmaps.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/deadline.h"
#include "platform/memory.h"
#include "platform/pixel_memory.h"
#include "platform/policy.h"
#include "platform/thread_pool.h"

// Exported by FreeImage 3.18 and part of its documented interface, but left
// out of the header Debian ships: a bitmap over pixel rows FreeImage does not
// own (it never frees them; its Clone copies them into a bitmap of its own).
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderForBits(BYTE* ext_bits, unsigned ext_pitch,
                                                                  FREE_IMAGE_TYPE type, int width, int height, int bpp,
                                                                  unsigned red_mask, unsigned green_mask,
                                                                  unsigned blue_mask);

namespace pixavon {

namespace {

// Rows are padded to whole 32-bit words; width 3 at 24 bpp is 72 bits, (72 + 31) / 32 = 3 words, a
// pitch of 12 bytes.
uint64_t PitchOf(uint64_t width, unsigned bpp) { return ((width * bpp + 31) / 32) * 4; }

}  // namespace

bool MayMakeBitmap(uint64_t width, uint64_t height, unsigned bpp) {
  auto size = [&] { return std::to_string(width) + " x " + std::to_string(height); };
  const uint64_t most = CurrentPolicy()->maxOutputPixels;
  // A limit of 0 means none; each side is tested alone first, so the product is only reached when
  // both sides are within the limit.
  if (most != 0 && (width > most || height > most || width * height > most))
    return NoteFailure(ErrorCode::TooLarge,
                       "an image of " + size() + " pixels exceeds max_output_pixels (" + std::to_string(most) + ")");
  if (!MemoryCanHoldBitmap(width, height, bpp))
    return NoteFailure(ErrorCode::OutOfMemory, "not enough memory for an image of " + size() + " pixels");
  return true;
}

BitmapPtr AllocateOverOwnPixels(uint32_t type, uint32_t width, uint32_t height, uint32_t bpp, uint32_t pitch,
                                uint32_t red, uint32_t green, uint32_t blue, uint64_t rowBytes) {
  uint8_t* memory = AllocatePixelMemory(rowBytes);
  if (!memory) return nullptr;
  BitmapPtr b(FreeImage_AllocateHeaderForBits(memory, pitch, FREE_IMAGE_TYPE(type), int(width), int(height), int(bpp),
                                              red, green, blue));
  // When the header or the adoption fails, the header is released and the rows are freed
  // separately.
  if (!b || !AdoptPixelMemory(b.get(), memory, rowBytes)) {
    b.reset();  // (a header only: FreeImage never frees the rows)
    FreePixelMemory(memory, rowBytes);
    return nullptr;
  }
  return b;
}

BitmapPtr AllocateBitmap(uint64_t width, uint64_t height, unsigned bpp) {
  // FreeImage takes sizes as int, so larger sides are refused.
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return nullptr;
  // Unlike AllocatePixels, this checks the pixel limit and memory first.
  if (!MayMakeBitmap(width, height, bpp)) return nullptr;
  return AllocatePixels(width, height, bpp);
}

BitmapPtr AllocatePixels(uint64_t width, uint64_t height, unsigned bpp) {
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return nullptr;
  const uint64_t pitch = PitchOf(width, bpp);
  // Own rows are used only for 24 or 32 bits, at least kOwnPixelsFrom bytes in all, and a pitch
  // that fits the header's 32-bit field.
  if ((bpp == 24 || bpp == 32) && pitch * height >= kOwnPixelsFrom && pitch <= UINT32_MAX) {
    // The masks as FreeImage_Allocate passes them.
    BitmapPtr own = AllocateOverOwnPixels(FIT_BITMAP, uint32_t(width), uint32_t(height), bpp, uint32_t(pitch), 0, 0, 0,
                                          pitch * height);
    if (own) return own;
  }
  return BitmapPtr(FreeImage_Allocate(int(width), int(height), int(bpp)));
}

BitmapPtr CopyPixels(FIBITMAP* b) {
  if (!b) return nullptr;
  const unsigned bpp = FreeImage_GetBPP(b), h = FreeImage_GetHeight(b);
  const uint64_t pitch = FreeImage_GetPitch(b);
  // Other types and depths, small images and header-only bitmaps are copied by FreeImage_Clone.
  if (FreeImage_GetImageType(b) != FIT_BITMAP || (bpp != 24 && bpp != 32) || pitch * h < kOwnPixelsFrom ||
      !FreeImage_HasPixels(b))
    return BitmapPtr(FreeImage_Clone(b));
  BitmapPtr copy = AllocatePixels(FreeImage_GetWidth(b), h, bpp);
  if (!copy) return nullptr;
  const BYTE* from = FreeImage_GetBits(b);
  BYTE* to = FreeImage_GetBits(copy.get());
  // Pieces of whole rows; a piece of 64 rows is some hundreds of kilobytes.
  ParallelFor(h, 64, [&](size_t begin, size_t end) {
    std::memcpy(to + begin * pitch, from + begin * pitch, (end - begin) * pitch);
  });
  return copy;
}

namespace {

bool HasAnyMetadata(FIBITMAP* b) {
  for (int model = FIMD_COMMENTS; model <= FIMD_CUSTOM; ++model)
    if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), b) > 0) return true;
  return false;
}

// The colour space field of an ICC header ("RGB ", "CMYK", "GRAY", ...).
bool ProfileIsCMYK(const FIICCPROFILE* p) {
  // The colour space sits at bytes 16 to 19; size >= 20 ensures they can be read.
  return p->size >= 20 && std::memcmp(static_cast<const uint8_t*>(p->data) + 16, "CMYK", 4) == 0;
}

}  // namespace

void CopyMetadataForReplacement(FIBITMAP* from, FIBITMAP* to) {
  if (!from || !to || from == to) return;
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
  // A CMYK profile is copied only onto a CMYK bitmap; other profiles go onto any bitmap.
  if (profile && profile->data && profile->size > 0 &&
      (!ProfileIsCMYK(profile) || FreeImage_GetColorType(to) == FIC_CMYK)) {
    const FIICCPROFILE* present = FreeImage_GetICCProfile(to);
    const bool same = present && present->size == profile->size && present->data &&
                      std::memcmp(present->data, profile->data, size_t(profile->size)) == 0;
    // An identical profile is left in place rather than rebuilt.
    if (!same) {
      FreeImage_DestroyICCProfile(to);
      FreeImage_CreateICCProfile(to, profile->data, long(profile->size));
    }
  }
  // Metadata is cloned only onto a bitmap that has none, so metadata already present is kept.
  if (!HasAnyMetadata(to)) FreeImage_CloneMetadata(to, from);
}

}  // namespace pixavon
