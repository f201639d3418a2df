// Neighbourhood filters over a 24- or 32-bit bitmap: the average (box) blur,
// the 5x5 convolution with the fixed kernels and the custom kernels (as
// arguments or as 54-byte kernel files, read by io/kernel_file.h), the unsharp mask and the emboss, and
// the engine operations of their members. The Gaussian blur is in
// gaussian_blur.h.
//
// Where this family differs from the common conventions:
// - The kernels read past the image edges from a padded copy whose border is
//   the image stretched by the box filter (ResizeCanvas with stretchEdges);
//   the centre of that copy is the image itself, byte for byte.
// - Positions (x, y) count from the top-left; kernel row 0 weights the row two
//   below the pixel, row 4 the row two above; column 0 the column two to the
//   left.
// - Only blue, green and red change, except in the average blur of a 32-bit
//   bitmap, which also averages the alpha.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "core/region.h"
#include "engine/engine.h"
#include "io/kernel_file.h"

namespace pixavon {

// A 32-bit copy of the bitmap, larger by `pad` pixels on every side, whose
// border pixels repeat the nearest edge pixel (the corners the corner pixel).
// 24-bit pixels get alpha 255. Null when the copy cannot be made.
BitmapPtr PadBitmapReplicated(FIBITMAP* image, uint32_t pad);

// Average blur: an alpha-weighted mean over a g x g window, g = 2 * (c div 2)
// with c = 2 for amounts below 2, else min(amount, width div 5). The window of
// the pixel at column x covers columns x - c div 2 .. x + c div 2 - 1 (and the
// scan lines likewise, counting from the bottom row). A cap that leaves c
// below 2 (regions narrower than 10 pixels) keeps the smallest window, c = 2.
class CAverageBlur {
 public:
  CAverageBlur(FIBITMAP* image, uint32_t amount) : m_image(image), m_amount(amount) {}
  bool Apply();

 private:
  FIBITMAP* m_image;
  uint32_t m_amount;
};

// 5x5 convolution: each colour channel becomes S div scale + offset, clamped,
// S the kernel sum. Scale 0 counts as 1 and any other value outside 1..9999
// as 9999; kernel values are clamped to -999..999.
class CConvolutionFilter {
 public:
  CConvolutionFilter(FIBITMAP* image, const Kernel5& kernel, int32_t scale, int32_t offset);
  bool Apply();
  // Apply with the scan lines cut into `pieces` ranges worked on independently
  // (on the pool), each reading what lies beyond it from copies made first.
  // Any count gives the same bytes; Apply chooses it from the thread count.
  bool ApplyInPieces(size_t pieces);
  // One pixel at a time over the rescaled padding: the reference Apply is
  // compared with.
  bool ApplyPlain();

 private:
  FIBITMAP* m_image;
  Kernel5 m_kernel;
  int32_t m_scale, m_offset;
};

// Unsharp mask: each colour channel becomes ((k + 10000) * v - k * blurred)
// div 10000, clamped, with k = amount * 500 and the blur a Gaussian of the
// radius. radius at most 250, amount at most 500.
class CUnsharpMask {
 public:
  CUnsharpMask(FIBITMAP* image, uint32_t radius, uint32_t amount)
      : m_image(image), m_radius(radius > 250 ? 250 : radius), m_amount(amount > 500 ? 500 : amount) {}
  bool Apply();

 private:
  FIBITMAP* m_image;
  uint32_t m_radius, m_amount;
};

// Emboss: grey = trunc(sum of a 3x3 directional kernel over the luminance) +
// 128, clamped; the angle in degrees (at most 360) turns the kernel.
class CEmbossFilter {
 public:
  CEmbossFilter(FIBITMAP* image, uint32_t angle);
  bool Apply();
  // The reference Apply is compared with.
  bool ApplyPlain();
  const double (&Kernel() const)[3][3] { return m_kernel; }

 private:
  FIBITMAP* m_image;
  double m_kernel[3][3];
};

// The fixed kernels: the middle 3x3 of a 5x5 kernel, with scale and offset.
enum class FixedKernel { Smooth, Sharpen, SharpenMore, SharpenEdges, MeanRemoval, EdgeDetect };
void GetFixedKernel(FixedKernel which, Kernel5& kernel, int32_t& scale);

namespace ops {

bool FilterBlurGaussian(CImagingEngine& e, uint32_t nHorizontal, uint32_t nVertical, Region region);
bool FilterBlurAverage(CImagingEngine& e, uint32_t nAmount, Region region);
bool FilterBlurSmooth(CImagingEngine& e, Region region);
bool FilterSharpen(CImagingEngine& e, Region region);
bool FilterSharpenMore(CImagingEngine& e, Region region);
bool FilterSharpenEdges(CImagingEngine& e, Region region);
bool FilterMeanRemoval(CImagingEngine& e, Region region);
// nColorType: White 0 (offset 255), Gray 1 (127), Black 2 (0).
bool FilterEdgeDetect(CImagingEngine& e, int32_t nColorType, Region region);
bool FilterEmboss(CImagingEngine& e, uint32_t nAngle, Region region);
bool FilterUnsharpMask(CImagingEngine& e, uint32_t nAmount, uint32_t nRadius, Region region);
bool FilterCustom(CImagingEngine& e, const Kernel5& kernel, int32_t nScale, int32_t nOffset, Region region);
// False when the file cannot be opened or holds fewer than 54 bytes.
bool FilterCustomFromFile(CImagingEngine& e, std::u16string_view strFile, Region region);
// False unless the downloaded body is exactly 54 bytes long.
bool FilterCustomFromURL(CImagingEngine& e, std::u16string_view strURL, Region region);

}  // namespace ops
}  // namespace pixavon
