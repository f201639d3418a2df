/*
 * Turns each shape member into one drawing frame on the engine's surface. Most members first
 * refuse geometry outside kMaxCoordinate and empty or too small boxes, then resolve the per-call
 * pen, pick a quality preset and hand lambdas that build the fill and outline paths to PaintShape,
 * which opens a CDrawCall, fills, strokes and commits. Lines and arrows take their own route
 * through Line, which draws a lone pixel directly and composes caps in a group so that the pen's
 * opacity applies once. Curves and polygons have their point count checked against the policy
 * before any path is built.
 */
#include "draw/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/surface.h"
#include "engine/error.h"
#include "platform/policy.h"

namespace pixavon {

namespace {

// The gradient rectangle in 64-bit integers, so a polygon's extent taken from int points cannot
// overflow; members without a gradient pass an all-zero RectI that PaintShape never reads.
struct RectI {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

// Geometry beyond this distance from the origin is outside what the
// rasteriser represents exactly (its coordinates are fixed-point); such a
// shape is refused rather than drawn wrongly.
constexpr double kMaxCoordinate = 4194304.0;  // 2^22 pixels

// NaN is refused too, because the test is a negated pair of comparisons that NaN never satisfies.
bool InRange(std::initializer_list<double> values) {
  for (double v : values)
    if (!(v >= -kMaxCoordinate && v <= kMaxCoordinate)) return false;
  return true;
}
// The policy's max_path_points: the rasteriser works on a path in one call
// that no time limit can stop (a million crossing edges took minutes), so a
// longer path is refused before it is built.
bool PathPointsAllowed(size_t n) {
  // A limit of 0 means no limit; with a limit of 1000 a 1000-point path passes and a 1001-point
  // path is reported as TooLarge through NoteFailure, whose result is returned.
  const uint64_t most = CurrentPolicy()->maxPathPoints;
  if (most == 0 || n <= most) return true;
  return NoteFailure(ErrorCode::TooLarge, "a path of " + std::to_string(n) + " points exceeds max_path_points (" +
                                              std::to_string(most) + ")");
}

// The far corner is summed in double so x + w cannot overflow int; x = 4194300 with w = 10 gives a
// right edge of 4194310 and is refused.
bool BoxInRange(int x, int y, unsigned w, unsigned h) {
  return InRange({double(x), double(y), double(x) + double(w), double(y) + double(h)});
}
bool PointsInRange(std::span<const PointF> points) {
  for (const PointF& p : points)
    if (!InRange({p.x, p.y})) return false;
  return true;
}

// Limits an angle to one whole turn either way; 720 becomes 360 and -500 becomes -360.
int ClampAngle(int a) { return a < -360 ? -360 : (a > 360 ? 360 : a); }

// The quality preset of a shape member: pen forms take the pen's
// anti-aliasing and the member's pixel offset; Filled and Gradient forms take
// bAntiAliasing and the high-quality offset.
DrawQuality QualityOf(const ShapePaint& paint, const Pen& pen, bool bPenFormsHighQualityOffset) {
  if (paint.form == ShapeForm::Plain || paint.form == ShapeForm::Border)
    return DrawQuality{pen.bAntiAlias, bPenFormsHighQualityOffset};
  return DrawQuality{paint.bAntiAliasing, true};
}

// The frame of a shape member: fill first (plain colour or gradient), then
// the outline when the fill succeeded. `fillPath` and `outlinePath` build
// the paths; `gradient` is the gradient rectangle.
template <typename FillPath, typename OutlinePath>
bool PaintShape(CImagingEngine& e, const ShapePaint& paint, const Pen& pen, const DrawQuality& quality,
                PenAlignment alignment, FillPath&& fillPath, OutlinePath&& outlinePath, const RectI& gradient) {
  // When the surface or renderer is not ready, Ok is false and the member returns before drawing
  // anything.
  CDrawCall call(e);
  if (!call.Ok()) return false;
  call.SetQuality(quality);
  cairo_t* cr = call.Context();
  // Even-odd is set once for the frame, so where a self-crossing polygon or curve overlaps itself
  // the region is left unfilled.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  bool ok = true;
  if (paint.form == ShapeForm::Plain || paint.form == ShapeForm::Filled) {
    // Clearing the path first keeps anything left in the context out of this fill.
    cairo_new_path(cr);
    fillPath(cr);
    SetSourceArgb(cr, FillArgb(paint.fill));
    cairo_fill(cr);
    ok = call.Good();
  } else if (paint.form == ShapeForm::Gradient) {
    const GradientArgs& g = paint.gradient;
    cairo_pattern_t* pattern =
        MakeLinearGradient(MakeArgb(g.nColorA & 0xFFFFFF, g.nOpacityA), MakeArgb(g.nColorB & 0xFFFFFF, g.nOpacityB),
                           g.nGradient, double(gradient.x), double(gradient.y), double(gradient.w), double(gradient.h));
    // Without a pattern neither fill nor outline is drawn, but the frame is still committed below.
    if (!pattern) {
      ok = false;
    } else {
      cairo_new_path(cr);
      fillPath(cr);
      cairo_set_source(cr, pattern);
      cairo_fill(cr);
      // cairo_set_source keeps its own reference, so the pattern can be released right after the
      // fill.
      cairo_pattern_destroy(pattern);
      ok = call.Good();
    }
  }
  // Filled and Gradient end after the fill; Border skipped the fill, so ok is still true and only
  // the outline is drawn.
  if (ok && (paint.form == ShapeForm::Plain || paint.form == ShapeForm::Border)) {
    cairo_new_path(cr);
    outlinePath(cr);
    StrokePath(cr, pen, alignment);
    ok = call.Good();
  }
  // Commit runs even after a failed step so the frame is always closed; the member reports true
  // only when every step and the commit succeeded.
  bool committed = call.Commit();
  return ok && committed;
}

// A shape whose fill and outline share one path.
template <typename Path>
bool PaintShape(CImagingEngine& e, const ShapePaint& paint, const Pen& pen, const DrawQuality& quality,
                PenAlignment alignment, Path&& path, const RectI& gradient) {
  // The same callable is invoked twice, once to build the fill path and once to build the outline
  // path.
  return PaintShape(e, paint, pen, quality, alignment, path, path, gradient);
}

// A one-pixel pen is stroked centred on the path; every other width uses Inset alignment.
PenAlignment InsetUnlessThin(const Pen& pen) { return pen.nWidth == 1 ? PenAlignment::Center : PenAlignment::Inset; }

std::vector<PointF> ToFloat(std::span<const PointI> points) {
  std::vector<PointF> out;
  out.reserve(points.size());
  for (const PointI& p : points) out.push_back(PointF{double(p.x), double(p.y)});
  return out;
}

// --- Arrow caps ---

// Adds the shape of a line-end cap at `end`, `dir` being the unit direction
// pointing out of the line there. Anchor caps are centred on the end point
// and scale with the pen; the others extend the line by half its width.
void AddCap(cairo_t* cr, int32_t cap, PointF end, PointF dir, double width) {
  // n is dir turned a quarter turn, the across axis of the cap; at(along, across) maps cap-local
  // offsets to image points.
  const PointF n{-dir.y, dir.x};
  auto at = [&](double along, double across) {
    return PointF{end.x + dir.x * along + n.x * across, end.y + dir.y * along + n.y * across};
  };
  // For a pen of width 4, h = 2 and a = 9: an arrow's tip lies 9 beyond the end and its base 9
  // behind it, spanning 9 to either side.
  const double h = width / 2, a = 2 * width + 1;
  auto polygon = [&](std::initializer_list<PointF> pts) {
    std::vector<PointF> v(pts);
    AddPolygon(cr, v);
  };
  switch (cap) {
    case kCapArrow: polygon({at(a, 0), at(-a, a), at(-a, -a)}); break;
    case kCapCircle: AddEllipse(cr, end.x - a, end.y - a, 2 * a, 2 * a); break;
    case kCapDiamond: polygon({at(a, 0), at(0, a), at(-a, 0), at(0, -a)}); break;
    case kCapSquare: polygon({at(a, a), at(a, -a), at(-a, -a), at(-a, a)}); break;
    case kCapPoint: polygon({at(0, h), at(h, h), at(h, -h), at(0, -h)}); break;
    case kCapRound: AddEllipse(cr, end.x - h, end.y - h, 2 * h, 2 * h); break;
    case kCapTriangle: polygon({at(0, h), at(h, 0), at(0, -h)}); break;
    default: break;  // Default, None and any other value: flat
  }
}

// Relies on the drawn caps being the contiguous values Arrow (2) to Triangle (8); Default, None
// and anything else are left flat.
bool IsDrawnCap(int32_t cap) { return cap >= kCapArrow && cap <= kCapTriangle; }

bool Line(CImagingEngine& e, int x0, int y0, int x1, int y1, const Pen& pen, int32_t capBegin, int32_t capEnd) {
  // Checks both end points before a frame is opened, so an out-of-range line draws nothing.
  if (!InRange({double(x0), double(y0), double(x1), double(y1)})) return false;
  CDrawCall call(e);
  if (!call.Ok()) return false;
  cairo_t* cr = call.Context();
  // A zero-length line with a one-pixel pen fills the single pixel whose top-left corner is the
  // point, without anti-aliasing.
  if (x0 == x1 && y0 == y1 && pen.nWidth == 1) {
    // One pixel, filled with the pen's colour; no caps.
    call.SetQuality(DrawQuality{false, false});
    cairo_rectangle(cr, double(x0), double(y0), 1, 1);
    SetSourceArgb(cr, pen.nArgb);
    cairo_fill(cr);
    bool ok = call.Good();
    return call.Commit() && ok;
  }
  call.SetQuality(DrawQuality{pen.bAntiAlias, false});
  const PointF p0{double(x0), double(y0)}, p1{double(x1), double(y1)};
  const double dx = p1.x - p0.x, dy = p1.y - p0.y, length = std::hypot(dx, dy);
  // length > 0 is required because dir divides by it; a zero-length line with a wider pen takes
  // the plain stroke branch.
  const bool caps = length > 0 && (IsDrawnCap(capBegin) || IsDrawnCap(capEnd));
  if (!caps) {
    cairo_move_to(cr, p0.x, p0.y);
    cairo_line_to(cr, p1.x, p1.y);
    StrokePath(cr, pen, PenAlignment::Center);
  } else {
    // The line and its caps are drawn opaque into a group that is then laid
    // down at the pen's opacity, so that they do not blend twice where they meet.
    cairo_push_group(cr);
    Pen opaque = pen;
    // Stroke and caps are drawn at full alpha so their overlap is uniform inside the group.
    opaque.nArgb |= 0xFF000000u;
    cairo_move_to(cr, p0.x, p0.y);
    cairo_line_to(cr, p1.x, p1.y);
    StrokePath(cr, opaque, PenAlignment::Center);
    const PointF dir{dx / length, dy / length};
    // Winding fill keeps overlapping cap shapes, such as two arrow heads on a short line, fully
    // filled instead of cancelling.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The start cap points back along the line, so it takes the reversed direction.
    AddCap(cr, capBegin, p0, PointF{-dir.x, -dir.y}, double(pen.nWidth));
    AddCap(cr, capEnd, p1, dir, double(pen.nWidth));
    SetSourceArgb(cr, opaque.nArgb);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    // The group is laid down at the pen's alpha; alpha 128 paints at 128 / 255, about 0.50.
    cairo_paint_with_alpha(cr, double(pen.nArgb >> 24) / 255.0);
  }
  bool ok = call.Good();
  // Commit is called before ok is read, so it runs even when drawing failed.
  return call.Commit() && ok;
}

}  // namespace

namespace ops {

bool DrawLine(CImagingEngine& e, int nLeft, int nTop, int nRight, int nBottom, const PenArgs& pen) {
  return Line(e, nLeft, nTop, nRight, nBottom, ResolvePen(e, pen), kCapNone, kCapNone);
}

bool LineTo(CImagingEngine& e, int nLeft, int nTop) {
  // Default PenArgs make the line use the pen settings.
  bool ok = DrawLine(e, e.m_nCursorX, e.m_nCursorY, nLeft, nTop, PenArgs{});
  // The cursor moves even when the line was refused, such as for coordinates out of range.
  e.m_nCursorX = nLeft;
  e.m_nCursorY = nTop;
  return ok;
}

bool MoveTo(CImagingEngine& e, int nLeft, int nTop) {
  e.m_nCursorX = nLeft;
  e.m_nCursorY = nTop;
  return true;
}

bool DrawArrow(CImagingEngine& e, int nLeft, int nTop, int nRight, int nBottom, int32_t nCapBegin, int32_t nCapEnd,
               const PenArgs& pen) {
  return Line(e, nLeft, nTop, nRight, nBottom, ResolvePen(e, pen), nCapBegin, nCapEnd);
}

bool DrawRectangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint) {
  if (nWidth == 0 || nHeight == 0 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const Pen pen = ResolvePen(e, paint.pen);
  DrawQuality q = QualityOf(paint, pen, false);
  // Filled and Gradient rectangles ignore bAntiAliasing and are never anti-aliased; only the pixel
  // offset differs between them.
  if (paint.form == ShapeForm::Filled) q = DrawQuality{false, false};
  if (paint.form == ShapeForm::Gradient) q = DrawQuality{false, true};
  const double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  // With k = 1 a box 10 wide gets an outline path 9 wide, so its right and bottom edges fall on
  // the box's last column and row.
  const double k = pen.nWidth == 1 ? 1 : 0;  // a thin outline runs on the box's outermost pixels
  return PaintShape(
      e, paint, pen, q, InsetUnlessThin(pen), [&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); },
      [&](cairo_t* cr) { cairo_rectangle(cr, x, y, w - k, h - k); }, RectI{nLeft, nTop, nWidth, nHeight});
}

bool DrawRoundRectangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, unsigned nRadius,
                        const ShapePaint& paint) {
  if (nWidth == 0 || nHeight == 0 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const Pen pen = ResolvePen(e, paint.pen);
  const DrawQuality q = QualityOf(paint, pen, true);
  uint64_t r = nRadius;
  // The radius is cut so that two corners fit each side; a 20 x 10 box with radius 8 has 10 < 16,
  // so r becomes 5.
  if (uint64_t(nWidth) < 2 * r || uint64_t(nHeight) < 2 * r) r = std::min(nWidth, nHeight) / 2;
  // A zero radius is drawn as radius 1.
  if (nRadius == 0) r = 1;
  double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  // A thin outline is moved in by one pixel and shrunk by 1, or by 2 when anti-aliased; box (0, 0,
  // 10, 10) anti-aliased becomes the path (1, 1, 8, 8), and the fill shares it.
  if ((paint.form == ShapeForm::Plain || paint.form == ShapeForm::Border) && pen.nWidth == 1) {
    const double d = pen.bAntiAlias ? 2 : 1;
    x += 1, y += 1, w -= d, h -= d;
  }
  return PaintShape(
      e, paint, pen, q, PenAlignment::Center, [&](cairo_t* cr) { AddRoundRect(cr, x, y, w, h, double(r)); },
      RectI{nLeft, nTop, nWidth, nHeight});
}

// The fill of a plain ellipse or pie stays inside a wide outline.
static void InsetFillInsideOutline(unsigned p, unsigned nWidth, unsigned nHeight, double& fx, double& fy, double& fw,
                                   double& fh) {
  // For p = 6 and a box 40 wide the fill moves 3 right and narrows to 34; p / 2 truncates, so p =
  // 5 moves it 2 and narrows it by 5. Pens under 2 or at least as wide as the box leave the fill
  // unchanged.
  if (p >= 2 && p < nWidth) fx += p / 2, fw -= p;
  if (p >= 2 && p < nHeight) fy += p / 2, fh -= p;
}

bool DrawEllipse(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint) {
  if (nWidth == 0 || nHeight == 0 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const Pen pen = ResolvePen(e, paint.pen);
  const DrawQuality q = QualityOf(paint, pen, true);
  double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  double fx = x, fy = y, fw = w, fh = h;
  // Only the Plain form draws both fill and outline, so only it keeps the fill inside the outline.
  if (paint.form == ShapeForm::Plain) InsetFillInsideOutline(pen.nWidth, nWidth, nHeight, fx, fy, fw, fh);
  return PaintShape(
      e, paint, pen, q, InsetUnlessThin(pen), [&](cairo_t* cr) { AddEllipse(cr, fx, fy, fw, fh); },
      [&](cairo_t* cr) { AddEllipse(cr, x, y, w, h); }, RectI{nLeft, nTop, nWidth, nHeight});
}

bool DrawPie(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int nAngleStart,
             int nAngleSweep, const ShapePaint& paint) {
  if (nWidth == 0 || nHeight == 0 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const int sweep = ClampAngle(nAngleSweep);
  // A whole-turn sweep is drawn by DrawEllipse, with no radius lines.
  if (sweep == 360 || sweep == -360) return DrawEllipse(e, nLeft, nTop, nWidth, nHeight, paint);
  // Start angle 90 becomes 0 and start angle 0 becomes -90 for AddPie.
  const double start = double(ClampAngle(nAngleStart)) - 90;  // from 12 o'clock
  const Pen pen = ResolvePen(e, paint.pen);
  const DrawQuality q = QualityOf(paint, pen, true);
  double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  double fx = x, fy = y, fw = w, fh = h;
  if (paint.form == ShapeForm::Plain) InsetFillInsideOutline(pen.nWidth, nWidth, nHeight, fx, fy, fw, fh);
  return PaintShape(
      e, paint, pen, q, InsetUnlessThin(pen), [&](cairo_t* cr) { AddPie(cr, fx, fy, fw, fh, start, sweep); },
      [&](cairo_t* cr) { AddPie(cr, x, y, w, h, start, sweep); }, RectI{nLeft, nTop, nWidth, nHeight});
}

bool DrawArc(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int nAngleStart,
             int nAngleSweep, const PenArgs& penArgs) {
  if (nWidth == 0 || nHeight == 0 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  // A whole-turn sweep stays an arc here; Border form means only the outline is stroked.
  const double start = double(ClampAngle(nAngleStart)) - 90, sweep = ClampAngle(nAngleSweep);
  const Pen pen = ResolvePen(e, penArgs);
  const double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  return PaintShape(
      e, ShapePaint::Border(penArgs), pen, DrawQuality{pen.bAntiAlias, true}, PenAlignment::Center,
      [&](cairo_t* cr) {
        // Starting a new sub-path keeps the arc from being joined by a line to an earlier current
        // point.
        cairo_new_sub_path(cr);
        AppendArc(cr, x, y, w, h, start, sweep);
      },
      RectI{});
}

bool DrawBezier(CImagingEngine& e, const PointI (&pts)[4], const PenArgs& penArgs) {
  // All four points are checked, the control points included, since they shape the curve's extent.
  for (const PointI& p : pts)
    if (!InRange({double(p.x), double(p.y)})) return false;
  const Pen pen = ResolvePen(e, penArgs);
  return PaintShape(
      e, ShapePaint::Border(penArgs), pen, DrawQuality{pen.bAntiAlias, true}, PenAlignment::Center,
      [&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].x, pts[0].y);
        cairo_curve_to(cr, pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
      },
      RectI{});
}

bool DrawCurve(CImagingEngine& e, std::span<const PointI> points, uint32_t nTension, bool bClosed,
               const ShapePaint& paint) {
  // Fewer than three points draw nothing, and the point count is checked before any path is built.
  if (points.size() < 3 || !PathPointsAllowed(points.size())) return false;
  const std::vector<PointF> pts = ToFloat(points);
  // nTension 5 gives a tension of 0.5.
  const double tension = float(nTension) / 10.0f;
  // The control points of a high tension lie far out.
  if (!PointsInRange(CardinalBeziers(pts, tension, true)) || !PointsInRange(CardinalBeziers(pts, tension, false)) ||
      !PointsInRange(CardinalBeziers(pts, 0.5, true)))
    return false;
  const Pen pen = ResolvePen(e, paint.pen);
  const DrawQuality q = QualityOf(paint, pen, true);
  // Only the Border form can leave the outline open; every other form outlines the closed spline.
  const bool outlineClosed = paint.form != ShapeForm::Border || bClosed;
  RectI gradient;
  if (paint.form == ShapeForm::Gradient) {
    // The gradient spans the integer bounds of the closed curve at tension 0.5.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    AddCardinalSpline(cr, pts, 0.5, true);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Extents 10.4 to 50.6 give x = 10 and w = lround(40.2) = 40.
    gradient = RectI{std::lround(x1), std::lround(y1), std::lround(x2 - x1), std::lround(y2 - y1)};
  }
  return PaintShape(
      e, paint, pen, q, PenAlignment::Center, [&](cairo_t* cr) { AddCardinalSpline(cr, pts, tension, true); },
      [&](cairo_t* cr) { AddCardinalSpline(cr, pts, tension, outlineClosed); }, gradient);
}

bool DrawPolygon(CImagingEngine& e, std::span<const PointI> points, const ShapePaint& paint) {
  if (points.size() < 3 || !PathPointsAllowed(points.size())) return false;
  const std::vector<PointF> pts = ToFloat(points);
  if (!PointsInRange(pts)) return false;
  const Pen pen = ResolvePen(e, paint.pen);
  const DrawQuality q = QualityOf(paint, pen, true);
  // The bounds are taken from the integer points in 64 bits, so x1 - x0 cannot overflow.
  int64_t x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (const PointI& p : points) {
    x0 = std::min<int64_t>(x0, p.x), y0 = std::min<int64_t>(y0, p.y);
    x1 = std::max<int64_t>(x1, p.x), y1 = std::max<int64_t>(y1, p.y);
  }
  return PaintShape(
      e, paint, pen, q, InsetUnlessThin(pen), [&](cairo_t* cr) { AddPolygon(cr, pts); },
      RectI{x0, y0, x1 - x0, y1 - y0});
}

bool DrawRhombus(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, const ShapePaint& paint) {
  // Boxes of 2 pixels or less on a side are refused.
  if (nWidth <= 2 || nHeight <= 2 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  // The corners are the midpoints of the box's sides; box (0, 0, 10, 6) gives (5, 0), (10, 3), (5,
  // 6) and (0, 3).
  const PointF pts[4] = {{x + w * 0.5, y}, {x + w, y + h * 0.5}, {x + w * 0.5, y + h}, {x, y + h * 0.5}};
  const Pen pen = ResolvePen(e, paint.pen);
  return PaintShape(
      e, paint, pen, QualityOf(paint, pen, true), InsetUnlessThin(pen), [&](cairo_t* cr) { AddPolygon(cr, pts); },
      RectI{nLeft, nTop, nWidth, nHeight});
}

bool DrawTriangle(CImagingEngine& e, int nLeft, int nTop, unsigned nWidth, unsigned nHeight, int32_t nOrientation,
                  const ShapePaint& paint) {
  if (nWidth <= 2 || nHeight <= 2 || !BoxInRange(nLeft, nTop, nWidth, nHeight)) return false;
  const double x = nLeft, y = nTop, w = nWidth, h = nHeight;
  PointF pts[3];
  // kBottomTop puts the odd vertex at the bottom middle, kLeftRight at the left middle and
  // kRightLeft at the right middle; kTopBottom and any unknown value put it at the top middle.
  switch (nOrientation) {
    case kBottomTop: pts[0] = {x, y}, pts[1] = {x + w, y}, pts[2] = {x + w * 0.5, y + h}; break;
    case kLeftRight: pts[0] = {x, y + h * 0.5}, pts[1] = {x + w, y}, pts[2] = {x + w, y + h}; break;
    case kRightLeft: pts[0] = {x, y}, pts[1] = {x + w, y + h * 0.5}, pts[2] = {x, y + h}; break;
    default: pts[0] = {x + w * 0.5, y}, pts[1] = {x + w, y + h}, pts[2] = {x, y + h}; break;  // apex at the top
  }
  const Pen pen = ResolvePen(e, paint.pen);
  return PaintShape(
      e, paint, pen, QualityOf(paint, pen, true), InsetUnlessThin(pen), [&](cairo_t* cr) { AddPolygon(cr, pts); },
      RectI{nLeft, nTop, nWidth, nHeight});
}

}  // namespace ops
}  // namespace pixavon
