/*
 * Builds Cairo path geometry and parses point strings. ParameterOf turns a true ray angle into the
 * ellipse parameter, and AppendArc emits the arc as cubic Bezier pieces. The ellipse, pie and
 * rounded-rectangle helpers each open a new sub-path and chain AppendArc calls, relying on its
 * line to the current point to join the parts. Cardinal splines go through CardinalBeziers into
 * one move_to and one curve_to per segment. ParsePoints splits on semicolons and reads each half
 * with the saturating ReadInteger.
 */
#include "core/paths.h"

#include <cmath>
#include <limits>

namespace pixavon {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The parameter t of the ellipse point (rx cos t, ry sin t) that lies on the
// ray at angle theta, unwrapped to within half a turn of theta.
double ParameterOf(double theta, double rx, double ry) {
  // With a zero radius atan2 would give the same few angles for every theta, so theta itself is
  // returned and the requested sweep is kept.
  if (rx == 0 || ry == 0) return theta;
  // The ray meets the ellipse where ry sin t / (rx cos t) = tan theta, so tan t = rx tan theta /
  // ry; atan2 keeps the quadrant, and fabs stops a negative box size from flipping it.
  double t = std::atan2(std::fabs(rx) * std::sin(theta), std::fabs(ry) * std::cos(theta));
  // atan2 lies in -pi..pi, so whole turns are added back: theta 2*pi gives atan2 0, round(1) adds
  // 2*pi, and a 360 sweep stays a full ellipse instead of becoming zero.
  return t + 2 * kPi * std::round((theta - t) / (2 * kPi));
}

}  // namespace

void AppendArc(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg) {
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  const double a0 = startDeg * kPi / 180, a1 = (startDeg + sweepDeg) * kPi / 180;
  const double t0 = ParameterOf(a0, rx, ry), t1 = ParameterOf(a1, rx, ry);
  auto point = [&](double t) { return PointF{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  PointF p = point(t0);
  // A line to the arc start joins it to the existing path, as the rounded-rectangle corners need;
  // callers open a new sub-path when no join is wanted.
  if (cairo_has_current_point(cr))
    cairo_line_to(cr, p.x, p.y);
  else
    cairo_move_to(cr, p.x, p.y);
  const double span = t1 - t0;
  if (span == 0) return;
  // Cubic Bezier pieces of at most a quarter turn each.
  int pieces = int(std::ceil(std::fabs(span) / (kPi / 2) - 1e-9));
  if (pieces < 1) pieces = 1;
  // For a quarter-turn step k is about 0.5523; a negative sweep makes step and k negative, so the
  // handles point the other way.
  const double step = span / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t0;
  for (int i = 0; i < pieces; ++i) {
    // The last piece ends exactly at t1, so summed steps leave no gap at the end.
    double tn = (i == pieces - 1) ? t1 : t + step;
    PointF q = point(tn);
    // Each handle lies along the tangent (-rx sin t, ry cos t) at its end, scaled by k.
    cairo_curve_to(cr, p.x - k * rx * std::sin(t), p.y + k * ry * std::cos(t), q.x + k * rx * std::sin(tn),
                   q.y - k * ry * std::cos(tn), q.x, q.y);
    p = q;
    t = tn;
  }
}

void AddEllipse(cairo_t* cr, double x, double y, double w, double h) {
  cairo_new_sub_path(cr);
  AppendArc(cr, x, y, w, h, 0, 360);
  cairo_close_path(cr);
}

void AddPie(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg) {
  cairo_new_sub_path(cr);
  // Starting at the centre makes AppendArc draw a line to the arc start, and close_path draws the
  // line back to the centre.
  cairo_move_to(cr, x + w / 2, y + h / 2);
  AppendArc(cr, x, y, w, h, startDeg, sweepDeg);
  cairo_close_path(cr);
}

void AddRoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double d = 2 * r;
  cairo_new_sub_path(cr);
  // Each corner is joined to the previous one by the straight edge from AppendArc's line_to; with
  // r 0 the arcs collapse to the corner points and a plain rectangle results.
  AppendArc(cr, x, y, d, d, 180, 90);
  AppendArc(cr, x + w - d, y, d, d, 270, 90);
  AppendArc(cr, x + w - d, y + h - d, d, d, 0, 90);
  AppendArc(cr, x, y + h - d, d, d, 90, 90);
  cairo_close_path(cr);
}

void AddPolygon(cairo_t* cr, std::span<const PointF> points) {
  if (points.empty()) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  cairo_close_path(cr);
}

std::vector<PointF> CardinalBeziers(std::span<const PointF> pts, double tension, bool closed) {
  std::vector<PointF> out;
  const size_t n = pts.size();
  if (n == 0) return out;
  out.push_back(pts[0]);
  if (n < 2) return out;
  const double k = tension / 3;
  auto at = [&](ptrdiff_t i) -> const PointF& {
    // Closed splines wrap the indices, so the last segment runs back to the first point; open ones
    // clamp, repeating an end point as its own neighbour.
    if (closed) return pts[size_t((i % ptrdiff_t(n) + ptrdiff_t(n)) % ptrdiff_t(n))];
    return pts[size_t(i < 0 ? 0 : (i >= ptrdiff_t(n) ? ptrdiff_t(n) - 1 : i))];
  };
  const size_t segments = closed ? n : n - 1;
  for (size_t s = 0; s < segments; ++s) {
    ptrdiff_t i = ptrdiff_t(s);
    const PointF &prev = at(i - 1), &p = at(i), &next = at(i + 1), &next2 = at(i + 2);
    // The handles follow the neighbour chord scaled by tension/3; tension 0 puts them on the end
    // points, giving straight segments.
    out.push_back(PointF{p.x + k * (next.x - prev.x), p.y + k * (next.y - prev.y)});
    out.push_back(PointF{next.x - k * (next2.x - p.x), next.y - k * (next2.y - p.y)});
    out.push_back(next);
  }
  return out;
}

void AddCardinalSpline(cairo_t* cr, std::span<const PointF> points, double tension, bool closed) {
  std::vector<PointF> b = CardinalBeziers(points, tension, closed);
  if (b.empty()) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, b[0].x, b[0].y);
  // With one point the list holds only the start, so only a move_to is made.
  for (size_t i = 1; i + 2 < b.size(); i += 3)
    cairo_curve_to(cr, b[i].x, b[i].y, b[i + 1].x, b[i + 1].y, b[i + 2].x, b[i + 2].y);
  if (closed) cairo_close_path(cr);
}

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

int32_t ReadInteger(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int64_t value = 0;
  // The magnitude is built positive; a negative limit of 2147483648 lets INT32_MIN come out
  // exactly after negation.
  const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    value = value * 10 + (s[i] - u'0');
    if (value > limit) value = limit;  // saturates; the rest of the digits are still read
  }
  return int32_t(negative ? -value : value);
}

}  // namespace

std::vector<PointI> ParsePoints(std::u16string_view text) {
  std::vector<PointI> points;
  size_t start = 0;
  // Using <= lets the piece after a trailing ";" be reached and skipped as empty; after the last
  // piece start passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    // The last comma splits, so "1,2,3" gives x from "1,2", read as 1, and y 3.
    size_t comma = piece.rfind(u',');
    if (comma == std::u16string_view::npos || comma == 0 || comma + 1 == piece.size()) continue;
    points.push_back(PointI{ReadInteger(piece.substr(0, comma)), ReadInteger(piece.substr(comma + 1))});
  }
  return points;
}

}  // namespace pixavon
