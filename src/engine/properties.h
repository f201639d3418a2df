// Properties of the working image and the engine settings that are not tied
// to a family: Reset, size, depth, formats, frames, flags, colour count, the
// web filter, JPEG settings and the background colour.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace pixavon::ops {

// Whether there is a working image; when not, records NoImage ("no image").
// Every member that changes pixels starts with it. It only answers: the
// drawing surface is released where the image is replaced (ReplaceImage).
bool HasImage(CImagingEngine& e);
// An image is loaded and has a usable format.
bool IsLoaded(const CImagingEngine& e);

void Reset(CImagingEngine& e);
unsigned Width(const CImagingEngine& e);
unsigned Height(const CImagingEngine& e);
uint32_t PixelCount(const CImagingEngine& e);
float MegaPixels(const CImagingEngine& e);
unsigned BitsPerPixel(const CImagingEngine& e);
uint32_t ColorCount(const CImagingEngine& e);
int Format(const CImagingEngine& e);
int FormatOriginal(const CImagingEngine& e);
int FormatDefault(const CImagingEngine& e);
unsigned Frames(const CImagingEngine& e);
unsigned Frame(const CImagingEngine& e);
bool HasMultipleFrames(const CImagingEngine& e);
bool IsAnimated(const CImagingEngine& e);
bool IsCMYK(const CImagingEngine& e);
bool IsJPEG(const CImagingEngine& e);
bool IsConverted(const CImagingEngine& e);
bool IsTransparent(const CImagingEngine& e);
uint32_t Transparency(const CImagingEngine& e);
bool WebFilter(const CImagingEngine& e);
void SetWebFilter(CImagingEngine& e, bool bOn);
unsigned JPEGQuality(const CImagingEngine& e);
void SetJPEGQuality(CImagingEngine& e, unsigned nQuality);
bool JPEGProgressive(const CImagingEngine& e);
void SetJPEGProgressive(CImagingEngine& e, bool bOn);
uint32_t BackgroundColor(const CImagingEngine& e);
unsigned BackgroundOpacity(const CImagingEngine& e);
void SetBackgroundColor(CImagingEngine& e, uint32_t nColor, int nOpacity);

}  // namespace pixavon::ops
