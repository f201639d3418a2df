// Displacement filters: lens, cylinder, stripe, whirl and pinch, fractal
// trace, ripple and wave share one inverse-mapping engine that asks a
// subclass, for every destination pixel, where to sample the source; the
// illusion filter blends each pixel with a partner pixel instead.
//
// Where this family differs from the common conventions:
// - Positions handed to MapPixel, and the positions it returns, are columns x
//   from the left and scan lines y from the bottom row (FreeImage order), in
//   the bitmap being mapped: twice the region's size when anti-aliasing is on.
// - Sources are read bilinearly from four neighbours; positions outside the
//   image read the background colour at the background opacity.
// - The illusion filter counts rows from the top.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

class CVantorImagingFilterDistortion {
 public:
  explicit CVantorImagingFilterDistortion(FIBITMAP* image) : m_image(image) {}
  virtual ~CVantorImagingFilterDistortion() = default;
  CVantorImagingFilterDistortion(const CVantorImagingFilterDistortion&) = delete;
  CVantorImagingFilterDistortion& operator=(const CVantorImagingFilterDistortion&) = delete;

  void SetAntiAliasing(bool on) { m_antiAliasing = on; }
  // Colour 0x00BBGGRR and opacity percent of the area outside the image; with
  // clear, the whole target is painted in them before mapping.
  void SetBackground(bool clear, uint32_t color, uint32_t opacity) {
    m_backgroundClear = clear;
    m_backgroundColor = color;
    m_backgroundOpacity = opacity;
  }

  // The size test of Apply: true when the scaled size is 2 .. 65535 per side.
  bool CanApply() const;
  // Maps every pixel of the image (or of a 2x copy with anti-aliasing) and
  // writes the result into the image. False for a missing image, a size that
  // is refused, or a failing allocation, rescale or paste.
  bool Apply() { return Run(false); }
  // The same the plain way: FreeImage's box rescale for the 2x copy, a copy
  // of the target as the source, one MapPixel call per pixel whatever the
  // subclass. The reference that Apply (DoubleSize, the image itself as the
  // source of the 2x copy, a subclass's own MapAll) is compared with in tests.
  bool ApplyPlain() { return Run(true); }

  // The bilinear blend of four samples (blue, green, red, alpha each) at the
  // fractions fx, fy; alphaMode blends premultiplied colours (32-bit images).
  static void InterpolatePixel(const BYTE* p00, const BYTE* p10, const BYTE* p01, const BYTE* p11, double fx, double fy,
                               bool alphaMode, BYTE out[4]);

 protected:
  // Where destination pixel (x, y) of a width x height bitmap samples the
  // source; false leaves the pixel as it is. The base maps nothing. Called
  // from several threads at once: it must not change the filter.
  virtual bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy);
  // A subclass's own loop over the whole target (width x height), giving the
  // bytes of MapPixel for every pixel; false when it has none (the base).
  virtual bool MapAll(FIBITMAP* target, unsigned width, unsigned height) { return false; }
  // Writes the sample at source position (sx, sy) into the target pixel d:
  // what the loop of Apply does with a mapped pixel.
  void WriteMapped(BYTE* d, double sx, double sy) const;
  // The same through SamplePixel and InterpolatePixel: the reference.
  void WriteMappedPlain(BYTE* d, double sx, double sy) const;

  FIBITMAP* m_image;

 private:
  bool Run(bool plain);
  // The source pixel (x, y), or the background outside the source.
  void SamplePixel(int64_t x, int64_t y, BYTE out[4]) const;
  // The same as one word, blue in the low byte.
  uint32_t SampleWord(int64_t x, int64_t y) const;

  bool m_antiAliasing = false;
  bool m_backgroundClear = false;
  uint32_t m_backgroundOpacity = 0;
  uint32_t m_backgroundColor = 0xFFFFFF;

  // The source during Apply: a copy of the target's pixels, or the image
  // itself read at half the position (shift 1) for the 2x copy.
  const BYTE* m_sourceBits = nullptr;
  size_t m_sourcePitch = 0;
  unsigned m_sourceShift = 0;
  BYTE m_outside[4] = {};  // the background sample
  uint32_t m_outsideWord = 0;
  int64_t m_sourceWidth = 0, m_sourceHeight = 0;
  unsigned m_sourceStep = 3;
};

class CVantorImagingFilterLens : public CVantorImagingFilterDistortion {
 public:
  // refraction = min(nRefraction, 100) * 10 / 100 + 1.
  CVantorImagingFilterLens(FIBITMAP* image, uint32_t nRefraction)
      : CVantorImagingFilterDistortion(image),
        m_refraction(double(nRefraction > 100 ? 100 : nRefraction) * 10 / 100 + 1) {}

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;
  // MapPixel's formulas with what depends on x or y alone in tables, and the
  // mirror symmetry: (x, y), (W - x, y), (x, H - y) and (W - x, H - y) share
  // the depth z, a row's pair shares the vertical bend and a column's pair
  // the horizontal one, each computed once from the same doubles.
  bool MapAll(FIBITMAP* target, unsigned width, unsigned height) override;

 private:
  double m_refraction;
};

class CVantorImagingFilterCylinder : public CVantorImagingFilterDistortion {
 public:
  CVantorImagingFilterCylinder(FIBITMAP* image, bool vertical)
      : CVantorImagingFilterDistortion(image), m_vertical(vertical) {}

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  bool m_vertical;
};

class CVantorImagingFilterStripe : public CVantorImagingFilterDistortion {
 public:
  CVantorImagingFilterStripe(FIBITMAP* image, uint32_t frequency, uint32_t amplitude, bool vertical, bool invert)
      : CVantorImagingFilterDistortion(image),
        m_frequency(frequency),
        m_amplitude(amplitude > 100 ? 100 : amplitude),
        m_vertical(vertical),
        m_invert(invert) {}
  // Paints the band that the stripes uncover in the background colour and
  // opacity: trunc(side * amplitude * 75 / 100 / 100) columns at the left
  // (vertical) or rows at the top (at the bottom when inverted).
  void PaintBand(uint32_t color, uint32_t opacity);

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  uint32_t m_frequency, m_amplitude;
  bool m_vertical, m_invert;
};

class CVantorImagingFilterWhirlPinch : public CVantorImagingFilterDistortion {
 public:
  // nWhirl in degrees (clamped to +-360), nPinch in percent (clamped to +-100).
  CVantorImagingFilterWhirlPinch(FIBITMAP* image, int32_t nWhirl, int32_t nPinch);

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  double m_whirl, m_pinch;
};

class CVantorImagingFilterFractalTrace : public CVantorImagingFilterDistortion {
 public:
  CVantorImagingFilterFractalTrace(FIBITMAP* image, uint32_t depth)
      : CVantorImagingFilterDistortion(image), m_depth(depth == 0 ? 1 : (depth > 100 ? 100 : depth)) {}

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  uint32_t m_depth;
};

class CVantorImagingFilterRipple : public CVantorImagingFilterDistortion {
 public:
  // Wavelength and amplitude are limited by the region's size and doubled
  // when anti-aliasing will map a 2x copy.
  CVantorImagingFilterRipple(FIBITMAP* image, uint32_t wave, uint32_t amplitude, bool vertical, bool saw, bool invert,
                             bool antiAliasing);

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  int64_t m_wave, m_amplitude;
  bool m_vertical, m_saw, m_invert;
};

class CVantorImagingFilterWave : public CVantorImagingFilterDistortion {
 public:
  CVantorImagingFilterWave(FIBITMAP* image, uint32_t wave, uint32_t amplitude, bool antiAliasing);

 protected:
  bool MapPixel(unsigned width, unsigned height, unsigned x, unsigned y, double& sx, double& sy) override;

 private:
  double m_wave, m_amplitude;
};

// Sector displacement: every pixel moves toward a partner pixel along the
// centre angle of its sector, by its distance from the centre.
class CIllusionFilter {
 public:
  CIllusionFilter(FIBITMAP* image, uint32_t amount)
      : m_image(image), m_amount(amount == 0 ? 1 : (amount > 100 ? 100 : amount)) {}
  bool Apply();

 private:
  FIBITMAP* m_image;
  uint32_t m_amount;
};

// What FreeImage_Rescale(image, 2 * width, 2 * height, FILTER_BOX) gives for
// a 24- or 32-bit image: every pixel repeated in a 2x2 block. Null when the
// image is not such a bitmap or the allocation fails.
BitmapPtr DoubleSize(FIBITMAP* image);

namespace ops {

// Colours and opacities: negative takes the engine's background setting.
bool FilterLens(CImagingEngine& e, uint32_t nRefraction, bool bAntiAliasing, bool bBackgroundClear,
                int32_t nBackgroundColor, int32_t nBackgroundOpacity, Region region);
bool FilterCylinder(CImagingEngine& e, bool bVertical, Region region);
bool FilterStripe(CImagingEngine& e, uint32_t nFrequency, uint32_t nAmplitude, bool bVertical, bool bInvert,
                  bool bAntiAliasing, int32_t nBackgroundColor, int32_t nBackgroundOpacity, Region region);
bool FilterWhirlPinch(CImagingEngine& e, int32_t nWhirl, int32_t nPinch, bool bAntiAliasing, Region region);
bool FilterWhirl(CImagingEngine& e, int32_t nWhirl, bool bAntiAliasing, Region region);
bool FilterPinch(CImagingEngine& e, int32_t nPinch, bool bAntiAliasing, Region region);
bool FilterFractalTrace(CImagingEngine& e, uint32_t nDepth, bool bAntiAliasing, Region region);
bool FilterRipple(CImagingEngine& e, uint32_t nWave, uint32_t nAmplitude, bool bVertical, bool bSaw, bool bInvert,
                  bool bAntiAliasing, Region region);
bool FilterWave(CImagingEngine& e, uint32_t nWave, uint32_t nAmplitude, bool bAntiAliasing, Region region);
bool FilterIllusion(CImagingEngine& e, uint32_t nAmount, Region region);

}  // namespace ops
}  // namespace pixavon
