/*
 * Builds a Pango layout of one text in one resolved font over a given font map, then sets its
 * alignment and wrap width and reads its logical size. AcquireTextEngine makes the record's
 * CTextEngine on first use, and that engine's FontMap supplies the map the constructor takes. The
 * constructor owns one context and one layout, and returns early on any failure, which leaves Ok()
 * false. SetAlignment, SetWrapWidth and Size use the layout without checking it, so callers check
 * Ok() first.
 */
#include "text/text_layout.h"

#include <pango/pangofc-fontmap.h>

#include <climits>
#include <new>

namespace pixavon {

CTextEngine* AcquireTextEngine(CImagingEngine& e) {
  // If the allocation fails, null is stored and returned. The next call tries again.
  if (!e.m_pTextEngine) e.m_pTextEngine.reset(new (std::nothrow) CTextEngine());
  return e.m_pTextEngine.get();
}

CTextLayout::CTextLayout(PangoFontMap* map, const ResolvedFont& font, const std::string& utf8) {
  // pango_layout_set_text takes an int length, so text over INT_MAX bytes is refused, as is a null
  // map. Both leave Ok() false.
  if (!map || utf8.size() > size_t(INT_MAX)) return;
  m_context = pango_font_map_create_context(map);
  if (!m_context) return;
  // Grid-fitted glyphs: one bit per pixel without anti-aliasing, grey levels with it.
  cairo_font_options_t* options = cairo_font_options_create();
  // Options set on the context apply to every font the layout loads. Hinting the metrics rounds
  // advances to whole pixels.
  cairo_font_options_set_antialias(options, font.antiAliasing ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
  // A fixed left-to-right base, with auto direction off, keeps a right-to-left paragraph from
  // turning the alignment around.
  pango_context_set_base_dir(m_context, PANGO_DIRECTION_LTR);

  m_layout = pango_layout_new(m_context);
  if (!m_layout) return;
  // Alignment is absolute (left stays left for right-to-left text too).
  pango_layout_set_auto_dir(m_layout, FALSE);
  // Wrapping takes effect only once SetWrapWidth sets a width. Until then each line ends only at a
  // line break in the text.
  pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);

  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.family.c_str());
  // The size is absolute, in Pango units. For example, em size 24 gives 24 × 1024 = 24576,
  // whatever the resolution.
  pango_font_description_set_absolute_size(desc, double(font.size) * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(m_layout, desc);
  pango_font_description_free(desc);

  if (font.underline || font.strikeout) {
    // The attributes are inserted with their default range, which covers the whole text.
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(m_layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(m_layout, utf8.data(), int(utf8.size()));
}

CTextLayout::~CTextLayout() {
  if (m_layout) g_object_unref(m_layout);
  if (m_context) g_object_unref(m_context);
}

void CTextLayout::SetAlignment(int32_t alignment) {
  // Only 2 and 3 are special, so 0, 1 and any other value give left.
  PangoAlignment a = alignment == kAlignCenter  ? PANGO_ALIGN_CENTER
                     : alignment == kAlignRight ? PANGO_ALIGN_RIGHT
                                                : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(m_layout, a);
}

void CTextLayout::SetWrapWidth(double width) {
  // Pango counts in 1/1024 pixel in an int: wider boxes wrap like unbounded ones.
  constexpr double kMax = double(INT_MAX / PANGO_SCALE);
  // The negated test also catches 0, negative values and NaN, all of which mean no width. kMax is
  // INT_MAX / 1024 = 2097151 pixels. For example, a width of 100.5 gives 102912 units.
  if (!(width > 0) || width >= kMax) {
    pango_layout_set_width(m_layout, -1);
    return;
  }
  pango_layout_set_width(m_layout, int(width * PANGO_SCALE));
}

void CTextLayout::Size(double& width, double& height) const {
  PangoRectangle logical;
  // The logical extents include each line's full height, not just the inked pixels. For example, a
  // height of 24576 units converts to 24.0 pixels.
  pango_layout_get_extents(m_layout, nullptr, &logical);
  width = double(logical.width) / PANGO_SCALE;
  height = double(logical.height) / PANGO_SCALE;
}

}  // namespace pixavon
