// Members of the geometry family: resizing, cropping and canvas changes,
// flips and quarter turns, free rotation, straightening, shear and skew,
// insert, clear and opacity.
#include <cstdint>

#include "component/frame.h"
#include "component/member_args.h"
#include "geometry/clear_opacity.h"
#include "geometry/insert.h"
#include "geometry/rotate.h"
#include "geometry/shear.h"
#include "geometry/skew.h"
#include "geometry/transforms.h"

namespace pixavon {

namespace {

// Colour and opacity arguments whose default (-1) means the engine's setting.

// Degrees are carried in single precision; a value that is not a number counts as 0.
float DegreesArg(const VARIANT& v) { return float(conv::ReadNumber(v).value_or(0.0)); }

// An unsigned corner coordinate kept within the signed range (larger values
// are clamped into the image anyway).
int32_t CornerArg(uint32_t v) { return v > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(v); }

// Gathers the VARIANT arguments shared by every Insert member into one InsertArgs. Only the left
// and top positions arrive as plain integers; each other value is converted with the default given
// beside it.
InsertArgs ToInsertArgs(int nLeft, int nTop, const VARIANT& nOpacity, const VARIANT& nCropLeft, const VARIANT& nCropTop,
                        const VARIANT& nCropWidth, const VARIANT& nCropHeight, const VARIANT& nWidth,
                        const VARIANT& nHeight, const VARIANT& nResize, const VARIANT& nResample) {
  InsertArgs a;
  a.nLeft = nLeft;
  a.nTop = nTop;
  // Opacity defaults to 100 and the crop and target sizes below default to 0. Resize and resample
  // are looked up in conv::kResize and conv::kInterpolation, with 0 as the fallback.
  a.nOpacity = conv::Int(nOpacity, 100);
  a.nCropLeft = conv::UInt(nCropLeft, 0);
  a.nCropTop = conv::UInt(nCropTop, 0);
  a.nCropWidth = conv::UInt(nCropWidth, 0);
  a.nCropHeight = conv::UInt(nCropHeight, 0);
  a.nWidth = conv::UInt(nWidth, 0);
  a.nHeight = conv::UInt(nHeight, 0);
  a.nResize = conv::Lookup(nResize, conv::kResize, 0);
  a.nResample = conv::Lookup(nResample, conv::kInterpolation, 0);
  return a;
}

}  // namespace

// --- Transforms ---

PX_ADAPTER(Resize) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::Resize(e, a.nWidth, a.nHeight, a.nResize, a.nResample); });
}

PX_ADAPTER(Crop) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Crop(e, a.nLeft, a.nTop, a.nWidth, a.nHeight); });
}

PX_ADAPTER(Expand) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Expand(e, a.nWidth, a.nHeight, a.nAnchor, a.nBackgroundColor, a.nBackgroundOpacity);
  });
}

PX_ADAPTER(Shrink) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::Shrink(e, a.nWidth, a.nHeight, a.nAnchor); });
}

PX_ADAPTER(FlipHorizontal) {
  // RegionOf builds the region from this member's own arguments; Shear, Clear, Opacity and the
  // save members pass it the same way.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FlipHorizontal(e, RegionOf(a)); });
}

PX_ADAPTER(FlipVertical) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::FlipVertical(e, RegionOf(a)); });
}

PX_ADAPTER(RotateLeft) {
  // No arguments are used, so the lambda captures nothing.
  return DoBool(o, pReturn, [](CImagingEngine& e) { return ops::RotateLeft(e); });
}

PX_ADAPTER(RotateRight) {
  return DoBool(o, pReturn, [](CImagingEngine& e) { return ops::RotateRight(e); });
}

// --- Rotation, shear and skew ---

PX_ADAPTER(Rotate) {
  // Degrees are converted once, outside the engine callback, and then captured by reference; a
  // VARIANT holding 12.5 gives 12.5f.
  float degrees = DegreesArg(a.nDegrees);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Rotate(e, degrees, a.nRotation, a.nBackgroundColor, a.nBackgroundOpacity);
  });
}

PX_ADAPTER(Straighten) {
  // Uses the same degree conversion as Rotate but takes no rotation mode.
  float degrees = DegreesArg(a.nDegrees);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Straighten(e, degrees, a.nBackgroundColor, a.nBackgroundOpacity);
  });
}

PX_ADAPTER(Shear) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Shear(e, a.nShearX, a.nShearY, a.bHighQuality, a.nBackgroundColor, a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(Skew) {
  // Each of the eight corner coordinates goes through CornerArg: 100 stays 100, while 4294967295
  // becomes 2147483647 instead of wrapping to -1 in an int32.
  SkewCorners c;
  c.leftTopX = CornerArg(a.nLeftTopX);
  c.leftTopY = CornerArg(a.nLeftTopY);
  c.leftBottomX = CornerArg(a.nLeftBottomX);
  c.leftBottomY = CornerArg(a.nLeftBottomY);
  c.rightTopX = CornerArg(a.nRightTopX);
  c.rightTopY = CornerArg(a.nRightTopY);
  c.rightBottomX = CornerArg(a.nRightBottomX);
  c.rightBottomY = CornerArg(a.nRightBottomY);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::Skew(e, c, a.nBackgroundColor, a.nBackgroundOpacity); });
}

// --- Clear and opacity ---

PX_ADAPTER(Clear) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // Clear and Opacity both take the background colour and opacity plus the region; Opacity also
    // takes the target opacity, passed before them.
    return ops::Clear(e, a.nBackgroundColor, a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(Opacity) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Opacity(e, a.nOpacity, a.nBackgroundColor, a.nBackgroundOpacity, RegionOf(a));
  });
}

// --- Insert ---

#define PX_INSERT_CONVERT                                                                                              \
  ToInsertArgs(a.nLeft, a.nTop, a.nOpacity, a.nCropLeft, a.nCropTop, a.nCropWidth, a.nCropHeight, a.nWidth, a.nHeight, \
               a.nResize, a.nResample)

PX_ADAPTER(InsertFromFile) {
  // PX_INSERT_CONVERT expands to a ToInsertArgs call on this member's arguments, so every Insert
  // adapter needs the same eleven argument fields.
  InsertArgs insert = PX_INSERT_CONVERT;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::InsertFromFile(e, View(a.strFile), insert); });
}

PX_ADAPTER(InsertFromStream) {
  // For stream sources the conversion sits inside the callback, so it runs only when DoStreamArg
  // calls it with the stream's data and size.
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    InsertArgs insert = PX_INSERT_CONVERT;
    return ops::InsertFromStream(e, s.data, s.size, insert);
  });
}

PX_ADAPTER(InsertFromBase64) {
  InsertArgs insert = PX_INSERT_CONVERT;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::InsertFromBase64(e, View(a.strBase64), insert); });
}

PX_ADAPTER(InsertFromSerializedStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    InsertArgs insert = PX_INSERT_CONVERT;
    return ops::InsertFromSerializedStream(e, s.data, s.size, insert);
  });
}

PX_ADAPTER(InsertFromURL) {
  // The URL, file and Base64 sources convert the insert arguments before DoBool and pass the
  // source text as a view.
  InsertArgs insert = PX_INSERT_CONVERT;
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::InsertFromURL(e, View(a.strURL), insert); });
}

#undef PX_INSERT_CONVERT

}  // namespace pixavon
