// Fixtures of the text tests: an engine with a small bitmap put in directly,
// a font set by name, and the ink a draw left (pixels that differ from the
// background).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "support/test_support.h"
#include "text/font_collection.h"
#include "text/text_render.h"

namespace pixavon::test {

inline constexpr const char* kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// The bounding box of the pixels that differ from the background; empty
// (count 0) when there are none.
struct Ink {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  unsigned count = 0;
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

class TextTest : public ::testing::Test {
 protected:
  CImagingEngine e;

  void SetUp() override {
    if (!std::filesystem::exists(kDejaVuFile)) GTEST_SKIP() << "DejaVu is not installed";
  }

  void Load(unsigned w, unsigned h, unsigned bpp = 24, uint32_t color = 0xFFFFFF, uint8_t alpha = 255) {
    e.m_pImage = MakeBitmap(w, h, bpp, color, alpha);
    e.m_nFormat = 3;
    e.m_pSurface.reset();
  }
  // The font settings: face and size, colour black, opaque, anti-aliasing off.
  void Font(const char16_t* face, int32_t size) {
    FontSettingArgs a;
    a.face = std::u16string(face);
    a.size = size;
    ops::SetFont(e, a);
  }
  FIBITMAP* Img() { return e.m_pImage.get(); }
  Pixel At(unsigned x, unsigned y) { return GetPixel(Img(), x, y); }
  unsigned W() { return FreeImage_GetWidth(Img()); }
  unsigned H() { return FreeImage_GetHeight(Img()); }
  bool Inked(unsigned x, unsigned y, Pixel background = Pixel{255, 255, 255, 255}) { return !(At(x, y) == background); }
  Ink InkBox(Pixel background = Pixel{255, 255, 255, 255}) {
    return InkWhere([&](const Pixel& p) { return !(p == background); });
  }
  // The bounding box of the pixels of one colour.
  Ink InkOf(Pixel colour) {
    return InkWhere([&](const Pixel& p) { return p == colour; });
  }
  template <typename Pred>
  Ink InkWhere(Pred&& pred) {
    Ink ink;
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x) {
        if (!pred(At(x, y))) continue;
        if (ink.count++ == 0) ink.x0 = ink.x1 = int(x), ink.y0 = ink.y1 = int(y);
        ink.x0 = std::min(ink.x0, int(x)), ink.x1 = std::max(ink.x1, int(x));
        ink.y0 = std::min(ink.y0, int(y)), ink.y1 = std::max(ink.y1, int(y));
      }
    return ink;
  }
  // A request for the text at (x, y) with the settings.
  static TextRequest Req(std::u16string_view text, int32_t x, int32_t y) {
    TextRequest r;
    r.text = text;
    r.nX = x;
    r.nY = y;
    return r;
  }
  // The working image's bytes, to compare two draws.
  std::vector<uint8_t> Bytes() {
    std::vector<uint8_t> out;
    const unsigned pitch = FreeImage_GetLine(Img());
    for (unsigned y = 0; y < H(); ++y) {
      const BYTE* row = FreeImage_GetScanLine(Img(), int(y));
      out.insert(out.end(), row, row + pitch);
    }
    return out;
  }
};

}  // namespace pixavon::test
