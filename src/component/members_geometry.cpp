// Members of the geometry family: resizing, cropping and canvas changes,
// flips and quarter turns, free rotation, straightening, shear and skew,
// insert, clear and opacity.
#include <cstdint>

#include "component/frame.h"
#include "component/invoker.h"
#include "geometry/clear_opacity.h"
#include "geometry/insert.h"
#include "geometry/rotate.h"
#include "geometry/shear.h"
#include "geometry/skew.h"
#include "geometry/transforms.h"

namespace pixavon {

namespace {

// Colour and opacity arguments whose default (-1) means the engine's setting.
int32_t ColorArg(const VARIANT& v) { return conv::Color(v, -1); }
int32_t OpacityArg(const VARIANT& v) { return conv::Int(v, -1); }

// Degrees are carried in single precision; a value that is not a number counts as 0.
float DegreesArg(const VARIANT& v) { return float(conv::ReadNumber(v).value_or(0.0)); }

// An unsigned corner coordinate kept within the signed range (larger values
// are clamped into the image anyway).
int32_t CornerArg(uint32_t v) { return v > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(v); }

InsertArgs ToInsertArgs(int nLeft, int nTop, const VARIANT& nOpacity, const VARIANT& nCropLeft, const VARIANT& nCropTop,
                        const VARIANT& nCropWidth, const VARIANT& nCropHeight, const VARIANT& nWidth,
                        const VARIANT& nHeight, const VARIANT& nResize, const VARIANT& nResample) {
  InsertArgs a;
  a.nLeft = nLeft;
  a.nTop = nTop;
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

HRESULT CPixavonImaging::Resize(unsigned int nWidth, unsigned int nHeight, const VARIANT& nResize,
                                const VARIANT& nResample, VARIANT_BOOL* pReturn) {
  int32_t mode = conv::Lookup(nResize, conv::kResize, 0);
  int32_t resample = conv::Lookup(nResample, conv::kInterpolation, 0);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Resize(e, nWidth, nHeight, mode, resample); });
}

HRESULT CPixavonImaging::Crop(unsigned int nLeft, unsigned int nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                              VARIANT_BOOL* pReturn) {
  uint32_t width = conv::UInt(nWidth, 0), height = conv::UInt(nHeight, 0);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Crop(e, nLeft, nTop, width, height); });
}

HRESULT CPixavonImaging::Expand(unsigned int nWidth, unsigned int nHeight, const VARIANT& nAnchor,
                                const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                VARIANT_BOOL* pReturn) {
  int32_t anchor = conv::Lookup(nAnchor, conv::kAnchor, 0);
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::Expand(e, nWidth, nHeight, anchor, color, opacity); });
}

HRESULT CPixavonImaging::Shrink(unsigned int nWidth, unsigned int nHeight, const VARIANT& nAnchor,
                                VARIANT_BOOL* pReturn) {
  int32_t anchor = conv::Lookup(nAnchor, conv::kAnchor, 0);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Shrink(e, nWidth, nHeight, anchor); });
}

HRESULT CPixavonImaging::FlipHorizontal(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                        const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FlipHorizontal(e, region); });
}

HRESULT CPixavonImaging::FlipVertical(const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                      const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::FlipVertical(e, region); });
}

HRESULT CPixavonImaging::RotateLeft(VARIANT_BOOL* pReturn) {
  return DoBool(*this, pReturn, [](CImagingEngine& e) { return ops::RotateLeft(e); });
}

HRESULT CPixavonImaging::RotateRight(VARIANT_BOOL* pReturn) {
  return DoBool(*this, pReturn, [](CImagingEngine& e) { return ops::RotateRight(e); });
}

// --- Rotation, shear and skew ---

HRESULT CPixavonImaging::Rotate(const VARIANT& nDegrees, const VARIANT& nRotation, const VARIANT& nBackgroundColor,
                                const VARIANT& nBackgroundOpacity, VARIANT_BOOL* pReturn) {
  float degrees = DegreesArg(nDegrees);
  int32_t mode = conv::Lookup(nRotation, conv::kRotation, 2);
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Rotate(e, degrees, mode, color, opacity); });
}

HRESULT CPixavonImaging::Straighten(const VARIANT& nDegrees, const VARIANT& nBackgroundColor,
                                    const VARIANT& nBackgroundOpacity, VARIANT_BOOL* pReturn) {
  float degrees = DegreesArg(nDegrees);
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Straighten(e, degrees, color, opacity); });
}

HRESULT CPixavonImaging::Shear(int nShearX, int nShearY, const VARIANT& bHighQuality, const VARIANT& nBackgroundColor,
                               const VARIANT& nBackgroundOpacity, const VARIANT& nLeft, const VARIANT& nTop,
                               const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  bool highQuality = conv::Flag(bHighQuality, true);
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::Shear(e, nShearX, nShearY, highQuality, color, opacity, region);
  });
}

HRESULT CPixavonImaging::Skew(unsigned int nLeftTopX, unsigned int nLeftTopY, const VARIANT& nLeftBottomX,
                              const VARIANT& nLeftBottomY, const VARIANT& nRightTopX, const VARIANT& nRightTopY,
                              const VARIANT& nRightBottomX, const VARIANT& nRightBottomY,
                              const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                              VARIANT_BOOL* pReturn) {
  SkewCorners c;
  c.leftTopX = CornerArg(nLeftTopX);
  c.leftTopY = CornerArg(nLeftTopY);
  c.leftBottomX = CornerArg(conv::UInt(nLeftBottomX, 0));
  c.leftBottomY = CornerArg(conv::UInt(nLeftBottomY, 0));
  c.rightTopX = CornerArg(conv::UInt(nRightTopX, 0));
  c.rightTopY = CornerArg(conv::UInt(nRightTopY, 0));
  c.rightBottomX = CornerArg(conv::UInt(nRightBottomX, 0));
  c.rightBottomY = CornerArg(conv::UInt(nRightBottomY, 0));
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Skew(e, c, color, opacity); });
}

// --- Clear and opacity ---

HRESULT CPixavonImaging::Clear(const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity, const VARIANT& nLeft,
                               const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                               VARIANT_BOOL* pReturn) {
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  Region rect = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Clear(e, color, opacity, rect); });
}

HRESULT CPixavonImaging::Opacity(unsigned int nOpacity, const VARIANT& nBackgroundColor,
                                 const VARIANT& nBackgroundOpacity, const VARIANT& nLeft, const VARIANT& nTop,
                                 const VARIANT& nWidth, const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  int32_t color = ColorArg(nBackgroundColor), opacity = OpacityArg(nBackgroundOpacity);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::Opacity(e, nOpacity, color, opacity, region); });
}

// --- Insert ---

#define PX_INSERT_ARGS                                                                                      \
  int nLeft, int nTop, const VARIANT &nOpacity, const VARIANT &nCropLeft, const VARIANT &nCropTop,          \
      const VARIANT &nCropWidth, const VARIANT &nCropHeight, const VARIANT &nWidth, const VARIANT &nHeight, \
      const VARIANT &nResize, const VARIANT &nResample, VARIANT_BOOL *pReturn
#define PX_INSERT_CONVERT \
  ToInsertArgs(nLeft, nTop, nOpacity, nCropLeft, nCropTop, nCropWidth, nCropHeight, nWidth, nHeight, nResize, nResample)

HRESULT CPixavonImaging::InsertFromFile(BSTR strFile, PX_INSERT_ARGS) {
  InsertArgs a = PX_INSERT_CONVERT;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::InsertFromFile(e, View(strFile), a); });
}

HRESULT CPixavonImaging::InsertFromStream(const VARIANT& pStream, PX_INSERT_ARGS) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    InsertArgs a = PX_INSERT_CONVERT;
    return ops::InsertFromStream(e, s.data, s.size, a);
  });
}

HRESULT CPixavonImaging::InsertFromBase64(BSTR strBase64, PX_INSERT_ARGS) {
  InsertArgs a = PX_INSERT_CONVERT;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::InsertFromBase64(e, View(strBase64), a); });
}

HRESULT CPixavonImaging::InsertFromSerializedStream(const VARIANT& pStream, PX_INSERT_ARGS) {
  return DoStreamArg(*this, pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    InsertArgs a = PX_INSERT_CONVERT;
    return ops::InsertFromSerializedStream(e, s.data, s.size, a);
  });
}

HRESULT CPixavonImaging::InsertFromURL(BSTR strURL, PX_INSERT_ARGS) {
  InsertArgs a = PX_INSERT_CONVERT;
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::InsertFromURL(e, View(strURL), a); });
}

#undef PX_INSERT_ARGS
#undef PX_INSERT_CONVERT

static const BindingRegistrar kRegistrar{
    PX_BIND(Resize),
    PX_BIND(Crop),
    PX_BIND(Expand),
    PX_BIND(Shrink),
    PX_BIND(FlipHorizontal),
    PX_BIND(FlipVertical),
    PX_BIND(RotateLeft),
    PX_BIND(RotateRight),
    PX_BIND(Rotate),
    PX_BIND(Straighten),
    PX_BIND(Shear),
    PX_BIND(Skew),
    PX_BIND(Clear),
    PX_BIND(Opacity),
    PX_BIND(InsertFromFile),
    PX_BIND(InsertFromStream),
    PX_BIND(InsertFromBase64),
    PX_BIND(InsertFromSerializedStream),
    PX_BIND(InsertFromURL),
};

}  // namespace pixavon
