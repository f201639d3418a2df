// Members of the drawing family: the pen settings, the shapes, the pixels,
// the cursor and the flood fill, the backgrounds and checkerboards, and the
// two members drawn with the same surface (RoundEdges, EffectButton).
#include "component/frame.h"
#include "component/invoker.h"
#include "compose/round_edges.h"
#include "core/paths.h"
#include "core/pen.h"
#include "draw/background.h"
#include "draw/pixels.h"
#include "draw/shapes.h"
#include "effects/button.h"

namespace pixavon {

namespace {

// The optional per-call pen arguments, in their order.
PenArgs ToPen(const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
              const VARIANT& bPenAntiAliasing) {
  PenArgs p;
  p.nColor = conv::Color(nPenColor, -1);
  p.nOpacity = conv::Int(nPenOpacity, -1);
  p.nStyle = conv::Lookup(nPenStyle, conv::kPenStyle, 0);
  p.nWidth = conv::Int(nPenWidth, -1);
  p.nAntiAliasing = conv::Lookup(bPenAntiAliasing, conv::kTriState, -1);
  return p;
}

FillArgs ToFill(const VARIANT& nFillColor, const VARIANT& nFillOpacity) {
  return FillArgs{uint32_t(conv::Color(nFillColor, 0)) & 0xFFFFFF, conv::Int(nFillOpacity, 100)};
}

GradientArgs ToGradient(const VARIANT& nColorA, const VARIANT& nColorB, const VARIANT& nOpacityA,
                        const VARIANT& nOpacityB, const VARIANT& nGradient) {
  GradientArgs g;
  g.nColorA = uint32_t(conv::Color(nColorA, 0)) & 0xFFFFFF;
  g.nColorB = uint32_t(conv::Color(nColorB, 0)) & 0xFFFFFF;
  g.nOpacityA = conv::Int(nOpacityA, 100);
  g.nOpacityB = conv::Int(nOpacityB, 100);
  g.nGradient = conv::Lookup(nGradient, conv::kGradient, 0);
  return g;
}

bool AntiAliasing(const VARIANT& v) { return conv::Flag(v, true); }

}  // namespace

// --- Pen settings ---

HRESULT CPixavonImaging::SetPen(const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing, const VARIANT& nPenCap,
                                VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nPenColor, -1), opacity = conv::Int(nPenOpacity, -1);
  int32_t style = conv::Lookup(nPenStyle, conv::kPenStyle, 0), width = conv::Int(nPenWidth, -1);
  int32_t aa = conv::Lookup(bPenAntiAliasing, conv::kTriState, -1), cap = conv::Lookup(nPenCap, conv::kPenCap, 0);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::SetPen(e, color, opacity, style, width, aa, cap); });
}

HRESULT CPixavonImaging::get_PenAntiAliasing(VARIANT_BOOL* p) { return GetBool(*this, p, ops::PenAntiAliasing); }
HRESULT CPixavonImaging::put_PenAntiAliasing(int32_t newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenAntiAliasing(e, newVal != 0); });
}
HRESULT CPixavonImaging::get_PenCap(int* p) { return GetValue(*this, p, ops::PenCap); }
HRESULT CPixavonImaging::put_PenCap(const VARIANT& newVal) {
  int32_t cap = conv::Lookup(newVal, conv::kPenCap, 0);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenCap(e, cap); });
}
HRESULT CPixavonImaging::get_PenColor(VARIANT* p) { return GetUI4(*this, p, ops::PenColor); }
HRESULT CPixavonImaging::put_PenColor(const VARIANT& newVal) {
  uint32_t color = conv::UColor(newVal, 0);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenColor(e, color); });
}
HRESULT CPixavonImaging::get_PenOpacity(unsigned int* p) { return GetValue(*this, p, ops::PenOpacity); }
HRESULT CPixavonImaging::put_PenOpacity(unsigned int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenOpacity(e, newVal); });
}
HRESULT CPixavonImaging::get_PenStyle(int* p) { return GetValue(*this, p, ops::PenStyle); }
HRESULT CPixavonImaging::put_PenStyle(const VARIANT& newVal) {
  int32_t style = conv::Lookup(newVal, conv::kPenStyle, 0);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenStyle(e, style); });
}
HRESULT CPixavonImaging::get_PenWidth(unsigned int* p) { return GetValue(*this, p, ops::PenWidth); }
HRESULT CPixavonImaging::put_PenWidth(unsigned int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenWidth(e, newVal); });
}

// --- Lines ---

HRESULT CPixavonImaging::DrawLine(int nLeft, int nTop, int nRight, int nBottom, const VARIANT& nPenColor,
                                  const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                  const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  PenArgs pen = ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawLine(e, nLeft, nTop, nRight, nBottom, pen); });
}

HRESULT CPixavonImaging::LineTo(int nLeft, int nTop, VARIANT_BOOL* pReturn) {
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::LineTo(e, nLeft, nTop); });
}

HRESULT CPixavonImaging::MoveTo(int nLeft, int nTop, VARIANT_BOOL* pReturn) {
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::MoveTo(e, nLeft, nTop); });
}

HRESULT CPixavonImaging::DrawArrow(int nLeft, int nTop, int nRight, int nBottom, const VARIANT& nCapBegin,
                                   const VARIANT& nCapEnd, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                   const VARIANT& nPenStyle, const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                   VARIANT_BOOL* pReturn) {
  int32_t capBegin = conv::Lookup(nCapBegin, conv::kCap, kCapNone);
  int32_t capEnd = conv::Lookup(nCapEnd, conv::kCap, kCapArrow);
  PenArgs pen = ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawArrow(e, nLeft, nTop, nRight, nBottom, capBegin, capEnd, pen);
  });
}

// --- Rectangles ---

HRESULT CPixavonImaging::DrawRectangle(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                       const VARIANT& nFillColor, const VARIANT& nFillOpacity, const VARIANT& nPenColor,
                                       const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                       const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRectangleBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                             const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                             const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                             const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRectangleFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                             const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                             VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRectangleGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                               const VARIANT& nColorA, const VARIANT& nColorB, const VARIANT& nOpacityA,
                                               const VARIANT& nOpacityB, const VARIANT& nGradient,
                                               VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), false);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, nLeft, nTop, nWidth, nHeight, paint); });
}

// --- Round rectangles ---

HRESULT CPixavonImaging::DrawRoundRectangle(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                            unsigned int nRadius, const VARIANT& nFillColor,
                                            const VARIANT& nFillOpacity, const VARIANT& nPenColor,
                                            const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                            const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                            VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, nLeft, nTop, nWidth, nHeight, nRadius, paint);
  });
}

HRESULT CPixavonImaging::DrawRoundRectangleBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                                  unsigned int nRadius, const VARIANT& nPenColor,
                                                  const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                                  const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                                  VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, nLeft, nTop, nWidth, nHeight, nRadius, paint);
  });
}

HRESULT CPixavonImaging::DrawRoundRectangleFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                                  unsigned int nRadius, const VARIANT& nFillColor,
                                                  const VARIANT& nFillOpacity, const VARIANT& bAntiAliasing,
                                                  VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, nLeft, nTop, nWidth, nHeight, nRadius, paint);
  });
}

HRESULT CPixavonImaging::DrawRoundRectangleGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                                    unsigned int nRadius, const VARIANT& nColorA,
                                                    const VARIANT& nColorB, const VARIANT& nOpacityA,
                                                    const VARIANT& nOpacityB, const VARIANT& nGradient,
                                                    const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, nLeft, nTop, nWidth, nHeight, nRadius, paint);
  });
}

// --- Ellipses ---

HRESULT CPixavonImaging::DrawEllipse(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                     const VARIANT& nFillColor, const VARIANT& nFillOpacity, const VARIANT& nPenColor,
                                     const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                     const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawEllipseBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                           const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                           const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                           const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawEllipseFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                           const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                           const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawEllipseGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                             const VARIANT& nColorA, const VARIANT& nColorB, const VARIANT& nOpacityA,
                                             const VARIANT& nOpacityB, const VARIANT& nGradient,
                                             const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, nLeft, nTop, nWidth, nHeight, paint); });
}

// --- Pies and arcs ---

HRESULT CPixavonImaging::DrawPie(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight, int nAngleStart,
                                 int nAngleSweep, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                 const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                 const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, nLeft, nTop, nWidth, nHeight, nAngleStart, nAngleSweep, paint);
  });
}

HRESULT CPixavonImaging::DrawPieBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight, int nAngleStart,
                                       int nAngleSweep, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                       const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                       const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, nLeft, nTop, nWidth, nHeight, nAngleStart, nAngleSweep, paint);
  });
}

HRESULT CPixavonImaging::DrawPieFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight, int nAngleStart,
                                       int nAngleSweep, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                       const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, nLeft, nTop, nWidth, nHeight, nAngleStart, nAngleSweep, paint);
  });
}

HRESULT CPixavonImaging::DrawPieGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                         int nAngleStart, int nAngleSweep, const VARIANT& nColorA,
                                         const VARIANT& nColorB, const VARIANT& nOpacityA, const VARIANT& nOpacityB,
                                         const VARIANT& nGradient, const VARIANT& bAntiAliasing,
                                         VARIANT_BOOL* pReturn) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, nLeft, nTop, nWidth, nHeight, nAngleStart, nAngleSweep, paint);
  });
}

HRESULT CPixavonImaging::DrawArc(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight, int nAngleStart,
                                 int nAngleSweep, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                 const VARIANT& nPenStyle, const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                 VARIANT_BOOL* pReturn) {
  PenArgs pen = ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawArc(e, nLeft, nTop, nWidth, nHeight, nAngleStart, nAngleSweep, pen);
  });
}

HRESULT CPixavonImaging::DrawBezier(int nX1, int nY1, int nX2, int nY2, int nX3, int nY3, int nX4, int nY4,
                                    const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                    const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  const PointI points[4] = {{nX1, nY1}, {nX2, nY2}, {nX3, nY3}, {nX4, nY4}};
  PenArgs pen = ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawBezier(e, points, pen); });
}

// --- Curves and polygons ---

HRESULT CPixavonImaging::DrawCurve(BSTR strPoints, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                   const VARIANT& nTension, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                   const VARIANT& nPenStyle, const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                   VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  uint32_t tension = conv::UInt(nTension, 10);
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, tension, true, paint); });
}

HRESULT CPixavonImaging::DrawCurveBorder(BSTR strPoints, const VARIANT& bClosed, const VARIANT& nTension,
                                         const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                         const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                         VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  bool closed = conv::Flag(bClosed, false);
  uint32_t tension = conv::UInt(nTension, 10);
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, tension, closed, paint); });
}

HRESULT CPixavonImaging::DrawCurveFilled(BSTR strPoints, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                         const VARIANT& nTension, const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  uint32_t tension = conv::UInt(nTension, 10);
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, tension, true, paint); });
}

HRESULT CPixavonImaging::DrawCurveGradient(BSTR strPoints, const VARIANT& nColorA, const VARIANT& nColorB,
                                           const VARIANT& nOpacityA, const VARIANT& nOpacityB, const VARIANT& nGradient,
                                           const VARIANT& nTension, const VARIANT& bAntiAliasing,
                                           VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  uint32_t tension = conv::UInt(nTension, 10);
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, tension, true, paint); });
}

HRESULT CPixavonImaging::DrawPolygon(BSTR strPoints, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                     const VARIANT& nPenColor, const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                     const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

HRESULT CPixavonImaging::DrawPolygonBorder(BSTR strPoints, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                           const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                           const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

HRESULT CPixavonImaging::DrawPolygonFilled(BSTR strPoints, const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                           const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

HRESULT CPixavonImaging::DrawPolygonGradient(BSTR strPoints, const VARIANT& nColorA, const VARIANT& nColorB,
                                             const VARIANT& nOpacityA, const VARIANT& nOpacityB,
                                             const VARIANT& nGradient, const VARIANT& bAntiAliasing,
                                             VARIANT_BOOL* pReturn) {
  std::vector<PointI> points = ParsePoints(View(strPoints));
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

// --- Rhombi and triangles ---

HRESULT CPixavonImaging::DrawRhombus(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                     const VARIANT& nFillColor, const VARIANT& nFillOpacity, const VARIANT& nPenColor,
                                     const VARIANT& nPenOpacity, const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                     const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRhombusBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                           const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                           const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                           const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRhombusFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                           const VARIANT& nFillColor, const VARIANT& nFillOpacity,
                                           const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawRhombusGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                             const VARIANT& nColorA, const VARIANT& nColorB, const VARIANT& nOpacityA,
                                             const VARIANT& nOpacityB, const VARIANT& nGradient,
                                             const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, nLeft, nTop, nWidth, nHeight, paint); });
}

HRESULT CPixavonImaging::DrawTriangle(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                      const VARIANT& nOrientation, const VARIANT& nFillColor,
                                      const VARIANT& nFillOpacity, const VARIANT& nPenColor, const VARIANT& nPenOpacity,
                                      const VARIANT& nPenStyle, const VARIANT& nPenWidth,
                                      const VARIANT& bPenAntiAliasing, VARIANT_BOOL* pReturn) {
  int32_t orientation = conv::Lookup(nOrientation, conv::kDirection, kTopBottom);
  ShapePaint paint = ShapePaint::Plain(ToFill(nFillColor, nFillOpacity),
                                       ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, nLeft, nTop, nWidth, nHeight, orientation, paint);
  });
}

HRESULT CPixavonImaging::DrawTriangleBorder(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                            const VARIANT& nOrientation, const VARIANT& nPenColor,
                                            const VARIANT& nPenOpacity, const VARIANT& nPenStyle,
                                            const VARIANT& nPenWidth, const VARIANT& bPenAntiAliasing,
                                            VARIANT_BOOL* pReturn) {
  int32_t orientation = conv::Lookup(nOrientation, conv::kDirection, kTopBottom);
  ShapePaint paint = ShapePaint::Border(ToPen(nPenColor, nPenOpacity, nPenStyle, nPenWidth, bPenAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, nLeft, nTop, nWidth, nHeight, orientation, paint);
  });
}

HRESULT CPixavonImaging::DrawTriangleFilled(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                            const VARIANT& nOrientation, const VARIANT& nFillColor,
                                            const VARIANT& nFillOpacity, const VARIANT& bAntiAliasing,
                                            VARIANT_BOOL* pReturn) {
  int32_t orientation = conv::Lookup(nOrientation, conv::kDirection, kTopBottom);
  ShapePaint paint = ShapePaint::Filled(ToFill(nFillColor, nFillOpacity), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, nLeft, nTop, nWidth, nHeight, orientation, paint);
  });
}

HRESULT CPixavonImaging::DrawTriangleGradient(int nLeft, int nTop, unsigned int nWidth, unsigned int nHeight,
                                              const VARIANT& nOrientation, const VARIANT& nColorA,
                                              const VARIANT& nColorB, const VARIANT& nOpacityA,
                                              const VARIANT& nOpacityB, const VARIANT& nGradient,
                                              const VARIANT& bAntiAliasing, VARIANT_BOOL* pReturn) {
  int32_t orientation = conv::Lookup(nOrientation, conv::kDirection, kTopBottom);
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(nColorA, nColorB, nOpacityA, nOpacityB, nGradient), AntiAliasing(bAntiAliasing));
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, nLeft, nTop, nWidth, nHeight, orientation, paint);
  });
}

// --- Pixels, cursor, flood fill ---

HRESULT CPixavonImaging::DrawPixel(unsigned int nLeft, unsigned int nTop, const VARIANT& nPenColor,
                                   const VARIANT& nPenOpacity, VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nPenColor, -1), opacity = conv::Int(nPenOpacity, -1);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawPixel(e, nLeft, nTop, color, opacity); });
}

HRESULT CPixavonImaging::SetPixel(unsigned int nLeft, unsigned int nTop, const VARIANT& nPenColor,
                                  const VARIANT& nPenOpacity, VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nPenColor, -1), opacity = conv::Int(nPenOpacity, -1);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::SetPixel(e, nLeft, nTop, color, opacity); });
}

HRESULT CPixavonImaging::GetPixelColor(unsigned int nLeft, unsigned int nTop, VARIANT* pReturn) {
  return DoUI4(*this, pReturn, [&](CImagingEngine& e) { return ops::GetPixelColor(e, nLeft, nTop); });
}

HRESULT CPixavonImaging::DrawFloodFill(unsigned int nLeft, unsigned int nTop, const VARIANT& nFillColor,
                                       const VARIANT& nFillOpacity, const VARIANT& bFillReplace, const VARIANT& nFill,
                                       const VARIANT& nTolerance, const VARIANT& nStopColor, const VARIANT& bDiagonal,
                                       VARIANT_BOOL* pReturn) {
  FloodFillArgs a;
  a.nFillColor = uint32_t(conv::Color(nFillColor, 0)) & 0xFFFFFF;
  a.nFillOpacity = conv::Int(nFillOpacity, 100);
  a.bFillReplace = conv::Flag(bFillReplace, true);
  a.nMode = conv::Lookup(nFill, conv::kFill, kFloodOver);
  a.nTolerance = conv::UIntBounded(nTolerance, 0, std::nullopt, 255);
  a.nStopColor = uint32_t(conv::Color(nStopColor, 0)) & 0xFFFFFF;
  a.bDiagonal = conv::Flag(bDiagonal, false);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::DrawFloodFill(e, nLeft, nTop, a); });
}

HRESULT CPixavonImaging::get_CursorX(int* p) { return GetValue(*this, p, ops::CursorX); }
HRESULT CPixavonImaging::put_CursorX(int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetCursorX(e, newVal); });
}
HRESULT CPixavonImaging::get_CursorY(int* p) { return GetValue(*this, p, ops::CursorY); }
HRESULT CPixavonImaging::put_CursorY(int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetCursorY(e, newVal); });
}

// --- Backgrounds ---

HRESULT CPixavonImaging::DrawBackground(const VARIANT& nColor, const VARIANT& nOpacity, const VARIANT& nOverlayOpacity,
                                        const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                        const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  int32_t color = conv::Color(nColor, -1), opacity = conv::Int(nOpacity, -1);
  int32_t overlay = conv::Int(nOverlayOpacity, 100);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::DrawBackground(e, color, opacity, overlay, region); });
}

HRESULT CPixavonImaging::DrawCheckerboard(const VARIANT& nSize, const VARIANT& nColorLight, const VARIANT& nColorDark,
                                          const VARIANT& nOpacity, const VARIANT& nOverlayOpacity, const VARIANT& nLeft,
                                          const VARIANT& nTop, const VARIANT& nWidth, const VARIANT& nHeight,
                                          VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 8);
  int32_t light = conv::Color(nColorLight, -1), dark = conv::Color(nColorDark, -1);
  int32_t opacity = conv::Int(nOpacity, 100), overlay = conv::Int(nOverlayOpacity, 100);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawCheckerboard(e, size, light, dark, opacity, overlay, region);
  });
}

HRESULT CPixavonImaging::DrawRectangleTransparent(unsigned int nLeft, unsigned int nTop, unsigned int nWidth,
                                                  unsigned int nHeight, const VARIANT& nOpacityBegin,
                                                  const VARIANT& nOpacityEnd, const VARIANT& nGradient,
                                                  const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                                  VARIANT_BOOL* pReturn) {
  int32_t begin = conv::Int(nOpacityBegin, 0), end = conv::Int(nOpacityEnd, 100);
  int32_t gradient = conv::Lookup(nGradient, conv::kGradient, 0);
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRectangleTransparent(e, nLeft, nTop, nWidth, nHeight, begin, end, gradient, color, opacity);
  });
}

// --- Drawn with the surface elsewhere ---

HRESULT CPixavonImaging::RoundEdges(const VARIANT& nRadius, const VARIANT& bAntiAliasing,
                                    const VARIANT& nBackgroundColor, const VARIANT& nBackgroundOpacity,
                                    const VARIANT& nLeft, const VARIANT& nTop, const VARIANT& nWidth,
                                    const VARIANT& nHeight, VARIANT_BOOL* pReturn) {
  uint32_t radius = conv::UInt(nRadius, 10);
  bool aa = conv::Flag(bAntiAliasing, true);
  int32_t color = conv::Color(nBackgroundColor, -1), opacity = conv::Int(nBackgroundOpacity, -1);
  Region region = conv::ToRegion(nLeft, nTop, nWidth, nHeight);
  return DoBool(*this, pReturn,
                [&](CImagingEngine& e) { return ops::RoundEdges(e, radius, aa, color, opacity, region); });
}

HRESULT CPixavonImaging::EffectButton(const VARIANT& nSize, const VARIANT& bSunken, const VARIANT& bSmooth,
                                      const VARIANT& nLightColor, const VARIANT& nLightOpacity,
                                      const VARIANT& nDarkColor, const VARIANT& nDarkOpacity, VARIANT_BOOL* pReturn) {
  uint32_t size = conv::UInt(nSize, 10);
  bool sunken = conv::Flag(bSunken, false), smooth = conv::Flag(bSmooth, true);
  int32_t light = conv::Color(nLightColor, 0xFFFFFF), lightOpacity = conv::Int(nLightOpacity, 85);
  int32_t dark = conv::Color(nDarkColor, 0), darkOpacity = conv::Int(nDarkOpacity, 85);
  return DoBool(*this, pReturn, [&](CImagingEngine& e) {
    return ops::EffectButton(e, size, sunken, smooth, light, lightOpacity, dark, darkOpacity);
  });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(SetPen),
    PX_BIND_PROP(PenAntiAliasing),
    PX_BIND_PROP(PenCap),
    PX_BIND_PROP(PenColor),
    PX_BIND_PROP(PenOpacity),
    PX_BIND_PROP(PenStyle),
    PX_BIND_PROP(PenWidth),
    PX_BIND(DrawLine),
    PX_BIND(LineTo),
    PX_BIND(MoveTo),
    PX_BIND(DrawArrow),
    PX_BIND(DrawRectangle),
    PX_BIND(DrawRectangleBorder),
    PX_BIND(DrawRectangleFilled),
    PX_BIND(DrawRectangleGradient),
    PX_BIND(DrawRoundRectangle),
    PX_BIND(DrawRoundRectangleBorder),
    PX_BIND(DrawRoundRectangleFilled),
    PX_BIND(DrawRoundRectangleGradient),
    PX_BIND(DrawEllipse),
    PX_BIND(DrawEllipseBorder),
    PX_BIND(DrawEllipseFilled),
    PX_BIND(DrawEllipseGradient),
    PX_BIND(DrawPie),
    PX_BIND(DrawPieBorder),
    PX_BIND(DrawPieFilled),
    PX_BIND(DrawPieGradient),
    PX_BIND(DrawArc),
    PX_BIND(DrawBezier),
    PX_BIND(DrawCurve),
    PX_BIND(DrawCurveBorder),
    PX_BIND(DrawCurveFilled),
    PX_BIND(DrawCurveGradient),
    PX_BIND(DrawPolygon),
    PX_BIND(DrawPolygonBorder),
    PX_BIND(DrawPolygonFilled),
    PX_BIND(DrawPolygonGradient),
    PX_BIND(DrawRhombus),
    PX_BIND(DrawRhombusBorder),
    PX_BIND(DrawRhombusFilled),
    PX_BIND(DrawRhombusGradient),
    PX_BIND(DrawTriangle),
    PX_BIND(DrawTriangleBorder),
    PX_BIND(DrawTriangleFilled),
    PX_BIND(DrawTriangleGradient),
    PX_BIND(DrawPixel),
    PX_BIND(SetPixel),
    PX_BIND(GetPixelColor),
    PX_BIND(DrawFloodFill),
    PX_BIND_PROP(CursorX),
    PX_BIND_PROP(CursorY),
    PX_BIND(DrawBackground),
    PX_BIND(DrawCheckerboard),
    PX_BIND(DrawRectangleTransparent),
    PX_BIND(RoundEdges),
    PX_BIND(EffectButton),
};

}  // namespace pixavon
