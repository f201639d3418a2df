/*
 * Copies pixels between the engine's working bitmap and a caller's array of top-down R G B or R G
 * B A bytes. In both directions the row order is flipped, and FreeImage's channel offsets map the
 * bytes. Every refusal goes through Refuse, which records the reason in the engine and returns the
 * kind to report. ReplaceWithPixels checks all its arguments before it allocates, and it changes
 * engine state only once the new bitmap is filled.
 */
#include "io/pixel_arrays.h"

#include <string>
#include <utility>

#include "engine/bitmaps.h"
#include "io/load.h"

namespace pixavon::ops {

namespace {
// Records the failure with Fail and hands back the given kind, so each check fits on one line.
PixelCopy Refuse(CImagingEngine& e, PixelCopy kind, ErrorCode code, std::string cause) {
  Fail(e, code, std::move(cause));
  return kind;
}
}  // namespace

PixelCopy CopyPixelsTo(CImagingEngine& e, uint8_t* buffer, size_t stride, uint32_t channels) {
  FIBITMAP* image = e.m_pImage.get();
  if (!image) return Refuse(e, PixelCopy::NoImage, ErrorCode::NoImage, "no image is loaded");
  if (channels != 3 && channels != 4)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::BadArgument, "channels must be 3 or 4");
  const uint32_t width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
  const unsigned bpp = FreeImage_GetBPP(image);
  // Other depths are reported as an internal error rather than as the caller's mistake.
  if (bpp != 24 && bpp != 32)
    return Refuse(e, PixelCopy::Unexpected, ErrorCode::Internal, "the working image is not 24 or 32 bits");
  // The product is taken in 64 bits so it cannot wrap. Example: width 100 with 4 channels needs a
  // stride of at least 400.
  if (stride < uint64_t(width) * channels)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::BadArgument, "the stride is shorter than a row");
  const unsigned step = bpp / 8;
  for (uint32_t y = 0; y < height; ++y) {
    // FreeImage keeps the bottom row first.
    const BYTE* src = FreeImage_GetScanLine(image, int(height - 1 - y));
    uint8_t* dst = buffer + uint64_t(y) * stride;
    for (uint32_t x = 0; x < width; ++x, src += step, dst += channels) {
      dst[0] = src[FI_RGBA_RED];
      dst[1] = src[FI_RGBA_GREEN];
      dst[2] = src[FI_RGBA_BLUE];
      // A 24-bit image has no alpha byte, so with 4 channels every pixel gets 255.
      if (channels == 4) dst[3] = step == 4 ? src[FI_RGBA_ALPHA] : 255;
    }
  }
  return PixelCopy::Done;
}

PixelCopy ReplaceWithPixels(CImagingEngine& e, uint32_t width, uint32_t height, uint32_t channels,
                            const uint8_t* buffer, size_t stride) {
  if (channels != 3 && channels != 4)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::BadArgument, "channels must be 3 or 4");
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::BadArgument, size + " has no pixels");
  // Each side is bounded by kMaxImageSide before anything is allocated.
  if (width > kMaxImageSide || height > kMaxImageSide)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::TooLarge, size + " exceeds 65536 pixels a side");
  if (stride < uint64_t(width) * channels)
    return Refuse(e, PixelCopy::BadArgument, ErrorCode::BadArgument, "the stride is shorter than a row");
  EnsureFreeImage();
  // The depth follows the channel count, so each source byte maps to one bitmap byte.
  const unsigned bpp = channels == 4 ? 32 : 24;
  BitmapPtr image = AllocateBitmap(width, height, bpp);
  if (!image) return Refuse(e, PixelCopy::NoMemory, ErrorCode::OutOfMemory, "the machine cannot hold the image");
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = buffer + uint64_t(y) * stride;
    // Buffer row y fills scan line height - 1 - y, because FreeImage keeps the bottom row first.
    BYTE* dst = FreeImage_GetScanLine(image.get(), int(height - 1 - y));
    for (uint32_t x = 0; x < width; ++x, src += channels, dst += channels) {
      dst[FI_RGBA_RED] = src[0];
      dst[FI_RGBA_GREEN] = src[1];
      dst[FI_RGBA_BLUE] = src[2];
      if (channels == 4) dst[FI_RGBA_ALPHA] = src[3];
    }
  }
  // As Create leaves a new image: no file behind it, the default format.
  e.ResetState();
  e.ReplaceImage(std::move(image));
  e.m_nFormatOriginal = 0;
  e.m_nFormat = e.m_nFormatDefault;
  e.m_nBitsPerPixel = bpp;
  // Transparency is set for every 4-channel input, even when all alpha values are 255.
  e.m_bTransparent = channels == 4;
  return PixelCopy::Done;
}

}  // namespace pixavon::ops
