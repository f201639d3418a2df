// The drawing surface over the working image, and the frame of one drawing
// call. Shapes, text, the button effect and every other member that renders
// through Cairo draw with it.
//
// Coordinates are image pixels from the top-left corner, y growing downwards;
// angles are degrees, clockwise. The quality preset of a call decides what an
// integer coordinate means: with the high-quality pixel offset it is a pixel
// corner, without it a pixel centre (the context is translated by half a
// pixel).
//
// How a call reaches the pixels. The context of a call records what is drawn;
// Commit() renders the record onto a transparent ARGB32 layer that covers only
// the area the drawing touched (cut to the image) and lays that layer over the
// working image's pixels, source over. The colours of the image count as
// opaque while drawing, also on a 32-bit image; there a pixel the layer
// touches gets alpha 255 and every other pixel keeps its alpha byte (a text
// drawn on a transparent canvas stays on a transparent canvas). Every
// operator that blends with what lies below therefore needs OVER, the one
// compositing mode the drawing members use.
//
// Typical use (one member):
//   CDrawCall call(e);                       // false when no surface can be made
//   if (!call.Ok()) return false;
//   call.SetQuality({bAntiAlias, bHighQualityOffset});
//   cairo_t* cr = call.Context();            // draw in image coordinates
//   ... build paths, set sources, fill, stroke, show Pango layouts ...
//   return call.Commit();                    // false when a Cairo operation failed
// Everything the call makes (context, record, layer) is released when the
// CDrawCall goes; the surface itself stays with the engine until the working
// image is replaced or dropped (CImagingEngine::ReplaceImage releases it).
#pragma once

#include <cairo.h>

#include "engine/engine.h"
#include "platform/raster.h"

namespace pixavon {

// The two switches of the quality preset that each member chooses. The rest
// of the preset is fixed: images drawn into a context are sampled with
// kImageFilter, and compositing is always source over.
struct DrawQuality {
  bool bAntiAlias = false;
  bool bHighQualityOffset = false;
};

// The engine's surface, made when needed: null when there is no image, the
// renderer is not ready, or the image is not 24 or 32 bits per pixel. Making
// it records m_nSurfaceWidth and m_nSurfaceHeight.
CDrawingSurface* AcquireSurface(CImagingEngine& e);

// One drawing call: a context over the surface that lives as long as this
// object. See the header comment for the sequence.
class CDrawCall {
 public:
  explicit CDrawCall(CImagingEngine& e);
  ~CDrawCall();
  CDrawCall(const CDrawCall&) = delete;
  CDrawCall& operator=(const CDrawCall&) = delete;

  // A surface and a context exist.
  bool Ok() const { return m_cr != nullptr; }
  cairo_t* Context() const { return m_cr; }
  CDrawingSurface* Surface() const { return m_surface; }

  // Applies the quality preset: anti-aliasing on or off, and the pixel
  // offset as the context's base transformation (the transformation is reset,
  // so apply your own rotations or shears after this).
  void SetQuality(const DrawQuality& q);

  // True while no Cairo operation of the call has failed.
  bool Good() const;

  // Lays what was drawn over the image's pixels. True when no Cairo
  // operation failed and the result reached the pixels; what was drawn
  // before a failure is kept either way. Call it once.
  bool Commit();

 private:
  CDrawingSurface* m_surface = nullptr;
  cairo_surface_t* m_record = nullptr;
  cairo_t* m_cr = nullptr;
};

}  // namespace pixavon
