// Path geometry of the shapes: ellipse arcs with angles as the drawing members
// give them, pies, rounded rectangles, polygons, cardinal splines, and the
// points strings of the curve and polygon members.
//
// Angles are degrees clockwise from the x axis (y grows downwards) and are
// true angles on the ellipse: the arc of an ellipse from 45 degrees starts
// where the ray at 45 degrees from the centre meets it. Boxes are
// (x, y, width, height) with (x, y) the top-left corner.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pixavon {

struct PointF {
  double x = 0, y = 0;
};
struct PointI {
  int32_t x = 0, y = 0;
  bool operator==(const PointI&) const = default;
};

// Appends the arc of the ellipse in the box to the current path (a line joins
// it to the current point, if there is one). Any sweep, also beyond a turn.
void AppendArc(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg);
// A closed ellipse starting at 0 degrees, clockwise.
void AddEllipse(cairo_t* cr, double x, double y, double w, double h);
// A closed pie: centre, arc, back to the centre.
void AddPie(cairo_t* cr, double x, double y, double w, double h, double startDeg, double sweepDeg);
// A closed rounded rectangle of four quarter arcs of radius r: top-left,
// top-right, bottom-right, bottom-left, each in its 2r x 2r corner square.
void AddRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed polygon.
void AddPolygon(cairo_t* cr, std::span<const PointF> points);
// A cardinal spline through the points (tension 0: straight segments, 0.5:
// the usual smooth curve), open from the first point to the last, or closed.
void AddCardinalSpline(cairo_t* cr, std::span<const PointF> points, double tension, bool closed);

// The Bezier points of a cardinal spline: the first point, then three points
// (two controls and the end) per segment.
std::vector<PointF> CardinalBeziers(std::span<const PointF> points, double tension, bool closed);

// Reads a points string: pieces separated by ";" (empty pieces skipped), each
// split at its last "," into x and y; a piece without "," or with an empty x
// or y part gives no point. Each part is read as a decimal integer: leading
// white space, an optional sign, digits up to the first other character (so
// "1.5" reads 1 and "abc" 0), saturating at the 32-bit range.
std::vector<PointI> ParsePoints(std::u16string_view text);

}  // namespace pixavon
