#include "text/text_render.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/surface.h"
#include "platform/text.h"
#include "text/text_layout.h"

namespace pixavon {

std::u16string_view TextUpToNull(std::u16string_view text) {
  size_t end = text.find(u'\0');
  return end == std::u16string_view::npos ? text : text.substr(0, end);
}

namespace {

struct PathDeleter {
  void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
using PathPtr = std::unique_ptr<cairo_path_t, PathDeleter>;
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// The flatness of the warp: how far a flattened outline may stray from the curve.
constexpr double kWarpFlatness = 0.25;

uint32_t ColorValue(int32_t c) { return uint32_t(c) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(c); }

// A measured length in whole pixels (truncated), within 32 bits.
uint32_t Truncated(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}
uint32_t PlusOne(uint32_t v) { return v == 4294967295u ? v : v + 1; }

struct Box {
  double x, y, w, h;
};

// The lines of the layout that lie whole within `height` pixels from its top.
int WholeLines(PangoLayout* layout, double height) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  int count = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    if (double(logical.y + logical.height) / PANGO_SCALE > height) break;
    ++count;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return count;
}

// Shows the layout with its top-left corner at the box's (moved right by
// xOffset) with the current source: cut to the box when `clip`, only the
// first `lines` lines when `lines` is not negative.
void ShowInBox(cairo_t* cr, PangoLayout* layout, const Box& box, double xOffset, bool clip, int lines) {
  cairo_save(cr);
  cairo_new_path(cr);
  if (clip) {
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
  }
  if (lines < 0) {
    cairo_move_to(cr, box.x + xOffset, box.y);
    pango_cairo_show_layout(cr, layout);
  } else if (lines > 0) {
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int shown = 0;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
      cairo_move_to(cr, box.x + xOffset + double(logical.x) / PANGO_SCALE, box.y + baseline);
      pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
    } while (++shown < lines && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

// The horizontal offset that places text of width `textWidth` in a box of
// width `boxWidth` by the alignment (a box width of 0: aligned on the point).
double AlignOffset(int32_t alignment, double boxWidth, double textWidth) {
  if (alignment == kAlignCenter) return (boxWidth - textWidth) / 2;
  if (alignment == kAlignRight) return boxWidth - textWidth;
  return 0;
}

// Perspective map of a rectangle onto four points (top-left, top-right,
// bottom-left, bottom-right): the projective map of the unit square
// (u, v) -> ((a u + b v + c) / w, (d u + e v + f) / w), w = g u + h v + 1.
class CPerspectiveWarp {
 public:
  // False when the points give no map.
  bool Init(const Box& src, const std::array<int32_t, 8>& p) {
    m_src = src;
    // Corners in the order of the unit square's boundary: (0,0), (1,0), (1,1), (0,1).
    const double x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[6], y2 = p[7], x3 = p[4], y3 = p[5];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (sx == 0 && sy == 0) {  // a parallelogram: affine
      m_a = x1 - x0, m_b = x3 - x0, m_c = x0;
      m_d = y1 - y0, m_e = y3 - y0, m_f = y0;
      m_g = m_h = 0;
      return true;
    }
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return false;
    m_g = (sx * dy2 - dx2 * sy) / den;
    m_h = (dx1 * sy - sx * dy1) / den;
    m_a = x1 - x0 + m_g * x1, m_b = x3 - x0 + m_h * x3, m_c = x0;
    m_d = y1 - y0 + m_g * y1, m_e = y3 - y0 + m_h * y3, m_f = y0;
    return true;
  }

  // Maps every point of a flattened path in place; false when a point falls
  // on or beyond the horizon of the map.
  bool Apply(cairo_path_t* path) const {
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      cairo_path_data_t* d = &path->data[i];
      if (d->header.type == CAIRO_PATH_CLOSE_PATH) continue;
      for (int k = 1; k < d->header.length; ++k) {
        const double u = (d[k].point.x - m_src.x) / m_src.w, v = (d[k].point.y - m_src.y) / m_src.h;
        const double w = m_g * u + m_h * v + 1;
        if (!(w > 1e-9)) return false;
        d[k].point.x = (m_a * u + m_b * v + m_c) / w;
        d[k].point.y = (m_d * u + m_e * v + m_f) / w;
      }
    }
    return true;
  }

 private:
  Box m_src{};
  double m_a = 1, m_b = 0, m_c = 0, m_d = 0, m_e = 1, m_f = 0, m_g = 0, m_h = 0;
};

// Whether the four points lie on one line (or on one point).
bool AllCollinear(const std::array<int32_t, 8>& p) {
  auto cross = [&](int i, int j) {
    const int64_t ax = int64_t(p[2 * i]) - p[0], ay = int64_t(p[2 * i + 1]) - p[1];
    const int64_t bx = int64_t(p[2 * j]) - p[0], by = int64_t(p[2 * j + 1]) - p[1];
    return ax * by - ay * bx;
  };
  return cross(1, 2) == 0 && cross(1, 3) == 0 && cross(2, 3) == 0;
}

// The integer rectangle around every point of a flattened path; empty when
// the path has no point.
Box IntegerBounds(const cairo_path_t* path) {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    for (int k = 1; k < d->header.length; ++k) {
      x0 = std::min(x0, d[k].point.x), y0 = std::min(y0, d[k].point.y);
      x1 = std::max(x1, d[k].point.x), y1 = std::max(y1, d[k].point.y);
    }
  }
  if (!(x1 >= x0 && y1 >= y0)) return Box{0, 0, 0, 0};
  const double fx = std::floor(x0), fy = std::floor(y0);
  return Box{fx, fy, std::ceil(x1) - fx, std::ceil(y1) - fy};
}

// Everything a draw needs once the request is resolved.
struct TextJob {
  cairo_t* cr;
  CTextLayout* layout;
  cairo_matrix_t world;    // rotation and shear, after the call's base transformation
  double x, y;             // origin, moved for 90 and 270 degrees
  uint32_t width, height;  // layout box (measured where it was 0)
  bool noWrap;
  bool clip;  // no-wrap with a given width: the text is cut at the box
  int32_t alignment;
  uint32_t argb;  // solid text colour
  std::optional<uint32_t> gradientA, gradientB;
  int32_t gradientMode = 0;
  std::optional<uint32_t> shadowArgb;
  double shadowOffset = 0;
};

PatternPtr SolidOrGradient(const TextJob& j, const Box& rect) {
  if (j.gradientA)
    return PatternPtr(MakeLinearGradient(*j.gradientA, *j.gradientB, j.gradientMode, rect.x, rect.y, rect.w, rect.h));
  const uint32_t c = j.argb;
  return PatternPtr(cairo_pattern_create_rgba(double((c >> 16) & 0xFF) / 255.0, double((c >> 8) & 0xFF) / 255.0,
                                              double(c & 0xFF) / 255.0, double(c >> 24) / 255.0));
}

// String mode: the text in its layout box. The result of the final draw.
bool DrawString(const TextJob& j) {
  cairo_t* cr = j.cr;
  PangoLayout* layout = j.layout->Get();
  j.layout->SetWrapWidth(j.noWrap ? 0 : double(j.width));
  const Box box{j.x, j.y, double(j.width), double(j.height)};
  PatternPtr brush = SolidOrGradient(j, box);
  if (!brush) return false;
  double textWidth, textHeight;
  j.layout->Size(textWidth, textHeight);
  // Wrapped lines are aligned by the layout inside the box; unwrapped text is
  // aligned here. Wrapped text shows only the lines that fit whole into the box.
  const double xOffset = j.noWrap ? AlignOffset(j.alignment, box.w, textWidth) : 0;
  int lines = -1;
  if (!j.noWrap) {
    lines = WholeLines(layout, box.h);
    if (lines == pango_layout_get_line_count(layout)) lines = -1;
  }
  cairo_set_matrix(cr, &j.world);
  if (j.shadowArgb) {
    SetSourceArgb(cr, *j.shadowArgb);
    ShowInBox(cr, layout, Box{box.x + j.shadowOffset, box.y + j.shadowOffset, box.w, box.h}, xOffset, j.clip, lines);
  }
  cairo_set_source(cr, brush.get());
  ShowInBox(cr, layout, box, xOffset, j.clip, lines);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// Path mode: the glyph outlines at (x, y), warped onto the four points when
// `warp` is given, filled (after the shadow) and outlined with `border`.
// False when a step fails before anything is drawn, or when the fill fails:
// the caller then draws in string mode.
bool DrawPath(const TextJob& j, const cairo_matrix_t& base, const CPerspectiveWarp* warp, const Pen* border) {
  cairo_t* cr = j.cr;
  j.layout->SetWrapWidth(0);
  double textWidth, textHeight;
  j.layout->Size(textWidth, textHeight);

  // The outlines in path coordinates (before the rotation and shear).
  cairo_save(cr);
  cairo_set_matrix(cr, &base);
  cairo_new_path(cr);
  cairo_move_to(cr, j.x + AlignOffset(j.alignment, 0, textWidth), j.y);
  pango_cairo_layout_path(cr, j.layout->Get());
  cairo_set_tolerance(cr, kWarpFlatness);
  PathPtr flat(cairo_copy_path_flat(cr));
  PathPtr curves(warp ? nullptr : cairo_copy_path(cr));
  cairo_new_path(cr);
  cairo_restore(cr);
  if (!flat || flat->status != CAIRO_STATUS_SUCCESS) return false;
  if (!warp && (!curves || curves->status != CAIRO_STATUS_SUCCESS)) return false;
  if (warp && !warp->Apply(flat.get())) return false;
  const cairo_path_t* outline = warp ? flat.get() : curves.get();

  // The gradient spans the outline's integer bounds.
  PatternPtr brush = SolidOrGradient(j, IntegerBounds(flat.get()));
  if (!brush) return false;

  cairo_set_matrix(cr, &j.world);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  if (j.shadowArgb) {
    cairo_save(cr);
    cairo_translate(cr, j.shadowOffset, j.shadowOffset);
    cairo_new_path(cr);
    cairo_append_path(cr, outline);
    SetSourceArgb(cr, *j.shadowArgb);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  cairo_append_path(cr, outline);
  cairo_set_source(cr, brush.get());
  cairo_fill_preserve(cr);
  const bool filled = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (filled && border) {
    ApplyPen(cr, *border, double(border->nWidth));
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  return filled;
}

}  // namespace

namespace ops {

bool DrawText(CImagingEngine& e, const TextRequest& r) {
  const std::u16string_view text = TextUpToNull(r.text);
  if (text.empty()) return false;
  ResolvedFont font;
  if (!ResolveFont(e, r.font, font)) return false;
  CDrawCall call(e);
  if (!call.Ok()) return false;
  CTextEngine* textEngine = AcquireTextEngine(e);
  if (!textEngine) return false;
  CTextLayout layout(textEngine->FontMap(font.config), font, ToUtf8(text));
  if (!layout.Ok()) return false;
  cairo_t* cr = call.Context();

  TextJob j{};
  j.cr = cr;
  j.layout = &layout;
  const uint32_t color = r.nColor < 0 ? e.m_nFontColor : ColorValue(r.nColor);
  const int32_t opacity = r.nOpacity < 0 ? int32_t(e.m_nFontOpacity) : std::min(r.nOpacity, 100);
  j.argb = MakeArgb(color, opacity);
  j.alignment = r.nAlignment == 0 ? e.m_nFontAlignment : r.nAlignment;
  const int32_t rotation = r.nRotation == -1 ? int32_t(e.m_nFontRotation) : std::clamp(r.nRotation, 0, 360);
  const double shearX = double(std::clamp(r.nShearX, -100, 100)) * 2.5 / -100.0;
  const double shearY = double(std::clamp(r.nShearY, -100, 100)) / 100.0;
  if (r.gradient) {
    const TextGradient& g = *r.gradient;
    // The gradient colours keep their low three bytes (-1, the default, is white).
    j.gradientA = MakeArgb(uint32_t(g.nColorA), g.nOpacityA);
    j.gradientB = MakeArgb(uint32_t(g.nColorB), g.nOpacityB);
    j.gradientMode = g.nGradient;
  }
  if (r.shadow) {
    const TextShadow& s = *r.shadow;
    const uint32_t shadowColor = s.nColor < 0 ? e.m_nFontColor : ColorValue(s.nColor);
    j.shadowArgb = MakeArgb(shadowColor, s.nOpacity < 0 ? 10 : std::min(s.nOpacity, 100));
    j.shadowOffset = s.nOffset != 0 ? double(s.nOffset) : double(std::max<uint32_t>(font.size / 10, 1));
  }

  // Layout box: lines break at the box width unless no-wrap applies.
  j.width = r.nWidth;
  j.height = r.nHeight;
  j.noWrap = r.nNoWrap == -1 ? j.width == 0 : r.nNoWrap == 1;
  j.clip = j.noWrap && j.width != 0;
  layout.SetAlignment(j.alignment);
  layout.SetWrapWidth(j.noWrap ? 0 : double(j.width));

  call.SetQuality(DrawQuality{font.antiAliasing, true});
  cairo_matrix_t base;
  cairo_get_matrix(cr, &base);

  // A box without a width or height takes the text's measured size.
  if (j.width == 0 || j.height == 0) {
    double w, h;
    layout.Size(w, h);
    if (j.width == 0) j.width = PlusOne(Truncated(w));
    j.height = PlusOne(Truncated(h));
  }

  // Rotation about the box centre, then the shear before it.
  int64_t x = r.nX, y = r.nY;
  cairo_matrix_t world;
  cairo_matrix_init_identity(&world);
  if (rotation != 0) {
    const double cx = double(x + int64_t(j.width / 2)), cy = double(y + int64_t(j.height / 2));
    cairo_matrix_translate(&world, cx, cy);
    cairo_matrix_rotate(&world, double(rotation) * std::numbers::pi / 180.0);
    cairo_matrix_translate(&world, -cx, -cy);
    if ((rotation == 90 || rotation == 270) && j.width != j.height) {
      const bool wider = j.width > j.height;
      int64_t s = (wider ? int64_t(j.width) - int64_t(j.height) : int64_t(j.height) - int64_t(j.width)) / 2;
      // Half the difference, positive at 90 and negative at 270 for a box
      // wider than high; the other way round for a box higher than wide.
      if (rotation == 270) s = -s;
      if (!wider) s = -s;
      x += s;
      y += s;
    }
  }
  if (shearX != 0 || shearY != 0) {
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1.0, shearY, shearX, 1.0, 0.0, 0.0);
    cairo_matrix_multiply(&world, &shear, &world);
  }
  cairo_matrix_multiply(&j.world, &world, &base);
  cairo_matrix_t inverse = j.world;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;  // a shear that flattens the plane
  j.x = double(x);
  j.y = double(y);

  bool drawn = false, pathDone = false;
  if (r.warp || r.border) {
    std::optional<Pen> border;
    if (r.border) border = ResolvePen(e, *r.border);
    CPerspectiveWarp warp;
    bool warped = false, tryPath = true;
    if (r.warp) {
      const std::array<int32_t, 8>& p = *r.warp;
      const int32_t minX = std::min({p[0], p[2], p[4], p[6]}), maxX = std::max({p[0], p[2], p[4], p[6]});
      const int32_t minY = std::min({p[1], p[3], p[5], p[7]}), maxY = std::max({p[1], p[3], p[5], p[7]});
      const Box src{double(minX), double(minY), double(int64_t(maxX) - minX), double(int64_t(maxY) - minY)};
      if (src.w > 0 && src.h > 0 && !AllCollinear(p)) {
        // A warp that cannot be made draws in string mode.
        warped = tryPath = warp.Init(src, p);
      } else {
        // Points that span no area: plain text, or an unwarped outline when
        // there is a border to draw.
        tryPath = border.has_value();
      }
    }
    if (tryPath) {
      pathDone = DrawPath(j, base, warped ? &warp : nullptr, border ? &*border : nullptr);
      drawn = pathDone;
    }
  }
  if (!pathDone) drawn = DrawString(j);
  const bool committed = call.Commit();
  return drawn && committed;
}

namespace {

// Measures the text as the drawing members lay it out; false when it cannot.
bool MeasureText(CImagingEngine& e, std::u16string_view text, uint32_t nWrap, const FontCallArgs& args,
                 ResolvedFont& font, double& width, double& height) {
  if (text.empty()) return false;
  if (!ResolveFont(e, args, font)) return false;
  if (!AcquireSurface(e)) return false;
  CTextEngine* textEngine = AcquireTextEngine(e);
  if (!textEngine) return false;
  CTextLayout layout(textEngine->FontMap(font.config), font, ToUtf8(text));
  if (!layout.Ok()) return false;
  layout.SetWrapWidth(double(nWrap));
  layout.Size(width, height);
  return true;
}

}  // namespace

uint32_t GetTextWidth(CImagingEngine& e, std::u16string_view text, uint32_t nWrap, const FontCallArgs& args) {
  text = TextUpToNull(text);
  ResolvedFont font;
  double width, height;
  if (!MeasureText(e, text, nWrap, args, font, width, height)) return 0;
  uint32_t result = Truncated(width);
  // A text of at least 3 characters in Tahoma at em size 10 counts one pixel less.
  if (text.size() >= 3 && font.size == 10 && EqualsNoCase(font.family, "Tahoma") && result > 0) --result;
  return result;
}

uint32_t GetTextHeight(CImagingEngine& e, std::u16string_view text, uint32_t nWrap, const FontCallArgs& args) {
  text = TextUpToNull(text);
  ResolvedFont font;
  double width, height;
  if (!MeasureText(e, text, nWrap, args, font, width, height)) return 0;
  return Truncated(height);
}

}  // namespace ops
}  // namespace pixavon
