// Pens, brushes and gradients: the engine's pen settings and the members that
// change them, the per-call resolution of the pen, fill and gradient
// arguments of the drawing members, and how each becomes Cairo state.
//
// Colours are 0x00BBGGRR values with an opacity in percent. A drawing colour
// is ARGB: alpha = min(opacity, 100) * 255 / 100 with the opacity compared
// unsigned (so a negative opacity is opaque), red from the low byte, blue from
// bits 16 to 23; bits 24 to 31 of the colour value are dropped.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// ARGB (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
uint32_t MakeArgb(uint32_t color, int32_t opacity);
void SetSourceArgb(cairo_t* cr, uint32_t argb);

// Pen style values (pen style table) and the dash cap value that rounds.
enum PenStyle : int32_t {
  kPenDefault = 0,
  kPenSolid = 1,
  kPenDash = 2,
  kPenDot = 3,
  kPenDashDot = 4,
  kPenDashDotDot = 5
};
constexpr int32_t kPenCapRound = 2;

// The optional pen arguments of a drawing member after conversion; the
// defaults stand for "left out" and take the engine's settings.
struct PenArgs {
  int32_t nColor = -1;         // colour; negative: the pen colour setting
  int32_t nOpacity = -1;       // percent; negative: the pen opacity setting
  int32_t nStyle = 0;          // pen style table; 0: the pen style setting
  int32_t nWidth = -1;         // pixels; negative: the pen width setting, 0 counts as 1
  int32_t nAntiAliasing = -1;  // tri-state; -1: the setting, else on exactly for 1
};

// A pen resolved for one call. The per-call values never go back into the
// engine's settings.
struct Pen {
  uint32_t nColor = 0;  // 0x00BBGGRR
  uint32_t nArgb = 0xFF000000;
  uint32_t nWidth = 1;  // 1 to 100
  int32_t nStyle = kPenSolid;
  bool bAntiAlias = false;
  bool bRoundDashCap = false;  // from the engine's pen cap; shapes dash ends only
};
Pen ResolvePen(const CImagingEngine& e, const PenArgs& args);

// Where a stroke lies relative to its path.
enum class PenAlignment { Center, Inset };

// Sets the source colour, the line width (`lineWidth`, normally the pen's
// width), the dash pattern (lengths in multiples of the pen width: Dash 3,1;
// Dot 1,1; DashDot 3,1,1,1; DashDotDot 3,1,1,1,1,1) and flat line ends.
void ApplyPen(cairo_t* cr, const Pen& pen, double lineWidth);

// Strokes the current path with the pen and clears it. Inset keeps the
// stroke inside the closed figure (alternate fill rule): twice the width,
// clipped to the figure; a width of 1 is always centred. Dashes are made
// only near the visible area (the dash pattern of ApplyPen, walked here), so
// a dashed outline much larger than the image stays cheap: prefer this to
// ApplyPen followed by cairo_stroke for paths that may reach far outside.
void StrokePath(cairo_t* cr, const Pen& pen, PenAlignment alignment);

// The fill arguments: nFillColor (only its low 24 bits count) and nFillOpacity.
struct FillArgs {
  uint32_t nColor = 0;
  int32_t nOpacity = 100;
};
inline uint32_t FillArgb(const FillArgs& f) { return MakeArgb(f.nColor & 0xFFFFFF, f.nOpacity); }

// Gradient directions (gradient table); any other value runs horizontally.
enum GradientDirection : int32_t {
  kGradientHorizontal = 0,
  kGradientVertical = 1,
  kGradientDiagonalForward = 2,
  kGradientDiagonalBackward = 3
};

// The gradient arguments of the shape members, in their order.
struct GradientArgs {
  uint32_t nColorA = 0, nColorB = 0;
  int32_t nOpacityA = 100, nOpacityB = 100;
  int32_t nGradient = kGradientHorizontal;
};

// A linear gradient over the rectangle (x, y, w, h), from colour A to colour
// B: Horizontal left to right, Vertical top to bottom, DiagonalForward from
// the top-left to the bottom-right corner, DiagonalBackward from the
// top-right to the bottom-left corner (the lines of equal colour run along the
// other diagonal). It repeats outside the rectangle. Null when the rectangle
// is empty. The caller destroys it.
cairo_pattern_t* MakeLinearGradient(uint32_t argbA, uint32_t argbB, int32_t direction, double x, double y, double w,
                                    double h);

namespace ops {

// SetPen: each argument as converted (colour -1, opacity -1, style 0, width
// -1, anti-aliasing tri-state -1, cap 0 leave their setting). Always true.
bool SetPen(CImagingEngine& e, int32_t nColor, int32_t nOpacity, int32_t nStyle, int32_t nWidth, int32_t nAntiAliasing,
            int32_t nCap);
uint32_t PenColor(const CImagingEngine& e);
void SetPenColor(CImagingEngine& e, uint32_t nColor);  // above 0xFFFFFF: 0xFFFFFF
unsigned PenOpacity(const CImagingEngine& e);
void SetPenOpacity(CImagingEngine& e, unsigned nOpacity);  // at most 100
unsigned PenWidth(const CImagingEngine& e);
void SetPenWidth(CImagingEngine& e, unsigned nWidth);  // 0 counts as 1, at most 100
int PenStyle(const CImagingEngine& e);
void SetPenStyle(CImagingEngine& e, int nStyle);  // stored as it is
int PenCap(const CImagingEngine& e);
void SetPenCap(CImagingEngine& e, int nCap);  // stored as it is
bool PenAntiAliasing(const CImagingEngine& e);
void SetPenAntiAliasing(CImagingEngine& e, bool bOn);

}  // namespace ops
}  // namespace pixavon
