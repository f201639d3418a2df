// The shape members: lines, arrows, rectangles, rounded rectangles, ellipses,
// pies, arcs, Bezier splines, cardinal-spline curves, polygons, rhombi and
// triangles, in their plain (fill and outline), Border (outline), Filled and
// Gradient forms.
//
// Every shape runs one frame: the surface must exist (an image of 24 or 32
// bits and a ready renderer) and the member's size precondition hold, else
// false and nothing drawn; the per-call pen and fill resolve; the member's
// quality preset applies; the fill comes first and the outline is drawn only
// after a successful fill; the result is true when every operation
// succeeded. Only LineTo and MoveTo change state (the drawing cursor).
#pragma once

#include <cstdint>
#include <span>

#include "core/paths.h"
#include "core/pen.h"
#include "engine/engine.h"

namespace pixavon {

enum class ShapeForm { Plain, Border, Filled, Gradient };

// What a shape member paints with: the form and the arguments that form takes.
struct ShapePaint {
  ShapeForm form = ShapeForm::Plain;
  PenArgs pen;                // Plain and Border
  FillArgs fill;              // Plain and Filled
  GradientArgs gradient;      // Gradient
  bool bAntiAliasing = true;  // Filled and Gradient

  static ShapePaint Plain(const FillArgs& f, const PenArgs& p) { return {ShapeForm::Plain, p, f, {}, true}; }
  static ShapePaint Border(const PenArgs& p) { return {ShapeForm::Border, p, {}, {}, true}; }
  static ShapePaint Filled(const FillArgs& f, bool aa) { return {ShapeForm::Filled, {}, f, {}, aa}; }
  static ShapePaint Gradient(const GradientArgs& g, bool aa) { return {ShapeForm::Gradient, {}, {}, g, aa}; }
};

// Line end caps of DrawArrow (cap table values).
enum ArrowCap : int32_t {
  kCapDefault = 0,
  kCapNone = 1,
  kCapArrow = 2,
  kCapCircle = 3,
  kCapDiamond = 4,
  kCapSquare = 5,
  kCapPoint = 6,
  kCapRound = 7,
  kCapTriangle = 8
};

// Triangle orientations (direction table): where the apex points.
enum TriangleDirection : int32_t { kTopBottom = 0, kBottomTop = 1, kLeftRight = 2, kRightLeft = 3 };

namespace ops {

bool DrawLine(CImagingEngine& e, int nLeft, int nTop, int nRight, int nBottom, const PenArgs& pen);
// The line from the cursor with the pen settings; the cursor moves to the end
// whatever the result.
bool LineTo(CImagingEngine& e, int nLeft, int nTop);
bool MoveTo(CImagingEngine& e, int nLeft, int nTop);
bool DrawArrow(CImagingEngine& e, int nLeft, int nTop, int nRight, int nBottom, int32_t nCapBegin, int32_t nCapEnd,
               const PenArgs& pen);

bool DrawRectangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint);
bool DrawRoundRectangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, unsigned nRadius,
                        const ShapePaint& paint);
bool DrawEllipse(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint);
// Angles from 12 o'clock, clockwise; a sweep of a whole turn draws the ellipse.
bool DrawPie(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int nAngleStart,
             int nAngleSweep, const ShapePaint& paint);
bool DrawArc(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int nAngleStart,
             int nAngleSweep, const PenArgs& pen);
bool DrawBezier(CImagingEngine& e, const PointI (&points)[4], const PenArgs& pen);
// DrawCurve (Plain), DrawCurveFilled, DrawCurveGradient: the closed spline.
// DrawCurveBorder: Border, open unless bClosed. nTension / 10 is the tension.
bool DrawCurve(CImagingEngine& e, std::span<const PointI> points, uint32_t nTension, bool bClosed,
               const ShapePaint& paint);
bool DrawPolygon(CImagingEngine& e, std::span<const PointI> points, const ShapePaint& paint);
bool DrawRhombus(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint);
bool DrawTriangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int32_t nOrientation,
                  const ShapePaint& paint);

}  // namespace ops
}  // namespace pixavon
