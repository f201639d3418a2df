// Point and pattern filters: each output pixel depends on its own value, its
// position or one source pixel. Blinds, checkerboard, halftone, threshold,
// solarize, posterize, noise, video, pixelate, shift, offset and splash.
//
// Where this family differs from the common conventions:
// - Luminance is (G * 59 + B * 11 + R * 30) div 100.
// - Noise, shift and splash draw from the component's 0..32767 generator,
//   seeded from the clock at the start of every call, so their results differ
//   from call to call.
// - Colours whose member has no engine default keep their three low bytes.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// The checkerboard painter: cells of `size` pixels (0 counts as 1), the
// top-left cell light, cell (i, j) light when i + j is even. Every pixel is
// overwritten; on 32-bit bitmaps its alpha becomes `alpha`.
bool PaintCheckerboard(FIBITMAP* bitmap, uint32_t size, uint32_t light, uint32_t dark, uint8_t alpha);

// Splash of a 24- or 32-bit bitmap: every pixel takes the colour of a pixel
// drawn from the square around it, seeded from the clock. Splash works in
// place through small copies of the lines each piece of lines reads beyond
// its own; SplashPlain reads a copy of the whole image. The same bytes for
// the same seed at any thread count.
bool Splash(FIBITMAP* bitmap, uint32_t nLevel);
bool SplashPlain(FIBITMAP* bitmap, uint32_t nLevel);

// The 256-entry curves of solarize and posterize.
void BuildSolarizeTable(uint32_t nThreshold, int32_t entry[256]);
void BuildPosterizeTable(uint32_t nLevel, int32_t entry[256]);

// The offset modes.
enum : int32_t { kOffsetWrap = 0, kOffsetBackground = 1, kOffsetRepeatEdge = 2 };

namespace ops {

bool FilterBlinds(CImagingEngine& e, uint32_t nSize, bool bVertical, bool bInvert, uint32_t nColor, uint32_t nOpacity,
                  bool bAlphaBlending, Region region);
// Colours: negative gives white (light) or 0xCCCCCC (dark).
bool FilterCheckerboard(CImagingEngine& e, uint32_t nSize, int32_t nColorLight, int32_t nColorDark, int32_t nOpacity,
                        Region region);
bool FilterHalftone(CImagingEngine& e, uint32_t nColorLow, uint32_t nColorHigh, Region region);
bool FilterThreshold(CImagingEngine& e, uint32_t nLevel, uint32_t nColorLow, uint32_t nColorHigh, Region region);
bool FilterSolarize(CImagingEngine& e, uint32_t nThreshold, unsigned nChannel, Region region);
bool FilterPosterize(CImagingEngine& e, uint32_t nLevel, unsigned nChannel, Region region);
bool FilterNoise(CImagingEngine& e, uint32_t nLevel, bool bRandom, Region region);
// nVideo: Grid 0 (and any other value), Stripes 1, Diagonal 2, Dots 3.
bool FilterVideo(CImagingEngine& e, int32_t nVideo, Region region);
bool FilterPixelate(CImagingEngine& e, uint32_t nSize, bool bAntiAliasing, Region region);
bool FilterShift(CImagingEngine& e, uint32_t nAmount, Region region);
// Colour and opacity: negative takes the engine's background setting.
bool FilterOffset(CImagingEngine& e, int32_t nHorizontal, int32_t nVertical, int32_t nOffset, int32_t nBackgroundColor,
                  int32_t nBackgroundOpacity, Region region);
bool FilterSplash(CImagingEngine& e, uint32_t nLevel, Region region);

}  // namespace ops
}  // namespace pixavon
