// Insert: a second image composited onto the working image. The second image
// is cut to a crop rectangle, resized (Exact, Fit or Zoom) and blended at a
// position with an opacity by CImageCompositor (core/fill_blend.h); it is
// never kept. The position may be negative (the part outside is dropped); one
// at or beyond the right or bottom edge draws nothing and still succeeds.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

struct InsertArgs {
  int32_t nLeft = 0, nTop = 0;
  int32_t nOpacity = 100;  // 0 draws nothing; above 100 (or negative) acts as 100
  uint32_t nCropLeft = 0, nCropTop = 0, nCropWidth = 0, nCropHeight = 0;  // 0 sizes run to the edge
  uint32_t nWidth = 0, nHeight = 0;                                       // both 0: no resizing
  int32_t nResize = 0;                                                    // Exact 0, Fit 1, Zoom 2
  int32_t nResample = 0;                                                  // interpolation value
};

namespace ops {

// The blend itself over a borrowed source: releases the drawing surface, then
// false without a working image, else the compositor's result.
bool InsertBitmap(CImagingEngine& e, FIBITMAP* source, const InsertArgs& a);

// Inserts the working image of another engine (the captcha composes its
// pieces this way). False when either engine has no image.
bool InsertFromEngine(CImagingEngine& e, const CImagingEngine& other, const InsertArgs& a);

// The members: false before anything is loaded when the engine holds no
// loaded image (an image with a format), and false when the second image
// cannot be obtained.
bool InsertFromFile(CImagingEngine& e, std::u16string_view strFile, const InsertArgs& a);
bool InsertFromStream(CImagingEngine& e, const uint8_t* data, size_t size, const InsertArgs& a);
bool InsertFromBase64(CImagingEngine& e, std::u16string_view strBase64, const InsertArgs& a);
bool InsertFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size, const InsertArgs& a);
bool InsertFromURL(CImagingEngine& e, std::u16string_view strURL, const InsertArgs& a);

}  // namespace ops
}  // namespace pixavon
