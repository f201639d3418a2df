// Thumbnails: a bitmap shrunk to fit a box, optionally dressed as a
// presentation picture.
//
// Target size: a box side of 0 sets no limit in that direction; the aspect
// ratio is kept with unsigned integer divisions (first by the width, then by
// the height). Effects:
// - Default: the picture is rescaled to the target; a picture that already
//   fits both limits is left alone (true), while one that fits only because a
//   limit is missing is "no change" (false).
// - Skew3D: a white 3-pixel margin with a grey ring, a fading reflection of
//   the lower half below it, the whole skewed so that the left edge is 15 %
//   shorter, and a soft drop shadow in a transparent strip on the right.
// - Mirror: the picture standing on a fading reflection of `factor` percent
//   of its height.
// - Mirror3D: the same reflection spread into a floor in perspective, 20 % of
//   the picture's width wider on each side.
// The effects give 32-bit results with transparent surroundings.
//
// Reflection fade: with h the reflection's height, r its row counted upward
// from the bottom row and T the top factor (128 for Skew3D, 102 for the
// mirrors), f = trunc(r * (T / h)) in single precision, and every alpha a
// becomes trunc(float(a * f / 255) / 255 * 255); a pixel left at alpha 0 turns
// white.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// Thumbnail effect values (the thumbnail effect keyword table).
enum ThumbnailEffect : int32_t {
  kThumbnailDefault = 0,
  kThumbnailSkew3D = 1,
  kThumbnailMirror = 2,
  kThumbnailMirror3D = 3,
};

// Shrinks `bitmap` (24- or 32-bit) to fit width x height (each cut to 65536)
// with the interpolation value `resample`, then applies the effect (any value
// other than 1, 2 and 3 is Default); `factor` is the mirror reflection's
// height in percent of the picture's. False, with the bitmap unchanged, when
// both sides are 0, nothing would change (Default), or any step fails (a
// shadow or reflection that would be empty or does not fit).
bool MakeThumbnail(BitmapPtr& bitmap, uint32_t width, uint32_t height, int32_t effect, int32_t resample,
                   int32_t factor);

namespace ops {

bool Thumbnail(CImagingEngine& e, uint32_t nWidth, uint32_t nHeight, int32_t nEffect, int32_t nResample,
               int32_t nFactor);

}  // namespace ops
}  // namespace pixavon
