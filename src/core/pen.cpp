#include "core/pen.h"

#include <algorithm>
#include <cmath>

namespace pixavon {

uint32_t MakeArgb(uint32_t color, int32_t opacity) {
  uint32_t o = uint32_t(opacity);
  uint32_t alpha = (o > 100 ? 100u : o) * 255 / 100;
  uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  return alpha << 24 | red << 16 | green << 8 | blue;
}

void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, double((argb >> 16) & 0xFF) / 255.0, double((argb >> 8) & 0xFF) / 255.0,
                        double(argb & 0xFF) / 255.0, double(argb >> 24) / 255.0);
}

Pen ResolvePen(const CImagingEngine& e, const PenArgs& a) {
  Pen p;
  p.nColor = a.nColor < 0 ? (e.m_nPenColor > 0xFFFFFF ? 0xFFFFFFu : e.m_nPenColor)
                          : (uint32_t(a.nColor) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(a.nColor));
  int32_t opacity = a.nOpacity < 0 ? e.m_nPenOpacity : (a.nOpacity > 100 ? 100 : a.nOpacity);
  p.nArgb = MakeArgb(p.nColor, opacity);
  p.nStyle = a.nStyle == 0 ? e.m_nPenStyle : a.nStyle;
  uint32_t width = a.nWidth < 0 ? e.m_nPenWidth : uint32_t(a.nWidth);
  p.nWidth = width == 0 ? 1 : (width > 100 ? 100 : width);
  p.bAntiAlias = a.nAntiAliasing == -1 ? e.m_bPenAntiAliasing : a.nAntiAliasing == 1;
  p.bRoundDashCap = e.m_nPenCap == kPenCapRound;
  return p;
}

void ApplyPen(cairo_t* cr, const Pen& pen, double lineWidth) {
  SetSourceArgb(cr, pen.nArgb);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 10.0);
  static const double kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1}, kDashDotDot[] = {3, 1, 1, 1, 1, 1};
  const double* pattern = nullptr;
  int count = 0;
  switch (pen.nStyle) {
    case kPenDash: pattern = kDash, count = 2; break;
    case kPenDot: pattern = kDot, count = 2; break;
    case kPenDashDot: pattern = kDashDot, count = 4; break;
    case kPenDashDotDot: pattern = kDashDotDot, count = 6; break;
    default: break;  // Default, Solid and any other value: solid
  }
  if (!pattern) {
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    return;
  }
  const double w = double(pen.nWidth);
  double dashes[6];
  if (pen.bRoundDashCap) {
    // Round caps add half a width at each end of a dash: shorten the dashes
    // and lengthen the gaps by one width, and start half a width in, so
    // that each visible dash keeps the pattern's length.
    for (int i = 0; i < count; ++i) dashes[i] = (i % 2 == 0) ? pattern[i] * w - w : pattern[i] * w + w;
    cairo_set_dash(cr, dashes, count, -w / 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  } else {
    for (int i = 0; i < count; ++i) dashes[i] = pattern[i] * w;
    cairo_set_dash(cr, dashes, count, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
}

namespace {

// Walks a dash pattern along a path.
class CDashWalker {
 public:
  CDashWalker(cairo_t* cr, const double* dashes, int count, double offset) : m_cr(cr), m_d(dashes), m_n(count) {
    for (int i = 0; i < count; ++i) m_period += dashes[i];
    m_offset = std::fmod(offset, m_period);
    if (m_offset < 0) m_offset += m_period;
  }

  // A new sub-path starts the pattern again.
  void StartSubPath() {
    m_i = 0;
    m_left = m_d[0];
    m_emitting = false;
    Skip(m_offset);
  }

  // Moves along the pattern without drawing (an invisible stretch).
  void Skip(double length) {
    m_emitting = false;
    if (length >= m_period) length = std::fmod(length, m_period);
    while (length > 0) {
      if (length < m_left) {
        m_left -= length;
        return;
      }
      length -= m_left;
      Next();
    }
  }

  // Draws the dashes along the straight stretch from a, direction u, of the length given.
  void Walk(double ax, double ay, double ux, double uy, double length) {
    double pos = 0;
    for (;;) {
      if (On() && !m_emitting) {
        cairo_move_to(m_cr, ax + ux * pos, ay + uy * pos);
        m_emitting = true;
        if (m_left == 0) cairo_line_to(m_cr, ax + ux * pos, ay + uy * pos);  // a dot
      }
      const double step = std::min(m_left, length - pos);
      if (step > 0) {
        pos += step;
        m_left -= step;
        if (On()) cairo_line_to(m_cr, ax + ux * pos, ay + uy * pos);
      }
      if (m_left > 0) return;  // the stretch ends inside this element
      if (On()) m_emitting = false;
      Next();
      if (pos >= length) return;
    }
  }

 private:
  bool On() const { return m_i % 2 == 0; }
  void Next() {
    m_i = (m_i + 1) % m_n;
    m_left = m_d[m_i];
  }

  cairo_t* m_cr;
  const double* m_d;
  int m_n;
  double m_period = 0, m_offset = 0, m_left = 0;
  int m_i = 0;
  bool m_emitting = false;
};

// The part [t0, t1] of the segment p + t (q - p) inside the rectangle; false
// when it misses it.
bool ClipSegment(double px, double py, double qx, double qy, const double box[4], double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = qx - px, dy = qy - py;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {px - box[0], box[2] - px, py - box[1], box[3] - py};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

// Replaces the current path by its dashes, each a sub-path of its own. Only
// the dashes near the visible area are made, so that a dashed outline far
// larger than the image costs no more than the part that shows.
void DashCurrentPath(cairo_t* cr, const double* dashes, int count, double offset, double margin) {
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  cairo_new_path(cr);
  if (flat->status != CAIRO_STATUS_SUCCESS) {
    cairo_path_destroy(flat);
    return;
  }
  double box[4];
  cairo_clip_extents(cr, &box[0], &box[1], &box[2], &box[3]);
  box[0] -= margin, box[1] -= margin, box[2] += margin, box[3] += margin;

  CDashWalker walker(cr, dashes, count, offset);
  double startX = 0, startY = 0, curX = 0, curY = 0;
  bool open = false;
  auto segment = [&](double x, double y) {
    const double dx = x - curX, dy = y - curY, length = std::hypot(dx, dy);
    if (length > 0) {
      double t0, t1;
      if (!ClipSegment(curX, curY, x, y, box, t0, t1)) {
        walker.Skip(length);
      } else {
        if (t0 > 0) walker.Skip(t0 * length);
        const double ux = dx / length, uy = dy / length;
        walker.Walk(curX + dx * t0, curY + dy * t0, ux, uy, (t1 - t0) * length);
        if (t1 < 1) walker.Skip((1 - t1) * length);
      }
    }
    curX = x, curY = y;
  };
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO:
        startX = curX = flat->data[i + 1].point.x;
        startY = curY = flat->data[i + 1].point.y;
        walker.StartSubPath();
        open = true;
        break;
      case CAIRO_PATH_LINE_TO:
        if (open) segment(flat->data[i + 1].point.x, flat->data[i + 1].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (open) segment(startX, startY);
        open = false;
        break;
      default: break;  // a flattened path has no curves
    }
  }
  cairo_path_destroy(flat);
}

}  // namespace

void StrokePath(cairo_t* cr, const Pen& pen, PenAlignment alignment) {
  const bool inset = alignment == PenAlignment::Inset && pen.nWidth != 1;
  const double lineWidth = inset ? 2.0 * double(pen.nWidth) : double(pen.nWidth);
  if (inset) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip_preserve(cr);
  }
  ApplyPen(cr, pen, lineWidth);
  const int count = cairo_get_dash_count(cr);
  if (count > 0 && count <= 6) {
    // The dashes are made here rather than by the stroker, which would make
    // every dash of a huge outline, visible or not.
    double dashes[6], offset = 0;
    cairo_get_dash(cr, dashes, &offset);
    cairo_set_dash(cr, nullptr, 0, 0);
    DashCurrentPath(cr, dashes, count, offset, lineWidth * 5 + 2);
  }
  cairo_stroke(cr);
  if (inset) cairo_restore(cr);
}

cairo_pattern_t* MakeLinearGradient(uint32_t argbA, uint32_t argbB, int32_t direction, double x, double y, double w,
                                    double h) {
  if (!(w > 0 && h > 0)) return nullptr;
  double x0 = x, y0 = y, x1 = x + w, y1 = y;  // horizontal
  // The diagonal gradients run across the rectangle so that the lines of
  // equal colour lie along the other diagonal: the end point is the far
  // corner projected onto the normal of that diagonal.
  const double k = 2.0 * w * h / (w * w + h * h);
  switch (direction) {
    case kGradientVertical: x1 = x, y1 = y + h; break;
    case kGradientDiagonalForward: x1 = x + h * k, y1 = y + w * k; break;
    case kGradientDiagonalBackward: x0 = x + w, y0 = y, x1 = x + w - h * k, y1 = y + w * k; break;
    default: break;
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  auto stop = [p](double at, uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(p, at, double((argb >> 16) & 0xFF) / 255.0, double((argb >> 8) & 0xFF) / 255.0,
                                      double(argb & 0xFF) / 255.0, double(argb >> 24) / 255.0);
  };
  stop(0.0, argbA);
  stop(1.0, argbB);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(p);
    return nullptr;
  }
  return p;
}

namespace ops {

bool SetPen(CImagingEngine& e, int32_t nColor, int32_t nOpacity, int32_t nStyle, int32_t nWidth, int32_t nAntiAliasing,
            int32_t nCap) {
  if (nColor >= 0) e.m_nPenColor = uint32_t(nColor) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(nColor);
  if (nOpacity >= 0) e.m_nPenOpacity = nOpacity > 100 ? 100 : nOpacity;
  if (nStyle != 0) e.m_nPenStyle = nStyle;
  if (nWidth >= 0) e.m_nPenWidth = nWidth == 0 ? 1u : (nWidth > 100 ? 100u : uint32_t(nWidth));
  if (nAntiAliasing != -1) e.m_bPenAntiAliasing = nAntiAliasing == 1;
  if (nCap != 0) e.m_nPenCap = nCap;
  return true;
}

uint32_t PenColor(const CImagingEngine& e) { return e.m_nPenColor; }
void SetPenColor(CImagingEngine& e, uint32_t nColor) { e.m_nPenColor = nColor > 0xFFFFFF ? 0xFFFFFFu : nColor; }
unsigned PenOpacity(const CImagingEngine& e) { return unsigned(e.m_nPenOpacity); }
void SetPenOpacity(CImagingEngine& e, unsigned nOpacity) { e.m_nPenOpacity = int32_t(nOpacity > 100 ? 100 : nOpacity); }
unsigned PenWidth(const CImagingEngine& e) { return e.m_nPenWidth; }
void SetPenWidth(CImagingEngine& e, unsigned nWidth) {
  e.m_nPenWidth = nWidth == 0 ? 1 : (nWidth > 100 ? 100 : nWidth);
}
int PenStyle(const CImagingEngine& e) { return e.m_nPenStyle; }
void SetPenStyle(CImagingEngine& e, int nStyle) { e.m_nPenStyle = nStyle; }
int PenCap(const CImagingEngine& e) { return e.m_nPenCap; }
void SetPenCap(CImagingEngine& e, int nCap) { e.m_nPenCap = nCap; }
bool PenAntiAliasing(const CImagingEngine& e) { return e.m_bPenAntiAliasing; }
void SetPenAntiAliasing(CImagingEngine& e, bool bOn) { e.m_bPenAntiAliasing = bOn; }

}  // namespace ops
}  // namespace pixavon
