/*
 * Statistics and bar charts of the working image's byte-value counts. Each statistic counts the
 * working image afresh into a CHistogram and sums one table over a range cleaned by
 * NormaliseRange. GetHistogramMean alone reads no pixels. Every chart member draws through Chart
 * and RenderHistogram, and the members differ only in where the bitmap goes: it replaces the
 * working image, is blended into it, or is written out with ChartWriteSettings.
 */
#include "adjust/histogram.h"

#include "core/fill_blend.h"
#include "core/region.h"
#include "core/rescale.h"
#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "engine/properties.h"
#include "io/load.h"
#include "io/save.h"
#include "io/serialized.h"
#include "platform/deadline.h"

namespace pixavon {

namespace {

struct Range {
  int from, to;
};

// Orders the bounds as unsigned values, then limits each as a signed one: (300, 5) gives 5..255,
// and (5, 0x80000000) gives from 5 and to 0, so a loop over that range runs zero times.
Range NormaliseRange(uint32_t a, uint32_t b) {
  uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
  auto limit = [](uint32_t v) {
    int32_t s = int32_t(v);
    return s < 0 ? 0 : (s > 255 ? 255 : s);
  };
  return {limit(lo), limit(hi)};
}

// The chart of the working image (which must be set).
BitmapPtr Chart(const CImagingEngine& e, const HistogramChart& chart) {
  CHistogram histogram(e.m_pImage.get());
  return RenderHistogram(histogram, chart);
}

}  // namespace

BitmapPtr RenderHistogram(const CHistogram& histogram, const HistogramChart& chart) {
  // Both sizes are kept in 1..65536, so a zero width or height is drawn as 1.
  const uint32_t h = chart.nHeight == 0 ? 1 : (chart.nHeight > 65536 ? 65536 : chart.nHeight);
  const uint32_t m = chart.nWidth == 0 ? 1 : (chart.nWidth > 65536 ? 65536 : chart.nWidth);
  // l is the height of the 256-wide drawing: a final size of 128 x 100 gives l = 100 * 256 / 128 =
  // 200, so the rescale halves both directions.
  const uint32_t l = m >= 256 ? h : uint32_t(uint64_t(h) * 256 / m);

  // The chart's own size is judged before anything is drawn.
  if (!MayMakeBitmap(m, h, 32)) return nullptr;
  BitmapPtr drawing(AllocateBitmap(256, l, 32));
  if (!drawing) return nullptr;

  const uint8_t bgAlpha = uint8_t(OpacityToAlpha(chart.nBackgroundOpacity));
  const uint8_t fgAlpha = uint8_t(OpacityToAlpha(chart.nGraphOpacity));
  const uint32_t bg = chart.nBackgroundColor, fg = chart.nGraphColor;
  BYTE bgPixel[4], fgPixel[4];
  // Colours are 0x00BBGGRR with the low byte red; the FI_RGBA_* indices place each byte in the
  // bitmap's channel order.
  bgPixel[FI_RGBA_RED] = BYTE(bg & 0xFF);
  bgPixel[FI_RGBA_GREEN] = BYTE((bg >> 8) & 0xFF);
  bgPixel[FI_RGBA_BLUE] = BYTE((bg >> 16) & 0xFF);
  bgPixel[FI_RGBA_ALPHA] = bgAlpha;
  fgPixel[FI_RGBA_RED] = BYTE(fg & 0xFF);
  fgPixel[FI_RGBA_GREEN] = BYTE((fg >> 8) & 0xFF);
  fgPixel[FI_RGBA_BLUE] = BYTE((fg >> 16) & 0xFF);
  fgPixel[FI_RGBA_ALPHA] = fgAlpha;

  const Deadline deadline = CurrentDeadline();
  for (uint32_t y = 0; y < l; ++y) {
    if (deadline.Passed()) return nullptr;  // time limit
    BYTE* p = FreeImage_GetScanLine(drawing.get(), int(y));
    for (unsigned x = 0; x < 256; ++x, p += 4) {
      p[0] = bgPixel[0], p[1] = bgPixel[1], p[2] = bgPixel[2], p[3] = bgPixel[3];
    }
  }

  const uint32_t* counts = histogram.Table(chart.nChannel);
  uint32_t peak = 0;
  // RangeFrom and RangeTo are 0 and 255 for every CHistogram built here, so the peak is the
  // largest count of the whole table.
  for (int i = histogram.RangeFrom(); i <= histogram.RangeTo(); ++i)
    if (counts[i] > peak) peak = counts[i];
  if (peak > 0) {
    for (unsigned i = 0; i < 256; ++i) {
      if (deadline.Passed()) return nullptr;  // time limit
      // The product is 64-bit because l can reach 16777216 (width 1, height 65536) and a count can
      // reach 2^32 - 1. A count of 30 under a peak of 120 in a 100-row drawing gets 25 rows.
      const uint64_t bar = uint64_t(l) * counts[i] / peak;
      const uint32_t rows = bar < l ? uint32_t(bar) : l;
      // Scan line 0 is the bottom row.
      for (uint32_t y = 0; y < rows; ++y) {
        BYTE* p = FreeImage_GetScanLine(drawing.get(), int(y)) + i * 4;
        p[0] = fgPixel[0], p[1] = fgPixel[1], p[2] = fgPixel[2], p[3] = fgPixel[3];
      }
    }
  }
  return RescaleBitmap(drawing.get(), m, h, FILTER_CATMULLROM);
}

namespace ops {

float GetHistogramAverage(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel) {
  if (!IsLoaded(e)) return 0;
  const Range r = NormaliseRange(nRangeFrom, nRangeTo);
  CHistogram histogram(e.m_pImage.get());
  const uint32_t* c = histogram.Table(nChannel);
  float sum = 0;
  uint32_t count = 0;
  for (int i = r.from; i <= r.to; ++i) {
    // Each value is weighted by its count: counts of 2 at 10 and 1 at 20 give (20 + 20) / 3 =
    // 13.33.
    sum += float(uint32_t(i) * c[i]);
    count += c[i];
  }
  // A range with no counted pixels gives 0 instead of dividing by zero.
  return count == 0 ? 0.0f : sum / float(count);
}

uint32_t GetHistogramCount(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel) {
  if (!IsLoaded(e)) return 0;
  const Range r = NormaliseRange(nRangeFrom, nRangeTo);
  CHistogram histogram(e.m_pImage.get());
  const uint32_t* c = histogram.Table(nChannel);
  uint32_t count = 0;
  for (int i = r.from; i <= r.to; ++i) count += c[i];
  return count;
}

float GetHistogramMean(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo) {
  if (!IsLoaded(e)) return 0;
  // Reads no pixels and does not order the bounds. Each bound is only capped at 255, so (10, 300)
  // gives 132.5, and a bound of 2^31 or more counts as 255, not 0.
  const uint32_t a = nRangeFrom < 255 ? nRangeFrom : 255, b = nRangeTo < 255 ? nRangeTo : 255;
  return float((a + b) * 0.5);
}

float GetHistogramPercentile(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel) {
  if (!IsLoaded(e)) return 0;
  const Range r = NormaliseRange(nRangeFrom, nRangeTo);
  CHistogram histogram(e.m_pImage.get());
  // The divisor is width * height, which includes the transparent pixels that the tables skip. 25
  // counted pixels of 200 give 12.5, and an empty bitmap gives 0.
  if (histogram.PixelCount() == 0) return 0;
  const uint32_t* c = histogram.Table(nChannel);
  uint64_t count = 0;
  for (int i = r.from; i <= r.to; ++i) count += c[i];
  return float(double(count) * 100 / double(histogram.PixelCount()));
}

uint32_t GetHistogramPixels(CImagingEngine& e) {
  if (!IsLoaded(e)) return 0;
  return CHistogram(e.m_pImage.get()).PixelCount();
}

bool SaveHistogramToImage(CImagingEngine& e, const HistogramChart& chart) {
  if (!HasImage(e)) return false;
  BitmapPtr result = Chart(e, chart);
  if (!result) return false;
  // The chart replaces the working image only once it has been drawn; if drawing fails, the image
  // stays as it was.
  e.ReplaceImage(std::move(result));
  return true;
}

bool InsertHistogram(CImagingEngine& e, int32_t nLeft, int32_t nTop, const HistogramChart& chart) {
  if (!IsLoaded(e)) return false;
  BitmapPtr result = Chart(e, chart);
  if (!result) return false;
  // The chart is computed from the image before it is blended into that same image at nLeft, nTop.
  return CImageCompositor(e.m_pImage.get(), result.get(), nLeft, nTop, 100).Blend();
}

namespace {
// How every chart is written: flattened onto white, no transparency colour,
// no web filter, JPEG at the superb quality code.
WriteSettings ChartWriteSettings(int32_t nFormat, uint32_t nDepth, bool bExplicit) {
  WriteSettings s;
  s.nFormat = nFormat;
  s.nDepth = nDepth;
  s.bExplicitDepth = bExplicit;
  s.nBackgroundColor = 0xFFFFFF;
  s.bTransparent = false;
  s.bWebFilter = false;
  s.nJPEGFlags = nFormat == kFormatJPEG ? JPEG_QUALITYSUPERB : 0;
  return s;
}
}  // namespace

bool SaveHistogramToFile(CImagingEngine& e, std::u16string_view strFile, const HistogramChart& chart, int32_t nFormat,
                         int32_t nBPP) {
  if (!IsLoaded(e) || strFile.empty()) return false;
  const int32_t format = nFormat != 0 ? nFormat : FormatFromFileName(strFile);
  if (format == 0) return false;
  BitmapPtr result = Chart(e, chart);
  if (!result) return false;
  uint32_t depth;
  bool bExplicit;
  WriteDepthFromBPP(nBPP, 32, depth, bExplicit);
  return WriteBitmapToFile(result.get(), ChartWriteSettings(format, depth, bExplicit), strFile);
}

bool SaveHistogramToStream(CImagingEngine& e, const HistogramChart& chart, int32_t nFormat, int32_t nBPP,
                           std::vector<uint8_t>& out) {
  // Cleared first, so every false return leaves out empty.
  out.clear();
  if (!IsLoaded(e)) return false;
  BitmapPtr result = Chart(e, chart);
  if (!result) return false;
  // The stream always names its depth: nBPP when valid, else the chart's 32 bits.
  uint32_t depth;
  bool valid;
  WriteDepthFromBPP(nBPP, 32, depth, valid);
  if (!WriteBitmapToMemory(result.get(), ChartWriteSettings(nFormat, depth, true), out)) {
    out.clear();
    return false;
  }
  return true;
}

bool SaveHistogramToSerializedStream(CImagingEngine& e, const HistogramChart& chart, std::vector<uint8_t>& out) {
  out.clear();
  if (!IsLoaded(e)) return false;
  BitmapPtr result = Chart(e, chart);
  if (!result) return false;
  return WriteSerializedBitmap(result.get(), out);
}

bool LoadHistogramFromFile(CImagingEngine& e, std::u16string_view strFile, const HistogramChart& chart) {
  // The && skips the chart after a failed load. If the load succeeds but the chart fails, the
  // newly loaded image stays as the working image.
  return LoadFromFile(e, strFile, 0, false, false) && SaveHistogramToImage(e, chart);
}

bool LoadHistogramFromStream(CImagingEngine& e, const uint8_t* data, size_t size, const HistogramChart& chart) {
  return LoadFromStream(e, data, size, 0, false, false) && SaveHistogramToImage(e, chart);
}

bool LoadHistogramFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size,
                                       const HistogramChart& chart) {
  return LoadFromSerializedStream(e, data, size) && SaveHistogramToImage(e, chart);
}

bool LoadHistogramFromBase64(CImagingEngine& e, std::u16string_view strBase64, const HistogramChart& chart) {
  return LoadFromBase64(e, strBase64, 0, false, false) && SaveHistogramToImage(e, chart);
}

bool LoadHistogramFromURL(CImagingEngine& e, std::u16string_view strURL, const HistogramChart& chart) {
  return LoadFromURL(e, strURL, 0, false, false) && SaveHistogramToImage(e, chart);
}

}  // namespace ops
}  // namespace pixavon
