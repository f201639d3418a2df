/*
 * Implements the tone operations: the ops functions hand a lambda to RunInRegion, which gets the
 * region's bitmap and returns the lambda's result. Brightness, contrast and gamma fill one shared
 * lookup table from a curve builder and the percentage. Manual and automatic levels build one byte
 * table per channel from black and white points through LevelValue; the automatic points come from
 * the region's histogram through AutoLevelPoints. The automatic contrast stretch scans each
 * channel's own minimum and maximum, then remaps the rows in pieces.
 */
#include "adjust/tone.h"

#include <cmath>

#include "adjust/histogram_counts.h"

namespace pixavon {

namespace {

// Runs one shared table over the selected channels of the region.
bool RunTable(CImagingEngine& e, Region region, unsigned channels, void (*build)(int, int32_t*), int amount) {
  // The table is built inside the lambda, once per call, against the bitmap RunInRegion hands
  // over; the channel mask decides which bytes it touches.
  return RunInRegion(e, region, [&](FIBITMAP* image) {
    CChannelLookupTable table(image, channels);
    build(amount, table.entry);
    return table.Apply();
  });
}
}  // namespace

int LevelValue(int v, int lo, int hi) {
  // With lo 50 and hi 200, v 100 gives t = 50 / 150, and 255 t rounds to 85. With equal points, t
  // is v - lo, so after the clamp any value above the point becomes 255 and the point itself and
  // below become 0.
  double t = hi != lo ? double(v - lo) / double(hi - lo) : double(v - lo);
  return Clamp255(RoundHalfAway(t * 255));
}

// The result is black = k + 1 at the first k where adding bin k + 1 to the running count would
// move the clipped share further from 0.006. With 1000 counted pixels and bins 0, 1, 2 holding 2,
// 3 and 10: at k = 0 the share 0.002 is worse than 0.005, and at k = 1 the share 0.005 beats
// 0.015, so black is 2 and bins 0 and 1 (0.5 %) fall to 0. The white point walks down from 255 the
// same way.
void AutoLevelPoints(const uint32_t hist[256], int& black, int& white) {
  uint64_t T = 0;
  for (int i = 0; i < 256; ++i) T += hist[i];
  // An empty histogram would divide by zero below.
  if (T == 0) {
    black = white = 0;
    return;
  }
  const double total = double(T);
  // Kept when no step ever moves away from the target.
  black = 0;
  uint64_t s = 0;
  for (int k = 0; k <= 254; ++k) {
    s += hist[k];
    if (std::fabs(double(s) / total - 0.006) < std::fabs(double(s + hist[k + 1]) / total - 0.006)) {
      black = k + 1;
      break;
    }
  }
  white = 255;
  s = 0;
  for (int k = 255; k >= 1; --k) {
    s += hist[k];
    if (std::fabs(double(s) / total - 0.006) < std::fabs(double(s + hist[k - 1]) / total - 0.006)) {
      white = k - 1;
      break;
    }
  }
}

// The level formula depends on the byte value only, so it is evaluated once
// per value and channel and then read per byte.
bool CColorLevelAdjuster::Apply() const {
  // All three tables are built even for unselected channels; the flags passed to ApplyByteTables
  // decide which are read.
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) table[c][i] = uint8_t(LevelValue(i, m_black[c], m_white[c]));
  return ApplyByteTables(m_image, table[0], table[1], table[2], m_red, m_green, m_blue);
}

namespace ops {

bool AdjustBrightness(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region) {
  // Zero is no change, so the region is not even visited.
  if (nPercentage == 0) return true;
  return RunTable(e, region, nChannel, BuildBrightnessTable, nPercentage);
}

bool AdjustContrast(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region) {
  if (nPercentage == 0) return true;
  return RunTable(e, region, nChannel, BuildContrastTable, nPercentage);
}

bool AdjustGamma(CImagingEngine& e, int nPercentage, unsigned nChannel, Region region) {
  if (nPercentage == 0) return true;
  return RunTable(e, region, nChannel, BuildGammaTable, nPercentage);
}

bool AdjustColorLevel(CImagingEngine& e, unsigned nMin, unsigned nMax, unsigned nChannel, Region region) {
  // The same two points go to all three channels; the channel mask picks which are changed.
  int lo = Limit(int32_t(nMin), 0, 255), hi = Limit(int32_t(nMax), 0, 255);
  return RunInRegion(e, region, [&](FIBITMAP* image) {
    CColorLevelAdjuster levels(image, nChannel);
    for (int c = 0; c < 3; ++c) levels.SetPoints(c, lo, hi);
    return levels.Apply();
  });
}

bool AutoColorLevel(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* image) {
    CHistogram histogram(image);
    CColorLevelAdjuster levels(image, kRGB);
    // The order follows the adjuster's channel index, 0 blue, 1 green, 2 red.
    const uint32_t* tables[3] = {histogram.blue, histogram.green, histogram.red};
    for (int c = 0; c < 3; ++c) {
      int black, white;
      AutoLevelPoints(tables[c], black, white);
      levels.SetPoints(c, black, white);
    }
    return levels.Apply();
  });
}

bool AutoContrast(CImagingEngine& e, Region region) {
  return RunInRegion(e, region, [](FIBITMAP* image) {
    unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
    if (w == 0 || h == 0) return false;
    // The pixel stride in bytes; the scan reads only the first three bytes of each pixel, so an
    // alpha byte is left alone.
    const unsigned step = PixelStep(image);
    // Index 0 blue, 1 green, 2 red (FI_RGBA_BLUE..FI_RGBA_RED on this platform).
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (unsigned y = 0; y < h; ++y) {
      const BYTE* p = FreeImage_GetScanLine(image, int(y));
      if (!p) continue;
      for (unsigned x = 0; x < w; ++x, p += step)
        for (int c = 0; c < 3; ++c) {
          if (p[c] < lo[c]) lo[c] = p[c];
          if (p[c] > hi[c]) hi[c] = p[c];
        }
    }
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 256; ++i) table[c][i] = uint8_t(i);  // never read outside lo..hi
      // A flat channel has no range to stretch and stays as it is.
      if (hi[c] == lo[c]) {
        table[c][lo[c]] = uint8_t(lo[c]);
        continue;
      }
      // Truncating stretch: with lo 50 and hi 200, v 125 gives 75 * 255 / 150 = 127.
      for (unsigned v = unsigned(lo[c]); v <= unsigned(hi[c]); ++v)
        table[c][v] = uint8_t((v - unsigned(lo[c])) * 255u / unsigned(hi[c] - lo[c]));
    }
    // The pieces cover disjoint rows and only read the finished tables, so they can run side by
    // side.
    ForRowPieces(w, h, [&](size_t begin, size_t end) {
      for (size_t y = begin; y < end; ++y) {
        BYTE* p = FreeImage_GetScanLine(image, int(y));
        if (!p) continue;
        for (unsigned x = 0; x < w; ++x, p += step) {
          p[0] = table[0][p[0]];
          p[1] = table[1][p[1]];
          p[2] = table[2][p[2]];
        }
      }
    });
    return true;
  });
}

}  // namespace ops
}  // namespace pixavon
