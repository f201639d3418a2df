// Members that run rows on the thread pool give the same bytes at 1, 2 and 7
// threads (7: more threads than rows in places, and than this machine's cores).
// Two sizes: one below the pixel count that wakes the pool for the cheap
// per-pixel members (only the filters split it), one above.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "adjust/color_effects.h"
#include "adjust/hue.h"
#include "adjust/tone.h"
#include "core/fill_blend.h"
#include "core/surface.h"
#include "filters/convolution.h"
#include "filters/distortion.h"
#include "filters/filter_test_util.h"
#include "filters/neighbourhood.h"
#include "filters/pixel_filters.h"
#include "geometry/rotate.h"
#include "geometry/shear.h"
#include "geometry/skew.h"
#include "geometry/transforms.h"
#include "platform/options.h"
#include "platform/random.h"

namespace pixavon {
namespace {

// Each case runs at 1, 2 and 7 threads on 24-bit and 32-bit images of two widths; the 1-thread
// result is the reference, and both later runs must give the same bytes.
TEST(Threads, FiltersGiveTheSameBytesAtAnyThreadCount) {
  struct Case {
    const char* name;
    // Runs the operation on an engine and returns whether it succeeded.
    std::function<bool(CImagingEngine&)> run;
  } cases[] = {
      {"Sharpen", [](CImagingEngine& e) { return ops::FilterSharpen(e, {}); }},
      {"EdgeDetect in a region",
       [](CImagingEngine& e) {
         // A region starting at (5, 3), 40 by 20, so the rows split among threads start partway
         // into the image.
         return ops::FilterEdgeDetect(e, 1, Region{5, 3, 40, 20});
       }},
      {"Emboss", [](CImagingEngine& e) { return ops::FilterEmboss(e, 30, {}); }},
      {"Lens", [](CImagingEngine& e) { return ops::FilterLens(e, 5, true, false, -1, -1, {}); }},
      {"Lens plain", [](CImagingEngine& e) { return ops::FilterLens(e, 100, false, true, 0x336699, 50, {}); }},
      {"Cylinder", [](CImagingEngine& e) { return ops::FilterCylinder(e, true, {}); }},
      {"BlurZoom", [](CImagingEngine& e) { return ops::FilterBlurZoom(e, 9, {}); }},
      {"BlurRadial", [](CImagingEngine& e) { return ops::FilterBlurRadial(e, 25, {}); }},
      {"Resize smaller, Catmull-Rom", [](CImagingEngine& e) { return ops::Resize(e, 61, 33, 0, 0); }},
      {"Resize larger, box", [](CImagingEngine& e) { return ops::Resize(e, 301, 107, 0, 5); }},
      {"Noise", [](CImagingEngine& e) { return ops::FilterNoise(e, 40, false, {}); }},
      {"Noise per channel", [](CImagingEngine& e) { return ops::FilterNoise(e, 70, true, {}); }},
      {"Splash", [](CImagingEngine& e) { return ops::FilterSplash(e, 9, {}); }},
      {"LensFlare", [](CImagingEngine& e) { return ops::FilterLensFlare(e, 20, 10, {}); }},
      {"WhirlPinch", [](CImagingEngine& e) { return ops::FilterWhirlPinch(e, 90, 40, true, {}); }},
      {"Ripple", [](CImagingEngine& e) { return ops::FilterRipple(e, 10, 4, false, false, false, true, {}); }},
      {"TileReflect", [](CImagingEngine& e) { return ops::FilterTileReflect(e, 0, 9, 3, true, {}); }},
      {"TileReflect turned", [](CImagingEngine& e) { return ops::FilterTileReflect(e, 20, 9, 3, false, {}); }},
      {"Median", [](CImagingEngine& e) { return ops::FilterMedian(e, 5, {}); }},
      {"BlurAverage", [](CImagingEngine& e) { return ops::FilterBlurAverage(e, 4, {}); }},
      {"OilPaint", [](CImagingEngine& e) { return ops::FilterOilPaint(e, 2, {}); }},
      {"SoftGlow", [](CImagingEngine& e) { return ops::FilterSoftGlow(e, 3, 10, 20, {}); }},
      {"Illusion", [](CImagingEngine& e) { return ops::FilterIllusion(e, 7, {}); }},
      {"BlurGaussian", [](CImagingEngine& e) { return ops::FilterBlurGaussian(e, 9, 4, {}); }},
      {"BlurGaussian in a region",
       [](CImagingEngine& e) {
         // A region 150 wide and 70 high from (4, 2) reaches past the right edge of the 97-wide
         // image and past the bottom of both, whose heights are 44 and 92.
         return ops::FilterBlurGaussian(e, 3, 30, Region{4, 2, 150, 70});
       }},
      {"UnsharpMask", [](CImagingEngine& e) { return ops::FilterUnsharpMask(e, 80, 5, {}); }},
      {"Brightness", [](CImagingEngine& e) { return ops::AdjustBrightness(e, 20, 7, {}); }},
      {"Gamma on red", [](CImagingEngine& e) { return ops::AdjustGamma(e, 150, 1, {}); }},
      {"ColorLevel", [](CImagingEngine& e) { return ops::AdjustColorLevel(e, 20, 200, 7, {}); }},
      {"AutoContrast", [](CImagingEngine& e) { return ops::AutoContrast(e, {}); }},
      {"HueSaturation", [](CImagingEngine& e) { return ops::AdjustHueSaturation(e, 30, 20, -10, {}); }},
      {"ColorBalance", [](CImagingEngine& e) { return ops::AdjustColorBalance(e, 20, -10, 5, 1, true, {}); }},
      {"RGB", [](CImagingEngine& e) { return ops::AdjustRGB(e, 10, -10, 20, {}); }},
      {"AutoColorEnhance", [](CImagingEngine& e) { return ops::AutoColorEnhance(e, {}); }},
      {"Invert", [](CImagingEngine& e) { return ops::Invert(e, 7 | 32, {}); }},
      {"Tint", [](CImagingEngine& e) { return ops::Tint(e, 0x0080FF, {}); }},
      {"Sepia", [](CImagingEngine& e) { return ops::Sepia(e, {}); }},
      {"Shear", [](CImagingEngine& e) { return CImageShear(e.m_pImage.get(), 20, -7, false, 0x112233, 60).Apply(); }},
      {"Shear fine",
       [](CImagingEngine& e) { return CImageShear(e.m_pImage.get(), -9, 5, true, 0x112233, 100).Apply(); }},
      {"Skew",
       [](CImagingEngine& e) {
         SkewCorners c;
         // Four corners that make no rectangle, so every row maps differently.
         c.leftTopX = 3, c.leftTopY = 9, c.rightTopX = 180, c.rightTopY = 1;
         c.rightBottomX = 200, c.rightBottomY = 80, c.leftBottomX = 12, c.leftBottomY = 60;
         return ops::Skew(e, c, 0x204080, 40);
       }},
      {"Composite",
       [](CImagingEngine& e) {
         // The overlay is built inside the call from the same arguments every time, so each thread
         // count blends the same pixels.
         BitmapPtr overlay = test::NoiseBitmap(150, 70, 32, 5);
         return CImageCompositor(e.m_pImage.get(), overlay.get(), 9, -4, 70).Blend();
       }},
      {"Fill", [](CImagingEngine& e) { return CImageFill(e.m_pImage.get(), 0x336699, 40, 5, 3, 190, 0).Fill(); }},
      {"Rotate 30.5 expanded", [](CImagingEngine& e) { return ops::Rotate(e, 30.5f, kRotateExpand, 0x102030, 70); }},
      {"Rotate -100 cropped", [](CImagingEngine& e) { return ops::Rotate(e, -100, kRotateCrop, 0x102030, 100); }},
      {"Rotate 180", [](CImagingEngine& e) { return ops::Rotate(e, 180, kRotateExpand, 0x102030, 100); }},
      {"RotateLeft", [](CImagingEngine& e) { return ops::RotateLeft(e); }},
      {"Drawing write-back",
       [](CImagingEngine& e) {
         CDrawCall call(e);
         // Context is used only after Ok succeeds.
         if (!call.Ok()) return false;
         cairo_t* cr = call.Context();
         // Both gradient stops are translucent, alpha 0.3 and 0.9, so the drawing written back
         // holds partial alpha.
         cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 200, 90);
         cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.2, 0, 0.3);
         cairo_pattern_add_color_stop_rgba(g, 1, 0, 0.5, 1, 0.9);
         cairo_set_source(cr, g);
         // An arc from 0 to 6.3 radians passes a full turn, so the fill is a whole circle.
         cairo_arc(cr, 90, 40, 70, 0, 6.3);
         cairo_fill(cr);
         // The pattern is destroyed after the fill and before Commit, the last step, whose result
         // is the case's result.
         cairo_pattern_destroy(g);
         return call.Commit();
       }},
  };
  // The random filters seed from the clock at every call: fixed here, every
  // run draws the same numbers, and the rows must use them in the same order.
  FixClockSeedForTesting(20261214);
  for (unsigned bpp : {24u, 32u})
    for (unsigned w : {97u, 203u}) {
      // Heights are w * 5 / 11: 97 x 44 and 203 x 92; the last argument differs for each image.
      BitmapPtr src = test::NoiseBitmap(w, w * 5 / 11, bpp, bpp + w);
      for (const Case& c : cases) {
        BitmapPtr first;
        for (const char* threads : {"1", "2", "7"}) {
          SetOption("threads", threads);
          // A new engine for each thread count, so no run sees another's output.
          CImagingEngine e;
          test::PutImage(e, src.get());
          ASSERT_TRUE(c.run(e)) << c.name;
          // The first run, at 1 thread, is kept as the reference.
          if (!first)
            first = test::Clone(e.m_pImage.get());
          else
            EXPECT_TRUE(test::SameBytes(first.get(), e.m_pImage.get()))
                << c.name << " " << bpp << " bits, width " << w << ", " << threads;
        }
      }
    }
  // Clears the thread setting so later tests run with the default.
  ClearOption("threads");
  FixClockSeedForTesting(0);
}

}  // namespace
}  // namespace pixavon
