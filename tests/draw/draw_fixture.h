// Fixtures of the drawing tests: an engine with a small bitmap put in
// directly, and checks of the pixels a draw changed.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "pixavon/imaging.hpp"
#include "support/test_support.h"

namespace pixavon::test {

class DrawTest : public ::testing::Test {
 protected:
  CImagingEngine e;

  void Load(unsigned w, unsigned h, unsigned bpp = 24, uint32_t color = 0xFFFFFF, uint8_t alpha = 255) {
    e.m_pImage = MakeBitmap(w, h, bpp, color, alpha);
    e.m_nFormat = 3;
    e.m_pSurface.reset();
  }
  FIBITMAP* Img() { return e.m_pImage.get(); }
  Pixel At(unsigned x, unsigned y) { return GetPixel(Img(), x, y); }
  unsigned W() { return FreeImage_GetWidth(Img()); }
  unsigned H() { return FreeImage_GetHeight(Img()); }

  // A pixel is "inked" when it differs from the background colour it was filled with.
  bool Inked(unsigned x, unsigned y, Pixel background = Pixel{255, 255, 255, 255}) { return !(At(x, y) == background); }
  // Some pixel in the (2r+1)^2 neighbourhood of (x, y) is inked.
  bool InkedNear(int x, int y, int r = 1, Pixel background = Pixel{255, 255, 255, 255}) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && unsigned(px) < W() && unsigned(py) < H() &&
            Inked(unsigned(px), unsigned(py), background))
          return true;
      }
    return false;
  }
  // Every pixel for which `expected` is true has colour `ink`, every other one `background`.
  void ExpectExactly(const std::function<bool(unsigned, unsigned)>& expected, Pixel ink,
                     Pixel background = Pixel{255, 255, 255, 255}) {
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x) {
        Pixel want = expected(x, y) ? ink : background;
        ASSERT_EQ(At(x, y), want) << "at (" << x << ", " << y << ")";
      }
  }
};

// An automation object for tests of the member layer.
struct Object {
  CPixavonImaging* p = nullptr;
  Object() { EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~Object() { p->Release(); }
  CPixavonImaging* operator->() { return p; }
  CImagingEngine& Engine() { return *p->Engine(); }
  // Puts a bitmap into the object's engine.
  void Load(unsigned w, unsigned h, unsigned bpp = 24, uint32_t color = 0xFFFFFF, uint8_t alpha = 255) {
    Engine().m_pImage = MakeBitmap(w, h, bpp, color, alpha);
    Engine().m_nFormat = 3;
  }
};

constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRedPx{0, 0, 255, 255};  // blue, green, red, alpha
constexpr Pixel kBluePx{255, 0, 0, 255};

inline bool Near(int a, int b, int tolerance) { return a >= b - tolerance && a <= b + tolerance; }

}  // namespace pixavon::test
