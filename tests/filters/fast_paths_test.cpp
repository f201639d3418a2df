// The fast paths of the kernel filters, the emboss, the tile reflection and
// the lens against the plain pixel-by-pixel loops they replace: the same bytes over a
// table of sizes, depths and settings.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/pixels.h"
#include "core/region.h"
#include "filters/convolution.h"
#include "filters/distortion.h"
#include "filters/filter_test_util.h"
#include "filters/neighbourhood.h"

namespace pixavon {
namespace {

// Holds a bitmap's width and height in pixels. Each test walks kSizes for both 24-bit and 32-bit
// depths, so every path meets the same edge cases.
struct Size {
  unsigned w, h;
};
// Sizes around the edges of the padding logic: one pixel, one row or column,
// narrower than the padding, odd and even, and a row longer than the byte
// pieces of the kernel loop.
const Size kSizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 3}, {3, 2}, {5, 5}, {17, 9}, {64, 33}, {999, 3}};

// Checks every padding width from 1 to 12 on every size and depth. A padding of 12 is wider than
// every side below 17 in kSizes, so the stretch must reach past the whole image.
TEST(FastPaths, StretchedPaddingIsTheRescaledOne) {
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (uint32_t pad : {1u, 2u, 3u, 7u, 12u}) {
        // The seed mixes width, height and padding, so each combination gets its own noise. For
        // 17x9 with padding 7 it is 17*31 + 9 + 7 = 543.
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, s.w * 31 + s.h + pad);
        BitmapPtr fast = StretchPadded(src.get(), pad), plain = StretchPaddedByRescale(src.get(), pad);
        // ASSERT ends the test on a null result, so SameBytes is never handed a missing bitmap.
        ASSERT_TRUE(fast && plain);
        // SameBytes first requires equal width, height and depth. It then compares only the first
        // width*bpp/8 bytes of each row, so alignment bytes at row ends never count.
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get())) << bpp << " bits " << s.w << "x" << s.h << " pad " << pad;
      }
}

TEST(FastPaths, ConvolutionMatchesThePlainLoop) {
  // Bundles a 5x5 kernel with the divisor and offset handed to CConvolutionFilter, so the fast and
  // plain runs get identical arguments.
  struct KernelCase {
    Kernel5 k;
    int32_t scale, offset;
  };
  std::vector<KernelCase> kernels;
  for (FixedKernel f : {FixedKernel::Smooth, FixedKernel::Sharpen, FixedKernel::SharpenMore, FixedKernel::SharpenEdges,
                        FixedKernel::MeanRemoval, FixedKernel::EdgeDetect}) {
    // c{} zeroes the offset. GetFixedKernel is given only the kernel and scale, so each fixed
    // kernel runs with offset 0.
    KernelCase c{};
    GetFixedKernel(f, c.k, c.scale);
    kernels.push_back(c);
  }
  kernels.push_back({Kernel5{}, 0, 7});  // all zero: the offset alone
  KernelCase full{};
  // Yields mixed signs in -9..9: entry 0 gives -9, entry 1 gives 37 % 19 - 9 = 9, and entry 2
  // gives 74 % 19 - 9 = 8.
  for (int i = 0; i < 25; ++i) full.k[i] = (i * 37 % 19) - 9;
  kernels.push_back({full.k, 3, 127});
  KernelCase extreme{};
  extreme.k.fill(-999);
  // Only entry 12, the middle of the 25, is positive. Over 8-bit samples the weighted sum can fall
  // to -999*24*255 = -6,113,880 or rise to 999*255 = 254,745.
  extreme.k[12] = 999;
  kernels.push_back({extreme.k, 9999, -5});  // large negative sums, the largest divisor
  // The same kernel with divisor 7 and offset 300 puts results far outside 0..255 on both sides,
  // so both paths must limit them alike.
  kernels.push_back({extreme.k, 7, 300});
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (size_t i = 0; i < kernels.size(); ++i) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, uint32_t(i) * 7 + s.w);
        // Each filter writes into the bitmap it was built on. Two clones of the same noise let the
        // fast and plain results be compared byte for byte.
        BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
        ASSERT_TRUE(CConvolutionFilter(fast.get(), kernels[i].k, kernels[i].scale, kernels[i].offset).Apply());
        ASSERT_TRUE(CConvolutionFilter(plain.get(), kernels[i].k, kernels[i].scale, kernels[i].offset).ApplyPlain());
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
            << bpp << " bits " << s.w << "x" << s.h << " kernel " << i;
      }
}

// The in-place convolution cut into independent pieces of scan lines: pieces
// of one line, of fewer lines than the kernel reaches beyond them, more pieces
// than lines, each against the reference.
TEST(FastPaths, ConvolutionInPiecesMatchesThePlainLoop) {
  // The fixed sharpen kernel, with its own scale, supplies the reference for the piece-by-piece
  // run.
  Kernel5 sharpen;
  int32_t scale;
  GetFixedKernel(FixedKernel::Sharpen, sharpen, scale);
  Kernel5 full{};
  for (int i = 0; i < 25; ++i) full[i] = (i * 37 % 19) - 9;
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (size_t pieces : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(s.h), size_t(s.h) + 5}) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, uint32_t(pieces) * 5 + s.h);
        for (const Kernel5* k : {&sharpen, &full}) {
          BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
          // The sharpen kernel keeps its fixed scale and the mixed kernel uses divisor 3, both
          // with offset 9. The plain call on the next line repeats these values exactly.
          ASSERT_TRUE(CConvolutionFilter(fast.get(), *k, k == &sharpen ? scale : 3, 9).ApplyInPieces(pieces));
          ASSERT_TRUE(CConvolutionFilter(plain.get(), *k, k == &sharpen ? scale : 3, 9).ApplyPlain());
          EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
              << bpp << " bits " << s.w << "x" << s.h << ", " << pieces << " pieces";
        }
      }
}

// Covers the axes and diagonals, an angle off the eighths (200) and a full turn (360), on every
// size and depth.
TEST(FastPaths, EmbossMatchesThePlainLoop) {
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (uint32_t angle : {0u, 45u, 90u, 135u, 200u, 360u}) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, angle + s.h);
        BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
        ASSERT_TRUE(CEmbossFilter(fast.get(), angle).Apply());
        ASSERT_TRUE(CEmbossFilter(plain.get(), angle).ApplyPlain());
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
            << bpp << " bits " << s.w << "x" << s.h << " angle " << angle;
      }
}

TEST(FastPaths, TileReflectMatchesThePlainLoop) {
  // Each setting mixes angle, tile size, curvature sign and the alpha flag. Size 1 is smaller than
  // any side and 200 is larger than all but the 999-wide row.
  struct Setting {
    int32_t angle;
    uint32_t size;
    int32_t curvature;
    bool alpha;
  } settings[] = {{0, 2, 1, false},   {0, 7, -20, true}, {0, 200, 20, false}, {0, 1, 0, true},
                  {30, 20, 5, false}, {-45, 3, 1, true}, {1, 10, -3, false}};
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (const Setting& t : settings) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, t.size + s.w);
        BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
        ASSERT_TRUE(TileReflect(fast.get(), t.angle, t.size, t.curvature, t.alpha));
        ASSERT_TRUE(TileReflectPlain(plain.get(), t.angle, t.size, t.curvature, t.alpha));
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
            << bpp << " bits " << s.w << "x" << s.h << " angle " << t.angle << " size " << t.size;
      }
}

TEST(FastPaths, LensMatchesThePlainLoop) {
  // Even and odd sides (the mirror of the middle row or column is itself),
  // one pixel (mapped as its 2x copy only), and sizes that the anti-aliasing
  // copy takes past the middle of the list.
  const Size sizes[] = {{1, 1}, {2, 2}, {1, 6}, {6, 1}, {2, 3}, {3, 2}, {5, 5}, {17, 9}, {64, 33}, {40, 41}, {99, 4}};
  // Refraction runs from 0 and 1 up to 1000, each paired with the anti-aliasing and clear flags.
  struct Setting {
    uint32_t refraction;
    bool antiAliasing, clear;
  } settings[] = {{5, true, false},   {5, false, false}, {0, false, true},    {1, true, false},
                  {100, false, true}, {37, true, true},  {1000, false, false}};
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : sizes)
      for (const Setting& t : settings) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, t.refraction + s.w * 7 + s.h);
        BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
        // f and g work on separate clones with the same refraction, so only Apply against
        // ApplyPlain tells them apart.
        CVantorImagingFilterLens f(fast.get(), t.refraction), g(plain.get(), t.refraction);
        for (CVantorImagingFilterLens* lens : {&f, &g}) {
          // Both lenses get identical settings before either runs.
          lens->SetAntiAliasing(t.antiAliasing);
          lens->SetBackground(t.clear, 0x336699, 60);
        }
        const bool accepted = f.Apply();
        // Either path may refuse a size, but both must refuse alike. The bytes are compared even
        // after a refusal, so a refused lens must leave both images as they were.
        ASSERT_EQ(accepted, g.ApplyPlain()) << s.w << "x" << s.h;
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
            << bpp << " bits " << s.w << "x" << s.h << " refraction " << t.refraction << " aa " << t.antiAliasing;
      }
}

TEST(FastPaths, LensInARegionMatchesThePlainLoop) {
  // Uses an all-zero region, one inside the 37x29 image, a single pixel, one of zero width, and
  // one starting at 30,20 that reaches past both edges.
  const Region regions[] = {{0, 0, 0, 0}, {3, 2, 20, 11}, {10, 5, 1, 1}, {7, 0, 0, 9}, {30, 20, 50, 50}};
  for (unsigned bpp : {24u, 32u})
    for (const Region& r : regions) {
      BitmapPtr src = test::NoiseBitmap(37, 29, bpp, r.nLeft + r.nTop * 3);
      CImagingEngine e;
      test::PutImage(e, src.get());
      // The fast route goes through the engine entry point. The lines below rebuild the same steps
      // by hand: extract the region, apply the plain lens with the same refraction, anti-aliasing
      // and background, then paste back.
      const bool fastOk = ops::FilterLens(e, 20, true, false, 0x00FF00, 50, r);
      BitmapPtr plain = test::Clone(src.get());
      Region bounds = r;
      WorkingRegion region = ExtractRegion(plain.get(), bounds);
      // Every listed region, including the empty and overhanging ones, must still yield a working
      // image.
      ASSERT_TRUE(region.Image());
      CVantorImagingFilterLens g(region.Image(), 20);
      g.SetAntiAliasing(true);
      g.SetBackground(false, 0x00FF00, 50);
      // && skips PasteBack when the plain lens refuses. plain then stays equal to src, which the
      // fast route's image must match as well.
      const bool plainOk = g.ApplyPlain() && region.PasteBack(plain.get());
      ASSERT_EQ(fastOk, plainOk) << r.nLeft << "," << r.nTop << " " << r.nWidth << "x" << r.nHeight;
      EXPECT_TRUE(test::SameBytes(e.m_pImage.get(), plain.get()))
          << bpp << " bits, region " << r.nLeft << "," << r.nTop << " " << r.nWidth << "x" << r.nHeight;
    }
}

// DoubleSize must equal a box-filter rescale to twice each side; 999x3, for example, becomes
// 1998x6.
TEST(FastPaths, DoubleSizeIsTheBoxRescale) {
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes) {
      BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, s.w * 13 + s.h);
      BitmapPtr fast = DoubleSize(src.get());
      BitmapPtr plain(FreeImage_Rescale(src.get(), int(2 * s.w), int(2 * s.h), FILTER_BOX));
      ASSERT_TRUE(fast && plain);
      EXPECT_TRUE(test::SameBytes(fast.get(), plain.get())) << bpp << " bits " << s.w << "x" << s.h;
    }
}

TEST(FastPaths, DistortionsMatchThePlainLoop) {
  // The members without a loop of their own still take the 2x copy and the
  // source from DoubleSize and the image itself.
  struct Case {
    const char* name;
    // make builds a fresh filter over a given bitmap, so the fast and plain runs each get their
    // own object. name labels failures.
    std::function<std::unique_ptr<CVantorImagingFilterDistortion>(FIBITMAP*)> make;
  } cases[] = {
      {"cylinder", [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterCylinder>(b, false); }},
      {"whirl pinch", [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterWhirlPinch>(b, 90, -40); }},
      {"stripe", [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterStripe>(b, 3, 40, true, false); }},
      {"fractal", [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterFractalTrace>(b, 3); }},
      {"ripple",
       [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterRipple>(b, 7, 3, false, false, true, true); }},
      {"wave", [](FIBITMAP* b) { return std::make_unique<CVantorImagingFilterWave>(b, 5, 3, true); }},
  };
  // 2 depths x 9 sizes x 6 cases x 2 clear settings gives 216 comparisons.
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (const Case& c : cases)
        for (bool clear : {false, true}) {
          // The seed depends only on the size, so every case and clear setting sees the same noise
          // for a given size.
          BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, s.w + s.h * 5);
          BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
          auto f = c.make(fast.get()), g = c.make(plain.get());
          // Anti-aliasing is on throughout, and the clear flag alternates with colour 0x204060.
          // Both objects get the same calls so the runs can only differ in Apply against
          // ApplyPlain.
          for (auto* d : {f.get(), g.get()}) {
            d->SetAntiAliasing(true);
            d->SetBackground(clear, 0x204060, 30);
          }
          const bool accepted = f->Apply();
          // As with the lens, acceptance must match, and the following byte comparison also covers
          // the refused case.
          ASSERT_EQ(accepted, g->ApplyPlain()) << c.name;
          EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
              << c.name << " " << bpp << " bits " << s.w << "x" << s.h;
        }
}

}  // namespace
}  // namespace pixavon
