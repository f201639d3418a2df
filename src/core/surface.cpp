/*
 * Finds or builds the engine's drawing surface for the working image and wraps one drawing call
 * around it. AcquireSurface reuses the engine's cached surface only while it still matches the
 * image, its size and its depth; otherwise it drops it and builds a new one for a non-empty 24- or
 * 32-bit FIT_BITMAP. CDrawCall opens a Cairo recording surface the size of that surface and a
 * context on it. Drawing goes into the record, and Commit flushes the record and hands it to the
 * surface's Composite. The call owns the record and the context; the engine owns the surface.
 */
#include "core/surface.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace pixavon {

CDrawingSurface* AcquireSurface(CImagingEngine& e) {
  FIBITMAP* image = e.m_pImage.get();
  if (!image || !e.m_bRendererReady) return nullptr;
  CDrawingSurface* s = e.m_pSurface.get();
  // A surface made for another bitmap (or size) is never reused.
  if (s && s->Image() == image && s->Width() == FreeImage_GetWidth(image) &&
      s->Height() == FreeImage_GetHeight(image) && s->Is32Bit() == (FreeImage_GetBPP(image) == 32))
    return s;
  // The old surface is released before the checks below, so a failed check leaves the engine with
  // no surface at all rather than one built for another image.
  e.m_pSurface.reset();
  unsigned bpp = FreeImage_GetBPP(image);
  if (FreeImage_GetImageType(image) != FIT_BITMAP || (bpp != 24 && bpp != 32)) return nullptr;
  if (FreeImage_GetWidth(image) == 0 || FreeImage_GetHeight(image) == 0) return nullptr;
  e.m_pSurface.reset(new (std::nothrow) CDrawingSurface(image));
  if (!e.m_pSurface) return nullptr;
  e.m_nSurfaceWidth = e.m_pSurface->Width();
  e.m_nSurfaceHeight = e.m_pSurface->Height();
  return e.m_pSurface.get();
}

CDrawCall::CDrawCall(CImagingEngine& e) {
  m_surface = AcquireSurface(e);
  if (!m_surface) {
    if (!e.m_pImage)
      Fail(e, ErrorCode::NoImage, "no image");
    else
      Fail(e, ErrorCode::Renderer,
           "the image cannot be drawn on (24 or 32 bits per pixel and a working renderer needed)");
    return;
  }
  cairo_rectangle_t extents{0, 0, double(m_surface->Width()), double(m_surface->Height())};
  m_record = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  // On failure m_cr stays null, so Ok() is false; the record is still destroyed by the destructor.
  if (cairo_surface_status(m_record) != CAIRO_STATUS_SUCCESS) return;
  cairo_t* cr = cairo_create(m_record);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return;
  }
  m_cr = cr;
  cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
  // Default preset: no anti-aliasing, half-pixel translation.
  SetQuality(DrawQuality{});
}

CDrawCall::~CDrawCall() {
  if (m_cr) cairo_destroy(m_cr);
  if (m_record) cairo_surface_destroy(m_record);
}

void CDrawCall::SetQuality(const DrawQuality& q) {
  if (!m_cr) return;
  cairo_set_antialias(m_cr, q.bAntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_identity_matrix(m_cr);
  // Without the high-quality offset, a one-pixel stroke at x = 3 is drawn at 3.5 and covers
  // exactly column 3 rather than half of columns 2 and 3.
  if (!q.bHighQualityOffset) cairo_translate(m_cr, 0.5, 0.5);
}

bool CDrawCall::Good() const { return m_cr && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }

bool CDrawCall::Commit() {
  if (!m_cr) return false;
  // The status is taken first, but the record is composited either way, so what was drawn before a
  // failure still reaches the pixels.
  bool good = Good();
  cairo_surface_flush(m_record);
  bool drawn = m_surface->Composite(m_record);
  return good && drawn;
}

}  // namespace pixavon
