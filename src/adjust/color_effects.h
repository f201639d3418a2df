// Colour effects: one channel shown as grey, grayscale, invert, tint, colour
// tone (and its sepia preset), colour overlay, red-eye correction and
// Floyd-Steinberg dithering. All run in the region frame (core/region.h);
// except where noted they rewrite the blue, green and red bytes in place and
// leave the alpha byte alone. Luminance is (r * 30 + g * 59 + b * 11) / 100.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "core/region.h"
#include "engine/engine.h"

namespace pixavon {

// Sets blue, green and red to one value taken from the pixel: red (1),
// green (2), blue (4), luminance (16) or alpha (32; 255 on a 24-bit bitmap).
// Any other channel value changes nothing.
bool ApplyChannel(FIBITMAP* region, unsigned channel);
bool ApplyGrayscale(FIBITMAP* region);
// 255 - v on the selected colour bytes; with the Alpha bit on a 32-bit bitmap
// also the alpha byte.
bool ApplyInvert(FIBITMAP* region, unsigned channels);
// Greys from the tint colour (black) to white: c + (255 - c) * l / 255 with
// l = (r + g + b) / 3.
bool ApplyTint(FIBITMAP* region, uint32_t color);
// Every pixel takes the hue of the tone colour, the lightness of a warm grey
// ramp of its luminance and 1.5 times that ramp's saturation.
bool ApplyColorTone(FIBITMAP* region, uint32_t color);
// Blends every pixel toward the colour (0x00BBGGRR) with alpha A (0..255):
// v + (c - v) * A / 255, truncating toward zero. Alpha unchanged.
bool ApplyColorOverlay(FIBITMAP* region, uint32_t color, uint32_t A);
// Replaces red by 0.6 g + 0.1 r + 0.3 b (single precision) where r >= 2 g, or
// everywhere when aggressive.
bool ApplyRedEyeCorrection(FIBITMAP* region, bool aggressive);

// The fixed tone colour of Sepia (red 254, green 95, blue 33).
inline constexpr uint32_t kSepiaTone = 0x215FFE;

namespace ops {

bool Channel(CImagingEngine& e, unsigned nChannel, Region region);
bool Grayscale(CImagingEngine& e, Region region);
bool Invert(CImagingEngine& e, unsigned nChannel, Region region);
bool Tint(CImagingEngine& e, uint32_t nColor, Region region);
bool ColorTone(CImagingEngine& e, uint32_t nColor, Region region);
bool Sepia(CImagingEngine& e, Region region);
// nColor is limited to 0..0xFFFFFF (negative gives 0); nOpacity to 0..100,
// negative counting as 100.
bool ColorOverlay(CImagingEngine& e, int32_t nColor, int32_t nOpacity, Region region);
bool RedEyeCorrection(CImagingEngine& e, Region region, bool bAggressive);
bool Dither(CImagingEngine& e, Region region);

}  // namespace ops
}  // namespace pixavon
