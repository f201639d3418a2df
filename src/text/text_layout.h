// Laying out text with Pango (shaping by HarfBuzz, glyphs by FreeType through
// Cairo, fonts found by fontconfig). The font maps come from the
// engine's CTextEngine (platform/text_engine.h).
//
// Sizes are absolute pixels: a font of em size 24 is 24 pixels high in image
// coordinates, whatever the resolution. Lengths returned are pixels.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "platform/text_engine.h"
#include "text/font_collection.h"

namespace pixavon {

// The engine's text engine, made on first use (null when it cannot be made).
CTextEngine* AcquireTextEngine(CImagingEngine& e);

// Horizontal alignment of the lines (alignment table values; anything else
// is left, the near side).
enum TextAlignment : int32_t { kAlignDefault = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3 };

// One text laid out in one font. Glyphs are hinted to the pixel grid
// (positions and metrics rounded to whole pixels); with anti-aliasing off
// they render one bit per pixel, else in grey levels. Underline and
// strikeout are drawn with the glyphs (also into outline paths).
class CTextLayout {
 public:
  CTextLayout(PangoFontMap* map, const ResolvedFont& font, const std::string& utf8);
  ~CTextLayout();
  CTextLayout(const CTextLayout&) = delete;
  CTextLayout& operator=(const CTextLayout&) = delete;

  bool Ok() const { return m_layout != nullptr; }
  PangoLayout* Get() const { return m_layout; }

  void SetAlignment(int32_t alignment);
  // Breaks lines at word (or, for a word too long, character) boundaries so
  // that none is wider than `width` pixels; 0 breaks only at line breaks in
  // the text.
  void SetWrapWidth(double width);
  // The logical size of the laid-out text (widest line; all lines' heights).
  void Size(double& width, double& height) const;

 private:
  PangoContext* m_context = nullptr;
  PangoLayout* m_layout = nullptr;
};

}  // namespace pixavon
