#include "core/surface.h"

#include "draw/draw_fixture.h"
#include "draw/shapes.h"
#include "engine/properties.h"

using namespace pixavon;
using namespace pixavon::test;

using DrawSurface = DrawTest;

TEST_F(DrawSurface, MadeOnDemandAndReleasedWhenTheImageIsReplaced) {
  Load(30, 20);
  EXPECT_EQ(e.m_pSurface, nullptr);
  ASSERT_TRUE(ops::DrawRectangle(e, 1, 1, 3, 3, ShapePaint::Filled(FillArgs{0, 100}, false)));
  ASSERT_NE(e.m_pSurface, nullptr);
  EXPECT_EQ(e.m_nSurfaceWidth, 30u);
  EXPECT_EQ(e.m_nSurfaceHeight, 20u);
  EXPECT_TRUE(ops::HasImage(e));  // only answers: the surface stays for the same bitmap
  EXPECT_NE(e.m_pSurface, nullptr);
  e.ReplaceImage(MakeBitmap(30, 20, 24, 0xFFFFFF));
  EXPECT_EQ(e.m_pSurface, nullptr);
  EXPECT_EQ(e.m_nSurfaceWidth, 0u);

  // A surface left over from another bitmap is never drawn through.
  ASSERT_TRUE(ops::DrawRectangle(e, 0, 0, 1, 1, ShapePaint::Filled(FillArgs{0, 100}, false)));
  e.m_pImage = MakeBitmap(10, 10, 24, 0xFFFFFF);
  ASSERT_TRUE(ops::DrawRectangle(e, 5, 5, 1, 1, ShapePaint::Filled(FillArgs{0x0000FF, 100}, false)));
  EXPECT_EQ(At(5, 5), kRedPx);
  EXPECT_EQ(e.m_nSurfaceWidth, 10u);
}

TEST_F(DrawSurface, NoSurfaceWithoutImageRendererOrUsableDepth) {
  const ShapePaint fill = ShapePaint::Filled(FillArgs{0, 100}, false);
  EXPECT_FALSE(ops::DrawRectangle(e, 0, 0, 2, 2, fill));  // no image
  e.m_pImage.reset(FreeImage_Allocate(8, 8, 8));
  EXPECT_FALSE(ops::DrawRectangle(e, 0, 0, 2, 2, fill));  // 8 bits per pixel
  Load(8, 8);
  e.m_bRendererReady = false;
  EXPECT_FALSE(ops::DrawRectangle(e, 0, 0, 2, 2, fill));
  EXPECT_EQ(At(0, 0), kWhite);
}

TEST_F(DrawSurface, DrawnPixelsOfA32BitImageBecomeOpaqueOthersKeepTheirAlpha) {
  Load(12, 12, 32, 0x336699, 0);
  ASSERT_TRUE(ops::DrawRectangle(e, 2, 3, 4, 5, ShapePaint::Filled(FillArgs{0x0000FF, 100}, false)));
  ExpectExactly([](unsigned x, unsigned y) { return x >= 2 && x < 6 && y >= 3 && y < 8; }, kRedPx,
                Pixel{0x33, 0x66, 0x99, 0});
  // A half-transparent draw blends with the colour below as if it were opaque.
  Load(4, 4, 32, 0x000000, 10);
  ASSERT_TRUE(ops::DrawRectangle(e, 0, 0, 1, 1, ShapePaint::Filled(FillArgs{0xFFFFFF, 50}, false)));
  Pixel p = At(0, 0);
  EXPECT_TRUE(Near(p.r, 127, 1) && Near(p.g, 127, 1) && Near(p.b, 127, 1)) << int(p.r);
  EXPECT_EQ(p.a, 255);
  EXPECT_EQ(At(1, 0), (Pixel{0, 0, 0, 10}));
}

TEST_F(DrawSurface, DrawCallForOtherRenderers) {
  // The sequence the text renderer uses: a context in image coordinates, the
  // quality preset, Commit. The area spans several tiles of the layer.
  Load(5000, 1100, 24, 0);
  {
    CDrawCall call(e);
    ASSERT_TRUE(call.Ok());
    call.SetQuality(DrawQuality{false, true});
    cairo_t* cr = call.Context();
    cairo_rectangle(cr, 10, 5, 4980, 1090);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    EXPECT_TRUE(call.Good());
    EXPECT_TRUE(call.Commit());
  }
  for (unsigned x : {10u, 4095u, 4096u, 4989u})
    for (unsigned y : {5u, 1023u, 1024u, 1094u}) EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
  for (auto [x, y] : {std::pair{9u, 5u}, {4990u, 500u}, {100u, 4u}, {100u, 1095u}}) EXPECT_EQ(At(x, y), kBlack);

  // Without the high-quality offset integer coordinates are pixel centres.
  Load(6, 6);
  {
    CDrawCall call(e);
    call.SetQuality(DrawQuality{false, false});
    cairo_rectangle(call.Context(), 2, 2, 1, 1);
    cairo_set_source_rgb(call.Context(), 0, 0, 0);
    cairo_fill(call.Context());
    EXPECT_TRUE(call.Commit());
  }
  ExpectExactly([](unsigned x, unsigned y) { return x == 2 && y == 2; }, kBlack);
}
