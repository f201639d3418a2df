// The text renderer and measuring: coverage and colour at chosen pixels,
// never golden images (glyph shapes follow the installed fonts).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "pixavon/imaging.hpp"
#include "text/text_layout.h"
#include "text_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

bool NearPx(const Pixel& a, const Pixel& b, int tol) {
  auto n = [tol](int x, int y) { return x >= y - tol && x <= y + tol; };
  return n(a.b, b.b) && n(a.g, b.g) && n(a.r, b.r) && n(a.a, b.a);
}

}  // namespace

// --- Preconditions ---

TEST_F(TextTest, FailsWithoutWhatItNeeds) {
  TextRequest r = Req(u"Hello", 10, 10);
  EXPECT_FALSE(ops::DrawText(e, r));  // no image
  Load(120, 60);
  const std::vector<uint8_t> blank = Bytes();
  EXPECT_FALSE(ops::DrawText(e, r));  // no face, size 0
  Font(u"DejaVu Sans", 20);
  EXPECT_TRUE(ops::DrawText(e, r));
  Load(120, 60);

  struct Case {
    const char* what;
    std::u16string text;
    std::optional<std::u16string> face;
    int32_t size;
    bool ok;
  } cases[] = {
      {"empty text", u"", {}, -1, false},
      {"text after a null character only", std::u16string(u"\0abc", 4), {}, -1, false},
      {"face not installed", u"Hello", u"No Such Family Anywhere", -1, false},
      {"face given per call", u"Hello", u"dejavu sans", 12, true},
  };
  for (const Case& c : cases) {
    Load(120, 60);
    TextRequest q = Req(c.text, 10, 10);
    q.font.face = c.face;
    q.font.size = c.size;
    EXPECT_EQ(ops::DrawText(e, q), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(Bytes(), blank) << c.what << ": the image changed";
    }
  }

  // Size 0 from the settings fails; the per-call size replaces it.
  ops::ResetFont(e);
  Load(120, 60);
  e.m_strFontFace = u"DejaVu Sans";
  EXPECT_FALSE(ops::DrawText(e, r));
  TextRequest sized = r;
  sized.font.size = 14;
  EXPECT_TRUE(ops::DrawText(e, sized));

  // An image without a drawing surface (8 bits per pixel).
  e.m_pImage.reset(FreeImage_Allocate(50, 50, 8));
  e.m_pSurface.reset();
  EXPECT_FALSE(ops::DrawText(e, sized));
}

// --- Colour, opacity and the box ---

TEST_F(TextTest, InkOfTheFontColourInsideTheMeasuredBox) {
  Font(u"DejaVu Sans", 24);
  struct Case {
    uint32_t color;
    int32_t opacity;
    Pixel ink;  // exact: one bit per pixel
  } cases[] = {
      {0x000000, 100, kBlack},
      {0x0000FF, 100, Pixel{0, 0, 255, 255}},
      {0x0000FF, 50, Pixel{128, 128, 255, 255}},  // alpha 127 over white
  };
  for (const Case& c : cases) {
    Load(240, 80);
    TextRequest r = Req(u"Hello, Wg", 30, 20);
    r.nColor = int32_t(c.color);
    r.nOpacity = c.opacity;
    ASSERT_TRUE(ops::DrawText(e, r));
    const uint32_t w = ops::GetTextWidth(e, u"Hello, Wg", 0, {}), h = ops::GetTextHeight(e, u"Hello, Wg", 0, {});
    Ink ink = InkBox();
    ASSERT_GT(ink.count, 50u);
    EXPECT_GE(ink.x0, 30);
    EXPECT_GE(ink.y0, 20);
    EXPECT_LE(ink.x1, 30 + int(w));
    EXPECT_LE(ink.y1, 20 + int(h));
    EXPECT_GT(ink.Width(), int(w) * 3 / 4);
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x)
        if (Inked(x, y)) {
          ASSERT_TRUE(NearPx(At(x, y), c.ink, 1)) << "at " << x << "," << y;
        }
  }
}

TEST_F(TextTest, ThirtyTwoBitImageKeepsAlphaOutsideTheGlyphs) {
  Font(u"DejaVu Sans", 20);
  Load(120, 40, 32, 0xFFFFFF, 0);
  ASSERT_TRUE(ops::DrawText(e, Req(u"Hi", 5, 5)));
  unsigned opaque = 0;
  for (unsigned y = 0; y < H(); ++y)
    for (unsigned x = 0; x < W(); ++x) {
      Pixel p = At(x, y);
      if (p.a == 255) {
        ++opaque;
        EXPECT_EQ(p, kBlack);
      } else {
        EXPECT_EQ(p, (Pixel{255, 255, 255, 0}));
      }
    }
  EXPECT_GT(opaque, 20u);
}

TEST_F(TextTest, AntiAliasingGivesGreyEdges) {
  Font(u"DejaVu Sans", 24);
  auto greys = [&](int32_t aa) {
    Load(200, 60);
    TextRequest r = Req(u"Swirl", 10, 10);
    r.font.antiAliasing = aa;
    EXPECT_TRUE(ops::DrawText(e, r));
    unsigned n = 0;
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x)
        if (Inked(x, y) && !(At(x, y) == kBlack)) ++n;
    return n;
  };
  EXPECT_EQ(greys(0), 0u);
  EXPECT_GT(greys(1), 20u);
}

// --- Wrapping ---

TEST_F(TextTest, WrapsAtTheBoxWidthUnlessNoWrap) {
  Font(u"DejaVu Sans", 16);
  const std::u16string text = u"the quick brown fox jumps over the lazy dog";
  Load(600, 300);
  const uint32_t lineHeight = ops::GetTextHeight(e, u"x", 0, {});
  ASSERT_GT(lineHeight, 0u);

  // Width 100: several lines, none wider than the box.
  TextRequest r = Req(text, 20, 10);
  r.nWidth = 100;
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink wrapped = InkBox();
  EXPECT_LE(wrapped.x1, 20 + 100);
  EXPECT_GT(wrapped.Height(), int(lineHeight) * 3);

  // No-wrap: one line, cut at the box.
  Load(600, 300);
  r.nNoWrap = 1;
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink oneLine = InkBox();
  EXPECT_LT(oneLine.Height(), int(lineHeight));
  EXPECT_LE(oneLine.x1, 20 + 100);

  // Without a width: one line as wide as the text.
  Load(600, 300);
  ASSERT_TRUE(ops::DrawText(e, Req(text, 20, 10)));
  Ink unbounded = InkBox();
  EXPECT_LT(unbounded.Height(), int(lineHeight));
  EXPECT_GT(unbounded.x1, 20 + 250);

  // An explicit line break still breaks.
  Load(600, 300);
  ASSERT_TRUE(ops::DrawText(e, Req(u"one\ntwo", 20, 10)));
  EXPECT_GT(InkBox().Height(), int(lineHeight));

  // A box too low for the second line shows only whole lines.
  Load(600, 300);
  TextRequest low = Req(text, 20, 10);
  low.nWidth = 100;
  low.nHeight = lineHeight + lineHeight / 2;
  ASSERT_TRUE(ops::DrawText(e, low));
  EXPECT_LT(InkBox().y1, 10 + int(lineHeight) + int(lineHeight) / 2);
}

TEST_F(TextTest, AlignmentInsideTheBox) {
  Font(u"DejaVu Sans", 16);
  const int32_t cases[] = {1, 2, 3};  // left, centre, right
  Load(400, 60);
  const uint32_t w = ops::GetTextWidth(e, u"IIII", 0, {});
  ASSERT_GT(w, 0u);
  for (int32_t alignment : cases) {
    // Unwrapped (aligned by the renderer) and wrapped (aligned by the layout).
    for (int32_t noWrap : {1, 0}) {
      Load(400, 60);
      TextRequest r = Req(u"IIII", 10, 10);
      r.nWidth = 300;
      r.nNoWrap = noWrap;
      r.nAlignment = alignment;
      ASSERT_TRUE(ops::DrawText(e, r));
      Ink ink = InkBox();
      int want = alignment == 1 ? 10 : alignment == 2 ? 10 + (300 - int(w)) / 2 : 10 + 300 - int(w);
      EXPECT_NEAR(ink.x0, want, 4) << "alignment " << alignment << " no-wrap " << noWrap;
    }
  }
}

// --- Rotation and shear ---

TEST_F(TextTest, RotationKeepsTheRotatedBoxAtTheOrigin) {
  Font(u"DejaVu Sans", 20);
  const std::u16string text = u"Rotated";
  Load(200, 200);
  const int w = int(ops::GetTextWidth(e, text, 0, {})) + 1, h = int(ops::GetTextHeight(e, text, 0, {})) + 1;
  ASSERT_GT(w, h);
  for (int32_t rotation : {90, 270}) {
    Load(200, 200);
    TextRequest r = Req(text, 40, 30);
    r.nRotation = rotation;
    ASSERT_TRUE(ops::DrawText(e, r));
    Ink ink = InkBox();
    // The rotated box is h wide and w high with its top-left corner at (40, 30).
    EXPECT_GE(ink.x0, 40 - 1) << rotation;
    EXPECT_GE(ink.y0, 30 - 1) << rotation;
    EXPECT_LE(ink.x1, 40 + h + 1) << rotation;
    EXPECT_LE(ink.y1, 30 + w + 1) << rotation;
    EXPECT_GT(ink.Height(), w * 3 / 4) << rotation;
    EXPECT_LT(ink.Width(), h + 1) << rotation;
  }
  // 180 turns the text about the centre of its box.
  Load(200, 200);
  TextRequest r = Req(text, 40, 30);
  r.nRotation = 180;
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink ink = InkBox();
  EXPECT_GE(ink.x0, 40 - 1);
  EXPECT_LE(ink.x1, 40 + w + 1);
  EXPECT_GE(ink.y0, 30 - 1);
  EXPECT_LE(ink.y1, 30 + h + 1);
}

TEST_F(TextTest, ShearIsClampedAndShiftsTheInk) {
  Font(u"DejaVu Sans", 20);
  auto draw = [&](int32_t sx, int32_t sy) {
    Load(300, 200);
    TextRequest r = Req(u"Shear", 150, 50);
    r.nShearX = sx;
    r.nShearY = sy;
    EXPECT_TRUE(ops::DrawText(e, r));
    return Bytes();
  };
  EXPECT_EQ(draw(0, 250), draw(0, 100));
  // Shear x 40 is -1.0: x' = x - y, so the text moves left by about its y.
  draw(40, 0);
  Ink ink = InkBox();
  EXPECT_LT(ink.x1, 150);
  EXPECT_GT(ink.x0, 150 - 50 - 30 - 2);
  // A shear that flattens the plane (x' = x + y, y' = x + y) draws nothing.
  Load(300, 200);
  const std::vector<uint8_t> blank = Bytes();
  TextRequest flat = Req(u"Shear", 150, 50);
  flat.nShearX = -40;
  flat.nShearY = 100;
  EXPECT_FALSE(ops::DrawText(e, flat));
  EXPECT_EQ(Bytes(), blank);
}

// --- Shadow ---

TEST_F(TextTest, ShadowDefaultsToTenPercentFontColourAtEmTenth) {
  struct Case {
    int32_t size;
    int offset;
  } cases[] = {{24, 2}, {8, 1}, {40, 4}};
  for (const Case& c : cases) {
    Font(u"DejaVu Sans", c.size);
    Load(200, 80);
    ASSERT_TRUE(ops::DrawText(e, Req(u"Shadow", 10, 10)));
    std::vector<std::vector<bool>> plain(H(), std::vector<bool>(W()));
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x) plain[y][x] = Inked(x, y);

    Load(200, 80);
    TextRequest r = Req(u"Shadow", 10, 10);
    r.shadow = TextShadow{};
    ASSERT_TRUE(ops::DrawText(e, r));
    const Pixel shadow{230, 230, 230, 255};  // black at alpha 25 over white
    for (unsigned y = 0; y < H(); ++y)
      for (unsigned x = 0; x < W(); ++x) {
        const bool under = int(x) >= c.offset && int(y) >= c.offset && plain[y - c.offset][x - c.offset];
        const Pixel want = plain[y][x] ? kBlack : under ? shadow : kWhite;
        ASSERT_EQ(At(x, y), want) << "size " << c.size << " at " << x << "," << y;
      }
  }
}

TEST_F(TextTest, ShadowColourOpacityAndOffsetGiven) {
  Font(u"DejaVu Sans", 24);
  Load(200, 80);
  TextRequest r = Req(u"I", 10, 10);
  r.nColor = 0xFFFFFF;  // white text on white: only the shadow shows
  r.shadow = TextShadow{0x0000FF, 100, 7};
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink ink = InkBox();
  ASSERT_GT(ink.count, 0u);
  Load(200, 80);
  TextRequest plain = Req(u"I", 17, 17);
  ASSERT_TRUE(ops::DrawText(e, plain));
  Ink moved = InkBox();
  EXPECT_EQ(ink.x0, moved.x0);
  EXPECT_EQ(ink.y0, moved.y0);
  EXPECT_EQ(ink.count, moved.count);
}

// --- Gradient ---

TEST_F(TextTest, GradientRunsFromColourAToColourB) {
  Font(u"DejaVu Sans", 40);
  e.m_bFontBold = true;
  // String mode (the box) and path mode (the outline's bounds, here through a border of opacity 0).
  for (bool pathMode : {false, true}) {
    Load(400, 80);
    TextRequest r = Req(u"MMMMMM", 10, 10);
    r.gradient = TextGradient{0x0000FF, 100, 0xFF0000, 100, 0};  // red to blue, horizontal
    if (pathMode) r.border = PenArgs{0, 0, 0, 1, -1};
    ASSERT_TRUE(ops::DrawText(e, r));
    Ink ink = InkBox();
    ASSERT_GT(ink.count, 100u) << pathMode;
    auto column = [&](int x) {  // the first ink pixel in a column
      for (unsigned y = 0; y < H(); ++y)
        if (Inked(unsigned(x), y)) return At(unsigned(x), y);
      return kWhite;
    };
    Pixel left = column(ink.x0 + 1), right = column(ink.x1 - 1);
    EXPECT_GT(left.r, 200) << pathMode;
    EXPECT_LT(left.b, 60) << pathMode;
    EXPECT_GT(right.b, 200) << pathMode;
    EXPECT_LT(right.r, 60) << pathMode;
  }
  // A gradient colour above 0xFFFFFF keeps its low three bytes: 0x010000FF is red, not white.
  Load(400, 80);
  TextRequest r = Req(u"MMMMMM", 10, 10);
  r.gradient = TextGradient{0x010000FF, 100, 0x010000FF, 100, 0};
  ASSERT_TRUE(ops::DrawText(e, r));
  EXPECT_GT(InkOf(Pixel{0, 0, 255, 255}).count, 100u);
  EXPECT_EQ(InkBox().count, InkOf(Pixel{0, 0, 255, 255}).count);
}

// --- Border ---

TEST_F(TextTest, BorderDrawsAroundTheGlyphs) {
  Font(u"DejaVu Sans", 48);
  e.m_nFontColor = 0x0000FF;  // red
  Load(300, 100);
  TextRequest r = Req(u"OHO", 10, 10);
  r.border = PenArgs{0xFF0000, 100, 0, 3, -1};  // blue, 3 pixels
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink red = InkOf(Pixel{0, 0, 255, 255}), blue = InkOf(Pixel{255, 0, 0, 255});
  ASSERT_GT(red.count, 100u);
  ASSERT_GT(blue.count, 100u);
  EXPECT_LT(blue.x0, red.x0);
  EXPECT_LT(blue.y0, red.y0);
  EXPECT_GT(blue.x1, red.x1);
  EXPECT_GT(blue.y1, red.y1);
  // One bit per pixel: no other colour.
  EXPECT_EQ(InkBox().count, red.count + blue.count);
}

// --- Warp ---

TEST_F(TextTest, WarpKeepsInkInsideTheTrapezoid) {
  Font(u"DejaVu Sans", 40);
  Load(400, 220);
  // A trapezoid narrowing upwards; the text at point 1 fits inside the
  // points' bounding box, so its image lies inside the trapezoid.
  const std::array<int32_t, 8> p{100, 20, 300, 20, 20, 200, 380, 200};
  TextRequest r = Req(u"Warp", p[0], p[1]);
  r.warp = p;
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink ink = InkBox();
  ASSERT_GT(ink.count, 100u);
  // Inside: between the slanted sides (x from 100 - 80 t to 300 + 80 t at height t).
  for (unsigned y = 0; y < H(); ++y)
    for (unsigned x = 0; x < W(); ++x) {
      if (!Inked(x, y)) continue;
      const double t = (double(y) - 20) / 180;
      ASSERT_GE(double(y), 20 - 1.0);
      ASSERT_LE(double(y), 200 + 1.0);
      ASSERT_GE(double(x), 100 - 80 * t - 1) << x << "," << y;
      ASSERT_LE(double(x), 300 + 80 * t + 1) << x << "," << y;
    }
  // Compared with the text drawn plainly, the warp changed it.
  std::vector<uint8_t> warped = Bytes();
  Load(400, 220);
  ASSERT_TRUE(ops::DrawText(e, Req(u"Warp", p[0], p[1])));
  EXPECT_NE(Bytes(), warped);
}

TEST_F(TextTest, PointsThatSpanNoAreaDrawTheTextUnwarped) {
  Font(u"DejaVu Sans", 24);
  Load(300, 120);
  ASSERT_TRUE(ops::DrawText(e, Req(u"Plain", 30, 40)));
  const std::vector<uint8_t> plain = Bytes();
  const std::array<int32_t, 8> cases[] = {
      {30, 40, 100, 40, 160, 40, 250, 40},  // one horizontal line
      {30, 40, 40, 50, 50, 60, 60, 70},     // one slanted line
      {30, 40, 130, 40, 30, 140, 80, 90},   // points 2, 3 and 4 on one line: no perspective map
  };
  for (const auto& p : cases) {
    Load(300, 120);
    TextRequest r = Req(u"Plain", p[0], p[1]);
    r.warp = p;
    ASSERT_TRUE(ops::DrawText(e, r));
    EXPECT_EQ(Bytes(), plain) << p[2] << "," << p[3];
  }
  // With a border the outline is drawn unwarped: the fill equals the plain text's
  // ink where the border (opacity 0) leaves it.
  Load(300, 120);
  TextRequest b = Req(u"Plain", 30, 40);
  b.warp = cases[0];
  b.border = PenArgs{0xFF0000, 0, 0, 1, -1};
  ASSERT_TRUE(ops::DrawText(e, b));
  Ink ink = InkBox();
  Load(300, 120);
  ASSERT_TRUE(ops::DrawText(e, Req(u"Plain", 30, 40)));
  Ink want = InkBox();
  EXPECT_NEAR(ink.x0, want.x0, 1);
  EXPECT_NEAR(ink.y0, want.y0, 1);
  EXPECT_NEAR(ink.x1, want.x1, 1);
}

TEST_F(TextTest, WarpOntoItsOwnRectangleLeavesTheOutlineInPlace) {
  Font(u"DejaVu Sans", 30);
  Load(300, 100);
  TextRequest r = Req(u"Same", 20, 20);
  r.border = PenArgs{0, 0, 0, 1, -1};  // path mode without a visible border
  ASSERT_TRUE(ops::DrawText(e, r));
  Ink path = InkBox();
  Load(300, 100);
  TextRequest w = Req(u"Same", 20, 20);
  w.warp = std::array<int32_t, 8>{20, 20, 280, 20, 20, 90, 280, 90};
  ASSERT_TRUE(ops::DrawText(e, w));
  Ink warped = InkBox();
  EXPECT_NEAR(warped.x0, path.x0, 1);
  EXPECT_NEAR(warped.y0, path.y0, 1);
  EXPECT_NEAR(warped.x1, path.x1, 1);
  EXPECT_NEAR(warped.y1, path.y1, 1);
  EXPECT_NEAR(double(warped.count), double(path.count), path.count * 0.05);
}

// --- Private font collection ---

TEST_F(TextTest, DrawsWithALoadedFontFileOnly) {
  Load(200, 60);
  FontSettingArgs a;
  a.size = 20;
  ASSERT_TRUE(ops::LoadFont(e, u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", a));
  EXPECT_TRUE(ops::DrawText(e, Req(u"Loaded", 5, 5)));
  EXPECT_GT(InkBox().count, 0u);
  TextRequest other = Req(u"Loaded", 5, 5);
  other.font.face = u"DejaVu Serif";  // installed, but not in the collection
  EXPECT_FALSE(ops::DrawText(e, other));
  // A second file replaces the first one's font map.
  ASSERT_TRUE(ops::LoadFont(e, u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", a));
  EXPECT_TRUE(ops::DrawText(e, Req(u"Loaded", 5, 5)));
  ops::ReleaseFont(e);
  e.m_strFontFace = u"DejaVu Serif";
  if (std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")) {
    EXPECT_TRUE(ops::DrawText(e, Req(u"Installed", 5, 5)));
  }
}

// --- Engines on several threads ---

TEST_F(TextTest, EnginesDrawAtTheSameTimeOnDifferentThreads) {
  // Each engine has its own font maps over the shared installed fonts.
  auto draw = [](CImagingEngine& engine, bool border) {
    engine.m_pImage = MakeBitmap(220, 70, 24, 0xFFFFFF);
    engine.m_nFormat = 3;
    TextRequest r;
    r.text = u"Threads \u00e9\u00df";
    r.nX = 5;
    r.nY = 5;
    r.font.face = u"DejaVu Sans";
    r.font.size = 26;
    r.font.antiAliasing = 1;
    if (border) r.border = PenArgs{0x0000FF, 100, 0, 2, -1};
    if (!ops::DrawText(engine, r)) return std::vector<uint8_t>();
    std::vector<uint8_t> out;
    for (unsigned y = 0; y < 70; ++y) {
      const BYTE* row = FreeImage_GetScanLine(engine.m_pImage.get(), int(y));
      out.insert(out.end(), row, row + 220 * 3);
    }
    return out;
  };
  CImagingEngine reference;
  const std::vector<uint8_t> plain = draw(reference, false), bordered = draw(reference, true);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(bordered.empty());
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      CImagingEngine engine;
      for (int i = 0; i < 10; ++i) {
        const bool border = (i + t) % 2 == 1;
        if (draw(engine, border) != (border ? bordered : plain)) ++mismatches;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// --- Measuring ---

TEST_F(TextTest, MeasuringGrowsWithTextAndSizeAndWraps) {
  FontCallArgs f;
  EXPECT_EQ(ops::GetTextWidth(e, u"abc", 0, f), 0u);  // no image
  EXPECT_EQ(ops::GetTextHeight(e, u"abc", 0, f), 0u);
  Load(100, 100);
  EXPECT_EQ(ops::GetTextWidth(e, u"abc", 0, f), 0u);  // no face
  Font(u"DejaVu Sans", 12);
  EXPECT_EQ(ops::GetTextWidth(e, u"", 0, f), 0u);
  const uint32_t w2 = ops::GetTextWidth(e, u"ab", 0, f), w4 = ops::GetTextWidth(e, u"abab", 0, f);
  EXPECT_GT(w2, 0u);
  EXPECT_GT(w4, w2);
  FontCallArgs big;
  big.size = 24;
  EXPECT_GT(ops::GetTextWidth(e, u"ab", 0, big), w2);
  const uint32_t h12 = ops::GetTextHeight(e, u"ab", 0, f);
  EXPECT_GT(ops::GetTextHeight(e, u"ab", 0, big), h12);
  EXPECT_GE(h12, 12u);
  // Wrapping at nWrap: narrower, more lines.
  const std::u16string text = u"the quick brown fox jumps over the lazy dog";
  EXPECT_LE(ops::GetTextWidth(e, text, 60, f), 60u);
  EXPECT_GE(ops::GetTextHeight(e, text, 60, f), 4 * h12);
  EXPECT_EQ(ops::GetTextHeight(e, text, 0, f), h12);
  // Two lines measure twice one.
  EXPECT_EQ(ops::GetTextHeight(e, u"ab\nab", 0, f), 2 * h12);
  // A face that is not installed.
  FontCallArgs missing;
  missing.face = u"No Such Family Anywhere";
  EXPECT_EQ(ops::GetTextWidth(e, u"abc", 0, missing), 0u);
}

TEST_F(TextTest, TahomaAtTenCountsOnePixelLess) {
  if (!std::filesystem::exists(kTahomaFile)) GTEST_SKIP() << "fonts-wine is not installed";
  Load(100, 100);
  e.m_strFontFace = u"tahoma";
  auto measured = [&](std::u16string_view text, uint32_t size) {
    ResolvedFont font;
    FontCallArgs a;
    a.size = int32_t(size);
    EXPECT_TRUE(ops::ResolveFont(e, a, font));
    CTextLayout layout(AcquireTextEngine(e)->FontMap(font.config), font, std::string(text.begin(), text.end()));
    double w, h;
    layout.Size(w, h);
    return uint32_t(w);
  };
  struct Case {
    std::u16string text;
    int32_t size;
    int less;
  } cases[] = {{u"abc", 10, 1}, {u"abcdef", 10, 1}, {u"ab", 10, 0}, {u"abc", 11, 0}};
  for (const Case& c : cases) {
    FontCallArgs a;
    a.size = c.size;
    EXPECT_EQ(ops::GetTextWidth(e, c.text, 0, a), measured(c.text, uint32_t(c.size)) - uint32_t(c.less))
        << std::string(c.text.begin(), c.text.end()) << " " << c.size;
  }
}

// --- The members ---

namespace {

struct Object {
  CPixavonImaging* p = nullptr;
  Object() { CreateInstance("Pixavon.Imaging", nullptr, &p); }
  ~Object() { p->Release(); }
  CPixavonImaging* operator->() { return p; }
  CImagingEngine& Engine() { return *p->Engine(); }
};

}  // namespace

TEST_F(TextTest, MembersConvertTheirArguments) {
  Object o;
  o.Engine().m_pImage = MakeBitmap(200, 60, 24, 0xFFFFFF);
  o.Engine().m_nFormat = 3;
  Variant m = Missing();
  VARIANT_BOOL r = 0;
  o->ResetFont();
  o->DrawTextNormal(Bstr("Hi"), 10, 10, /*box*/ m, m, m, /*font*/ m, m, m, m, m, m, m, m, m, m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  o->DrawTextNormal(Bstr("Hi"), 10, 10, m, m, m, Variant("DejaVu Sans"), Variant(int32_t(20)), Variant("#FF0000"),
                    /*opacity*/ m, m, m, m, m, m, m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  bool red = false;
  for (unsigned y = 0; y < 60; ++y)
    for (unsigned x = 0; x < 200; ++x) red |= GetPixel(o.Engine().m_pImage.get(), x, y) == Pixel{0, 0, 255, 255};
  EXPECT_TRUE(red);

  // Gradient members: colour A, opacity A, colour B, opacity B; a missing
  // colour is white. White to white on white leaves nothing visible.
  o.Engine().m_pImage = MakeBitmap(200, 60, 24, 0xFFFFFF);
  o->SetFont(Variant("DejaVu Sans"), Variant(int32_t(20)), m, m, m, m, m, m, m, m, m, &r);
  o->DrawTextInGradient(Bstr("Hi"), 10, 10, m, 100, m, 100, /*gradient*/ m, /*box*/ m, m, m, /*font*/ m, m, m, m, m, m,
                        m, m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  for (unsigned y = 0; y < 60; ++y)
    for (unsigned x = 0; x < 200; ++x) ASSERT_EQ(GetPixel(o.Engine().m_pImage.get(), x, y), kWhite);

  unsigned w = 0, h = 0;
  o->GetTextWidth(Bstr("Hi"), m, m, m, m, m, m, m, m, &w);
  o->GetTextHeight(Bstr("Hi"), m, m, m, m, m, m, m, m, &h);
  EXPECT_GT(w, 0u);
  EXPECT_GT(h, 0u);
  o.Engine().m_pImage.reset();
  o->GetTextHeight(Bstr("Hi"), m, m, m, m, m, m, m, m, &h);
  EXPECT_EQ(h, 0u);
}
