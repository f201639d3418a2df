// Members of the drawing family: the pen settings, the shapes, the pixels,
// the cursor and the flood fill, the backgrounds and checkerboards, and the
// two members drawn with the same surface (RoundEdges, EffectButton).
#include "component/frame.h"
#include "component/member_args.h"
#include "compose/button.h"
#include "compose/round_edges.h"
#include "core/paths.h"
#include "core/pen.h"
#include "draw/background.h"
#include "draw/pixels.h"
#include "draw/shapes.h"

namespace pixavon {

namespace {

// The per-call pen, fill and gradient arguments, converted by their rows.
PenArgs ToPen(int32_t color, int32_t opacity, int32_t style, int32_t width, int32_t antiAliasing) {
  // Copies each pen argument into its PenArgs field unchanged. Unlike ToFill and ToGradient, the
  // colour is not masked to 24 bits. No cap field is assigned here, so the shape members that use
  // this helper pass no cap.
  PenArgs p;
  p.nColor = color;
  p.nOpacity = opacity;
  p.nStyle = style;
  p.nWidth = width;
  p.nAntiAliasing = antiAliasing;
  return p;
}

// Keeps only the low 24 bits of the colour and drops the top byte before the colour reaches the
// engine. For example, 0x80FF8000 becomes 0xFF8000 and -1 becomes 0xFFFFFF. Opacity passes through
// unchanged.
FillArgs ToFill(int32_t color, int32_t opacity) { return FillArgs{uint32_t(color) & 0xFFFFFF, opacity}; }

// Builds the two-colour gradient arguments. Both colours are masked to 24 bits as in ToFill, while
// the two opacities and the gradient kind go through as given.
GradientArgs ToGradient(int32_t colorA, int32_t colorB, int32_t opacityA, int32_t opacityB, int32_t gradient) {
  GradientArgs g;
  g.nColorA = uint32_t(colorA) & 0xFFFFFF;
  g.nColorB = uint32_t(colorB) & 0xFFFFFF;
  g.nOpacityA = opacityA;
  g.nOpacityB = opacityB;
  g.nGradient = gradient;
  return g;
}

}  // namespace

// --- Pen settings ---

PX_ADAPTER(SetPen) {
  // The pen is set on the engine inside the lambda handed to DoBool, which also gets pReturn. This
  // is the one call in this file that sets colour, opacity, style, width, anti-aliasing and cap
  // together in a single step.
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::SetPen(e, a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing, a.nPenCap);
  });
}

HRESULT CPixavonImaging::get_PenAntiAliasing(VARIANT_BOOL* p) { return GetBool(*this, p, ops::PenAntiAliasing); }
// Any nonzero value counts as on, so both 1 and -1 enable anti-aliasing; only 0 turns it off.
HRESULT CPixavonImaging::put_PenAntiAliasing(int32_t newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenAntiAliasing(e, newVal != 0); });
}
HRESULT CPixavonImaging::get_PenCap(int* p) { return GetValue(*this, p, ops::PenCap); }
HRESULT CPixavonImaging::put_PenCap(const VARIANT& newVal) {
  // The VARIANT is converted to an integer cap before DoVoid runs, so the lambda only sees the
  // converted value. Style and colour below follow the same order.
  int32_t cap = put_conv::PenCap::Get(newVal);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenCap(e, cap); });
}
// The colour is read back through GetUI4 as an unsigned 32-bit value. The setter accepts whatever
// VARIANT put_conv::PenColor turns into a uint32_t.
HRESULT CPixavonImaging::get_PenColor(VARIANT* p) { return GetUI4(*this, p, ops::PenColor); }
HRESULT CPixavonImaging::put_PenColor(const VARIANT& newVal) {
  uint32_t color = put_conv::PenColor::Get(newVal);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenColor(e, color); });
}
// Opacity and width take plain unsigned integers, with no VARIANT conversion, and are passed
// straight to the engine.
HRESULT CPixavonImaging::get_PenOpacity(unsigned int* p) { return GetValue(*this, p, ops::PenOpacity); }
HRESULT CPixavonImaging::put_PenOpacity(unsigned int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenOpacity(e, newVal); });
}
HRESULT CPixavonImaging::get_PenStyle(int* p) { return GetValue(*this, p, ops::PenStyle); }
HRESULT CPixavonImaging::put_PenStyle(const VARIANT& newVal) {
  int32_t style = put_conv::PenStyle::Get(newVal);
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenStyle(e, style); });
}
HRESULT CPixavonImaging::get_PenWidth(unsigned int* p) { return GetValue(*this, p, ops::PenWidth); }
HRESULT CPixavonImaging::put_PenWidth(unsigned int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetPenWidth(e, newVal); });
}

// --- Lines ---

PX_ADAPTER(DrawLine) {
  // The pen comes from this call's own arguments and is passed explicitly, together with the line
  // ends (nLeft, nTop) and (nRight, nBottom). The lambda captures pen by reference, so the pen
  // must stay alive until DoBool returns.
  PenArgs pen = ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawLine(e, a.nLeft, a.nTop, a.nRight, a.nBottom, pen); });
}

PX_ADAPTER(LineTo) {
  // LineTo and MoveTo pass only the point (nLeft, nTop) and have no pen argument of their own.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::LineTo(e, a.nLeft, a.nTop); });
}

PX_ADAPTER(MoveTo) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::MoveTo(e, a.nLeft, a.nTop); });
}

PX_ADAPTER(DrawArrow) {
  // The two caps nCapBegin and nCapEnd are passed separately from the pen, one for each end of the
  // line from (nLeft, nTop) to (nRight, nBottom).
  PenArgs pen = ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawArrow(e, a.nLeft, a.nTop, a.nRight, a.nBottom, a.nCapBegin, a.nCapEnd, pen);
  });
}

// --- Rectangles ---

PX_ADAPTER(DrawRectangle) {
  // Plain combines a fill with a border pen. The same four flavours (Plain, Border, Filled,
  // Gradient) repeat for every shape below and differ only in which ShapePaint factory builds the
  // paint.
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

// Border carries only the pen, so no fill arguments are read.
PX_ADAPTER(DrawRectangleBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawRectangleFilled) {
  // The second argument of Filled is fixed at false here. The round rectangle, ellipse, pie,
  // curve, polygon, rhombus and triangle Filled members pass a.bAntiAliasing instead.
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), false);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawRectangleGradient) {
  // The gradient rectangle also passes false rather than a.bAntiAliasing. ToGradient has already
  // masked both colours to 24 bits.
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), false);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

// --- Round rectangles ---

PX_ADAPTER(DrawRoundRectangle) {
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // nRadius is passed with the box (nLeft, nTop, nWidth, nHeight). All four round rectangle
    // members make this same call and differ only in paint.
    return ops::DrawRoundRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nRadius, paint);
  });
}

PX_ADAPTER(DrawRoundRectangleBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nRadius, paint);
  });
}

PX_ADAPTER(DrawRoundRectangleFilled) {
  // Here the anti-aliasing flag comes from a.bAntiAliasing. That flag is separate from the pen's
  // bPenAntiAliasing, which only the Plain and Border flavours read.
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nRadius, paint);
  });
}

PX_ADAPTER(DrawRoundRectangleGradient) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawRoundRectangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nRadius, paint);
  });
}

// --- Ellipses ---

PX_ADAPTER(DrawEllipse) {
  // The ellipse box is given as left, top, width and height, as for rectangles, not as two corners
  // like DrawLine.
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawEllipseBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawEllipseFilled) {
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawEllipseGradient) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawEllipse(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

// --- Pies and arcs ---

PX_ADAPTER(DrawPie) {
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // nAngleStart and nAngleSweep are passed as given. The pie members differ from the ellipse
    // ones only by these two values.
    return ops::DrawPie(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nAngleStart, a.nAngleSweep, paint);
  });
}

PX_ADAPTER(DrawPieBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nAngleStart, a.nAngleSweep, paint);
  });
}

PX_ADAPTER(DrawPieFilled) {
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nAngleStart, a.nAngleSweep, paint);
  });
}

PX_ADAPTER(DrawPieGradient) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawPie(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nAngleStart, a.nAngleSweep, paint);
  });
}

PX_ADAPTER(DrawArc) {
  // The arc takes only a pen, so it has no Filled or Gradient flavour. Its box and angles are
  // passed as in DrawPie.
  PenArgs pen = ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawArc(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nAngleStart, a.nAngleSweep, pen);
  });
}

PX_ADAPTER(DrawBezier) {
  // The four points are stored in order 1 to 4 in a fixed array. The lambda reads the array by
  // reference, which holds because the array outlives the DoBool call.
  const PointI points[4] = {{a.nX1, a.nY1}, {a.nX2, a.nY2}, {a.nX3, a.nY3}, {a.nX4, a.nY4}};
  PenArgs pen = ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawBezier(e, points, pen); });
}

// --- Curves and polygons ---

PX_ADAPTER(DrawCurve) {
  // The point list is parsed from the string before the engine is called, and the vector is
  // captured by reference. For this Plain curve the closed flag is fixed at true.
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, a.nTension, true, paint); });
}

PX_ADAPTER(DrawCurveBorder) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  // Only the border curve lets the caller choose open or closed, through a.bClosed. The Plain,
  // Filled and Gradient curves always pass true.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, a.nTension, a.bClosed, paint); });
}

PX_ADAPTER(DrawCurveFilled) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, a.nTension, true, paint); });
}

PX_ADAPTER(DrawCurveGradient) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawCurve(e, points, a.nTension, true, paint); });
}

PX_ADAPTER(DrawPolygon) {
  // Polygons use the same point parsing as curves but take no tension and no closed flag.
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

PX_ADAPTER(DrawPolygonBorder) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

PX_ADAPTER(DrawPolygonFilled) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

PX_ADAPTER(DrawPolygonGradient) {
  std::vector<PointI> points = ParsePoints(View(a.strPoints));
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawPolygon(e, points, paint); });
}

// --- Rhombi and triangles ---

PX_ADAPTER(DrawRhombus) {
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawRhombusBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawRhombusFilled) {
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawRhombusGradient) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawRhombus(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, paint); });
}

PX_ADAPTER(DrawTriangle) {
  ShapePaint paint = ShapePaint::Plain(ToFill(a.nFillColor, a.nFillOpacity),
                                       ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // nOrientation is passed with the box. The four triangle members differ only in paint.
    return ops::DrawTriangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nOrientation, paint);
  });
}

PX_ADAPTER(DrawTriangleBorder) {
  ShapePaint paint =
      ShapePaint::Border(ToPen(a.nPenColor, a.nPenOpacity, a.nPenStyle, a.nPenWidth, a.bPenAntiAliasing));
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nOrientation, paint);
  });
}

PX_ADAPTER(DrawTriangleFilled) {
  ShapePaint paint = ShapePaint::Filled(ToFill(a.nFillColor, a.nFillOpacity), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nOrientation, paint);
  });
}

PX_ADAPTER(DrawTriangleGradient) {
  ShapePaint paint =
      ShapePaint::Gradient(ToGradient(a.nColorA, a.nColorB, a.nOpacityA, a.nOpacityB, a.nGradient), a.bAntiAliasing);
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::DrawTriangle(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nOrientation, paint);
  });
}

// --- Pixels, cursor, flood fill ---

PX_ADAPTER(DrawPixel) {
  // DrawPixel and SetPixel take the same four values and pass the pen colour and opacity unmasked,
  // unlike ToFill. The two differ only in which ops function they call.
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::DrawPixel(e, a.nLeft, a.nTop, a.nPenColor, a.nPenOpacity); });
}

PX_ADAPTER(SetPixel) {
  return DoBool(o, pReturn,
                [&](CImagingEngine& e) { return ops::SetPixel(e, a.nLeft, a.nTop, a.nPenColor, a.nPenOpacity); });
}

PX_ADAPTER(GetPixelColor) {
  // The value from ops::GetPixelColor is returned through DoUI4 instead of DoBool.
  return DoUI4(o, pReturn, [&](CImagingEngine& e) { return ops::GetPixelColor(e, a.nLeft, a.nTop); });
}

PX_ADAPTER(DrawFloodFill) {
  FloodFillArgs fill;
  // Both the fill colour and the stop colour are masked to 24 bits; for example, a stop colour of
  // -1 becomes 0xFFFFFF. The replace flag, mode, tolerance and diagonal flag are copied as given.
  fill.nFillColor = uint32_t(a.nFillColor) & 0xFFFFFF;
  fill.nFillOpacity = a.nFillOpacity;
  fill.bFillReplace = a.bFillReplace;
  fill.nMode = a.nFill;
  fill.nTolerance = a.nTolerance;
  fill.nStopColor = uint32_t(a.nStopColor) & 0xFFFFFF;
  fill.bDiagonal = a.bDiagonal;
  // The fill starts from the point (nLeft, nTop), and the local fill struct is captured by
  // reference.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::DrawFloodFill(e, a.nLeft, a.nTop, fill); });
}

// Each cursor axis has its own getter and setter, so setting both coordinates takes two calls.
HRESULT CPixavonImaging::get_CursorX(int* p) { return GetValue(*this, p, ops::CursorX); }
HRESULT CPixavonImaging::put_CursorX(int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetCursorX(e, newVal); });
}
HRESULT CPixavonImaging::get_CursorY(int* p) { return GetValue(*this, p, ops::CursorY); }
HRESULT CPixavonImaging::put_CursorY(int newVal) {
  return DoVoid(*this, [&](CImagingEngine& e) { ops::SetCursorY(e, newVal); });
}

// --- Backgrounds ---

PX_ADAPTER(DrawBackground) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The region is built by RegionOf from this member's own arguments. The colour and both
    // opacities are passed unmasked.
    return ops::DrawBackground(e, a.nColor, a.nOpacity, a.nOverlayOpacity, RegionOf(a));
  });
}

PX_ADAPTER(DrawCheckerboard) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // nSize, the light and dark colours and both opacities go to the engine unchanged, together
    // with the RegionOf region.
    return ops::DrawCheckerboard(e, a.nSize, a.nColorLight, a.nColorDark, a.nOpacity, a.nOverlayOpacity, RegionOf(a));
  });
}

PX_ADAPTER(DrawRectangleTransparent) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // The box, the begin and end opacities, the gradient kind, and the background colour and
    // opacity are all passed unmasked.
    return ops::DrawRectangleTransparent(e, a.nLeft, a.nTop, a.nWidth, a.nHeight, a.nOpacityBegin, a.nOpacityEnd,
                                         a.nGradient, a.nBackgroundColor, a.nBackgroundOpacity);
  });
}

// --- Drawn with the surface elsewhere ---

PX_ADAPTER(RoundEdges) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // RoundEdges passes the radius, the anti-aliasing flag, the background colour and opacity, and
    // the RegionOf region.
    return ops::RoundEdges(e, a.nRadius, a.bAntiAliasing, a.nBackgroundColor, a.nBackgroundOpacity, RegionOf(a));
  });
}

PX_ADAPTER(EffectButton) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // EffectButton takes no region. It passes a size, the sunken and smooth flags, and a light and
    // a dark colour, each with its opacity.
    return ops::EffectButton(e, a.nSize, a.bSunken, a.bSmooth, a.nLightColor, a.nLightOpacity, a.nDarkColor,
                             a.nDarkOpacity);
  });
}

}  // namespace pixavon
