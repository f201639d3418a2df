// Colour on load (option colour = srgb): a picture whose file carries an
// ICC profile (RGB, grey or CMYK) is converted through it to sRGB with
// lcms2 and then carries the sRGB profile; a CMYK JPEG without a profile is
// converted through the default CMYK profile. With colour = keep (the
// default) nothing here runs: the numbers stay as decoded, the profile is
// carried along.
//
// The conversion: rendering intent relative colorimetric, no black-point
// compensation (lcms2's cmsCreateTransform with INTENT_RELATIVE_COLORIMETRIC
// and no flags but cmsFLAGS_NOCACHE). The default CMYK profile is the
// option cmyk_profile (a file), else Debian's Ghostscript profile
// /usr/share/color/icc/ghostscript/default_cmyk.icc (package libgs-common);
// without either a CMYK JPEG without a profile keeps the decoder's plain
// conversion and the load says so in its warning. Rows are converted on the
// pool (each row alone), so the bytes are the same at any thread count.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace pixavon {

// Whether loads convert to sRGB (the policy's colour setting).
bool ColourToSrgb();

// Converts a 24- or 32-bit bitmap (alpha kept) from its ICC profile to sRGB
// and tags it with the sRGB profile. A bitmap without a profile, or with one
// lcms2 cannot read or that is not RGB or grey, is left alone. False only
// when memory runs out.
bool ConvertBitmapToSrgb(FIBITMAP* bitmap, std::string& note);

// A 32-bit CMYK bitmap (as FreeImage's JPEG and TIFF readers deliver it with
// their CMYK flags) converted to a new 24-bit sRGB bitmap through its own
// profile or the default CMYK profile; `inverted` for the inverted values
// Adobe's CMYK JPEGs hold. Null when there is no usable profile (`note`
// says why), or memory runs out.
BitmapPtr CmykBitmapToSrgb(FIBITMAP* cmyk, bool inverted, std::string& note);

// FreeImage's PNG reader leaves the iCCP chunk out: the profile of PNG
// bytes, attached to the bitmap when it has none.
void AttachPngProfile(FIBITMAP* bitmap, const uint8_t* data, size_t size);

// The sRGB profile lcms2 makes, as bytes.
const std::vector<uint8_t>& SrgbProfileBytes();

}  // namespace pixavon
