// The text renderer behind the DrawText* members, and text measuring.
//
// Every drawing member fills in one TextRequest and runs ops::DrawText. The
// renderer has two modes:
// - string mode draws the laid-out text into its layout box;
// - path mode turns the glyphs into an outline path first, which the warp
//   and the border need. When a path step fails (a warp that cannot be made,
//   an empty gradient rectangle), the text is drawn in string mode instead.
//
// Geometry, in image pixels from the top-left corner (integer coordinates
// are pixel corners here):
// - the layout box is (X, Y, width, height); a width or height of 0 is
//   measured: with a width, the height becomes the text's height + 1; without
//   one, both become the text's size + 1;
// - a rotation turns the drawing clockwise about the box centre (halves by
//   integer division); at 90 and 270 degrees the origin moves by half the
//   difference of width and height, so that the rotated box keeps its
//   top-left corner at (X, Y);
// - shear x and shear y (-100..100) shear the world about the image origin,
//   applied before the rotation: x' = x - 2.5 * shearX / 100 * y,
//   y' = y + shearY / 100 * x;
// - the shadow offset, the gradient and the warp are taken in that rotated
//   and sheared frame.
// Path mode places the text at (X, Y) without a box: a centred text is
// centred on X, a right-aligned one ends at X.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/pen.h"
#include "engine/engine.h"
#include "text/font_collection.h"

namespace pixavon {

// Gradient text: colour A to colour B over the text (gradient table
// direction). Colours as converted (negative: white); opacities in percent
// (negative: opaque).
struct TextGradient {
  int32_t nColorA = -1, nOpacityA = 100;
  int32_t nColorB = -1, nOpacityB = 100;
  int32_t nGradient = 0;
};

// Drop shadow: colour (negative: the font colour setting), opacity
// (negative: 10 %), offset in pixels (0: em size / 10, at least 1; a
// negative offset moves the shadow up and to the left).
struct TextShadow {
  int32_t nColor = -1;
  int32_t nOpacity = -1;
  int32_t nOffset = 0;
};

struct TextRequest {
  std::u16string_view text;  // up to its first null character
  int32_t nX = 0, nY = 0;    // nLeft, nTop, or point 1 of a warp
  uint32_t nWidth = 0, nHeight = 0;
  int32_t nNoWrap = -1;  // tri-state; -1: no-wrap exactly when the width is 0
  FontCallArgs font;
  int32_t nColor = -1;               // negative: the font colour setting
  int32_t nOpacity = -1;             // negative: the font opacity setting
  int32_t nAlignment = 0;            // 0: the alignment setting
  int32_t nRotation = -1;            // -1: the rotation setting; else clamped to 0..360
  int32_t nShearX = 0, nShearY = 0;  // clamped to -100..100
  std::optional<TextGradient> gradient;
  std::optional<TextShadow> shadow;
  std::optional<std::array<int32_t, 8>> warp;  // x1, y1, ..., x4, y4
  std::optional<PenArgs> border;               // its anti-aliasing argument is not used
};

// The text's length up to its first null character (the text a member draws
// and measures).
std::u16string_view TextUpToNull(std::u16string_view text);

namespace ops {

// False when there is no image or surface, the text is empty, the font
// cannot be resolved, or the final draw fails.
bool DrawText(CImagingEngine& e, const TextRequest& request);

// The text's measured width or height in whole pixels (lines broken at
// nWrap pixels when it is not 0); 0 without an image, for an empty text or
// when the font cannot be resolved. GetTextWidth is one less for a text of
// at least 3 characters in "Tahoma" at em size 10.
uint32_t GetTextWidth(CImagingEngine& e, std::u16string_view text, uint32_t nWrap, const FontCallArgs& font);
uint32_t GetTextHeight(CImagingEngine& e, std::u16string_view text, uint32_t nWrap, const FontCallArgs& font);

}  // namespace ops
}  // namespace pixavon
