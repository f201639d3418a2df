// The histogram members: statistics over a range of byte values of the whole
// working image, and the bar chart of the counts, which can replace the
// working image, be blended into it, or be written as a file, a byte stream
// or a serialized stream.
//
// Ranges: from is the smaller and to the larger of the two bounds (compared
// unsigned), then each, read as a signed 32-bit value, is limited to 0..255
// (so a bound of 2^31 or more becomes 0).
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "adjust/histogram_counts.h"
#include "engine/engine.h"

namespace pixavon {

// The chart arguments of every chart member, with their defaults.
struct HistogramChart {
  uint32_t nWidth = 256;
  uint32_t nHeight = 100;
  uint32_t nBackgroundColor = 0;  // 0x00BBGGRR
  uint32_t nGraphColor = 0;
  int32_t nBackgroundOpacity = 0;  // percentages; negative counts as 100
  int32_t nGraphOpacity = 100;
  unsigned nChannel = 7;  // the count table (CHistogram::Table)
};

// Draws the counts as a 32-bit bar chart: one column per byte value on a
// 256-pixel-wide drawing filled with the background, the tallest bar reaching
// the top, then rescaled (Catmull-Rom) to the final width and height. For
// final widths below 256 the drawing is made taller by 256 / width so that the
// scaling shrinks both directions alike. Null on failure.
BitmapPtr RenderHistogram(const CHistogram& histogram, const HistogramChart& chart);

namespace ops {

// Statistics (0 when no image is loaded).
float GetHistogramAverage(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel);
uint32_t GetHistogramCount(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel);
float GetHistogramMean(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo);
float GetHistogramPercentile(CImagingEngine& e, uint32_t nRangeFrom, uint32_t nRangeTo, unsigned nChannel);
uint32_t GetHistogramPixels(CImagingEngine& e);

// Charts.
bool SaveHistogramToImage(CImagingEngine& e, const HistogramChart& chart);
bool InsertHistogram(CImagingEngine& e, int32_t nLeft, int32_t nTop, const HistogramChart& chart);
// nFormat 0 takes the format of the file name's extension.
bool SaveHistogramToFile(CImagingEngine& e, std::u16string_view strFile, const HistogramChart& chart, int32_t nFormat,
                         int32_t nBPP);
bool SaveHistogramToStream(CImagingEngine& e, const HistogramChart& chart, int32_t nFormat, int32_t nBPP,
                           std::vector<uint8_t>& out);
bool SaveHistogramToSerializedStream(CImagingEngine& e, const HistogramChart& chart, std::vector<uint8_t>& out);

// Load the source into the working image as the load members do (page 0, no
// web filter, no transparency), then replace it by its chart.
bool LoadHistogramFromFile(CImagingEngine& e, std::u16string_view strFile, const HistogramChart& chart);
bool LoadHistogramFromStream(CImagingEngine& e, const uint8_t* data, size_t size, const HistogramChart& chart);
bool LoadHistogramFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size,
                                       const HistogramChart& chart);
bool LoadHistogramFromBase64(CImagingEngine& e, std::u16string_view strBase64, const HistogramChart& chart);
bool LoadHistogramFromURL(CImagingEngine& e, std::u16string_view strURL, const HistogramChart& chart);

}  // namespace ops
}  // namespace pixavon
