#include "io/serialized.h"

#include <cstring>
#include <new>

#include "engine/properties.h"
#include "io/load.h"

namespace pixavon {

namespace {

constexpr size_t kHeaderSize = 22;  // magic, reserved, L, W, H, depth, reserved
constexpr size_t kOverhead = 23;    // header and trailer
constexpr uint32_t kMaxSerializedSide = 65535;

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool WriteSerializedBitmap(FIBITMAP* bitmap, std::vector<uint8_t>& out) {
  out.clear();
  if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
  // The stream holds 24-bit or 32-bit pixels. A bitmap of another depth is
  // written from a copy: 32 bits when it carries transparency, else 24.
  BitmapPtr copy;
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  if (bpp != 24 && bpp != 32) {
    copy.reset(FreeImage_IsTransparent(bitmap) ? FreeImage_ConvertTo32Bits(bitmap) : FreeImage_ConvertTo24Bits(bitmap));
    if (!copy) return false;
    bitmap = copy.get();
  }
  const uint32_t depth = FreeImage_GetBPP(bitmap);
  const uint32_t w = FreeImage_GetWidth(bitmap), h = FreeImage_GetHeight(bitmap);
  const uint64_t c = depth == 32 ? 4 : 3;
  const uint64_t row = uint64_t(w) * c;
  const uint64_t length = kOverhead + row * h;
  // The length field is 32 bits: a larger image cannot be described.
  if (w == 0 || h == 0 || length > 0xFFFFFFFFull) return false;
  try {
    out.resize(size_t(length));
  } catch (...) {
    out.clear();
    return false;
  }
  uint8_t* p = out.data();
  std::memcpy(p, "SBMP", 4);
  p[4] = 0;
  PutLE32(p + 5, uint32_t(length));
  PutLE32(p + 9, w);
  PutLE32(p + 13, h);
  PutLE32(p + 17, depth);
  p[21] = 0;
  uint8_t* pixels = p + kHeaderSize;
  for (uint32_t y = 0; y < h; ++y) {
    std::memcpy(pixels, FreeImage_GetScanLine(bitmap, int(y)), size_t(row));
    pixels += row;
  }
  out[size_t(length) - 1] = 0;
  return true;
}

BitmapPtr ReadSerializedBitmap(const uint8_t* data, size_t size) {
  if (!data || size < kOverhead + 1) return nullptr;
  if (std::memcmp(data, "SBMP", 4) != 0 || data[4] != 0) return nullptr;
  const uint32_t length = GetLE32(data + 5);
  // The stream must be complete: the length field may not promise more bytes
  // than were supplied.
  if (length <= kOverhead || length > size) return nullptr;
  if (data[21] != 0 || data[length - 1] != 0) return nullptr;
  const uint32_t w = GetLE32(data + 9), h = GetLE32(data + 13), depth = GetLE32(data + 17);
  if (w < 1 || w > kMaxSerializedSide || h < 1 || h > kMaxSerializedSide) return nullptr;
  if (depth != 24 && depth != 32) return nullptr;
  const uint64_t row = uint64_t(w) * (depth == 32 ? 4 : 3);
  if (uint64_t(length) != kOverhead + row * h) return nullptr;

  EnsureFreeImage();
  BitmapPtr bitmap(FreeImage_Allocate(int(w), int(h), int(depth)));
  if (!bitmap) return nullptr;
  const uint8_t* pixels = data + kHeaderSize;
  for (uint32_t y = 0; y < h; ++y) {
    std::memcpy(FreeImage_GetScanLine(bitmap.get(), int(y)), pixels, size_t(row));
    pixels += row;
  }
  return bitmap;
}

namespace ops {

bool Serialize(CImagingEngine& e, Region r, std::vector<uint8_t>& out) {
  out.clear();
  if (!HasImage(e)) return false;
  WorkingRegion region = ExtractRegion(e.m_pImage.get(), r);
  if (!region.Image()) return false;
  return WriteSerializedBitmap(region.Image(), out);
}

bool Deserialize(CImagingEngine& e, const uint8_t* data, size_t size) {
  BitmapPtr bitmap = ReadSerializedBitmap(data, size);
  if (!bitmap) return false;
  if (!e.m_pImage) {
    // A new image of the stream's size gives the formats, the depth to write,
    // the background and the transparency fields.
    if (!Create(e, FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()),
                FreeImage_GetBPP(bitmap.get()) == 32, -1, -1, 0))
      return false;
  }
  e.ReplaceImage(std::move(bitmap));
  return true;
}

bool LoadFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size) {
  e.ResetState();
  return Deserialize(e, data, size);
}

}  // namespace ops
}  // namespace pixavon
