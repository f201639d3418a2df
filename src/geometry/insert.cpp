/*
 * Composites a second image onto the working image. Each member turns its source (file, memory,
 * Base64 text, serialized stream, URL or another engine) into a bitmap and hands it to
 * InsertBitmap. InsertBitmap sets up CImageCompositor with position, opacity, crop and resize,
 * then blends into the working image. Loaded bitmaps belong to InsertLoaded's parameter and go
 * with it.
 */
#include "geometry/insert.h"

#include <vector>

#include "core/canvas.h"
#include "core/fill_blend.h"
#include "engine/base64.h"
#include "engine/properties.h"
#include "io/guards.h"
#include "io/load.h"
#include "io/serialized.h"
#include "platform/http.h"

namespace pixavon::ops {

bool InsertBitmap(CImagingEngine& e, FIBITMAP* source, const InsertArgs& a) {
  if (!source) return false;
  if (!HasImage(e)) return false;
  CImageCompositor blend(e.m_pImage.get(), source, a.nLeft, a.nTop, a.nOpacity);
  blend.SetCrop(a.nCropLeft, a.nCropTop, a.nCropWidth, a.nCropHeight);
  blend.SetResize(a.nResize, FilterFromResample(a.nResample), a.nWidth, a.nHeight);
  return blend.Blend();
}

bool InsertFromEngine(CImagingEngine& e, const CImagingEngine& other, const InsertArgs& a) {
  // Another engine's image is borrowed, not copied; a null one fails in InsertBitmap.
  if (&other != &e) return InsertBitmap(e, other.m_pImage.get(), a);
  // An engine inserting its own image reads a copy, so the blend never reads
  // pixels it has already written.
  if (!e.m_pImage) return false;
  BitmapPtr copy(FreeImage_Clone(e.m_pImage.get()));
  // A failed clone short-circuits to false before any blend.
  return copy && InsertBitmap(e, copy.get(), a);
}

namespace {
// The second image's bitmap is unloaded when this returns, in every case.
bool InsertLoaded(CImagingEngine& e, BitmapPtr source, const InsertArgs& a) {
  if (!source) return false;
  return InsertBitmap(e, source.get(), a);
}
}  // namespace

bool InsertFromFile(CImagingEngine& e, std::u16string_view strFile, const InsertArgs& a) {
  // IsLoaded is checked first, so no file is read when the engine has no loaded image.
  if (!IsLoaded(e)) return false;
  return InsertLoaded(e, LoadBitmapFromFile(strFile), a);
}

bool InsertFromStream(CImagingEngine& e, const uint8_t* data, size_t size, const InsertArgs& a) {
  if (!IsLoaded(e)) return false;
  if (!data || size == 0) return false;
  return InsertLoaded(e, LoadBitmapFromMemory(data, size), a);
}

bool InsertFromBase64(CImagingEngine& e, std::u16string_view strBase64, const InsertArgs& a) {
  if (!IsLoaded(e)) return false;
  std::vector<uint8_t> bytes;
  // Text that does not decode and text that decodes to no bytes both fail before any load.
  if (!DecodeBase64(strBase64, bytes) || bytes.empty()) return false;
  return InsertLoaded(e, LoadBitmapFromMemory(bytes.data(), bytes.size()), a);
}

bool InsertFromSerializedStream(CImagingEngine& e, const uint8_t* data, size_t size, const InsertArgs& a) {
  if (!IsLoaded(e)) return false;
  if (!data || size == 0) return false;
  return InsertLoaded(e, ReadSerializedBitmap(data, size), a);
}

bool InsertFromURL(CImagingEngine& e, std::u16string_view strURL, const InsertArgs& a) {
  if (!IsLoaded(e)) return false;
  std::vector<uint8_t> bytes;
  // Unlike the stream members, an empty download is passed on to the loader rather than refused
  // here.
  if (!DownloadNoted(strURL, bytes)) return false;
  return InsertLoaded(e, LoadBitmapFromMemory(bytes.data(), bytes.size()), a);
}

}  // namespace pixavon::ops
