// The fast paths of the kernel filters, the emboss and the tile reflection
// against the plain pixel-by-pixel loops they replace: the same bytes over a
// table of sizes, depths and settings.
#include <gtest/gtest.h>

#include "core/pixels.h"
#include "filters/convolution.h"
#include "filters/filter_test_util.h"
#include "filters/neighbourhood.h"

namespace pixavon {
namespace {

struct Size {
  unsigned w, h;
};
// Sizes around the edges of the padding logic: one pixel, one row or column,
// narrower than the padding, odd and even, and a row longer than the byte
// pieces of the kernel loop.
const Size kSizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 3}, {3, 2}, {5, 5}, {17, 9}, {64, 33}, {999, 3}};

TEST(FastPaths, StretchedPaddingIsTheRescaledOne) {
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (uint32_t pad : {1u, 2u, 3u, 7u, 12u}) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, s.w * 31 + s.h + pad);
        BitmapPtr fast = StretchPadded(src.get(), pad), plain = StretchPaddedByRescale(src.get(), pad);
        ASSERT_TRUE(fast && plain);
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get())) << bpp << " bits " << s.w << "x" << s.h << " pad " << pad;
      }
}

TEST(FastPaths, ConvolutionMatchesThePlainLoop) {
  struct KernelCase {
    Kernel5 k;
    int32_t scale, offset;
  };
  std::vector<KernelCase> kernels;
  for (FixedKernel f : {FixedKernel::Smooth, FixedKernel::Sharpen, FixedKernel::SharpenMore, FixedKernel::SharpenEdges,
                        FixedKernel::MeanRemoval, FixedKernel::EdgeDetect}) {
    KernelCase c{};
    GetFixedKernel(f, c.k, c.scale);
    kernels.push_back(c);
  }
  kernels.push_back({Kernel5{}, 0, 7});  // all zero: the offset alone
  KernelCase full{};
  for (int i = 0; i < 25; ++i) full.k[i] = (i * 37 % 19) - 9;
  kernels.push_back({full.k, 3, 127});
  KernelCase extreme{};
  extreme.k.fill(-999);
  extreme.k[12] = 999;
  kernels.push_back({extreme.k, 9999, -5});  // large negative sums, the largest divisor
  kernels.push_back({extreme.k, 7, 300});
  for (unsigned bpp : {24u, 32u})
    for (const Size& s : kSizes)
      for (size_t i = 0; i < kernels.size(); ++i) {
        BitmapPtr src = test::NoiseBitmap(s.w, s.h, bpp, uint32_t(i) * 7 + s.w);
        BitmapPtr fast = test::Clone(src.get()), plain = test::Clone(src.get());
        ASSERT_TRUE(CConvolutionFilter(fast.get(), kernels[i].k, kernels[i].scale, kernels[i].offset).Apply());
        ASSERT_TRUE(CConvolutionFilter(plain.get(), kernels[i].k, kernels[i].scale, kernels[i].offset).ApplyPlain());
        EXPECT_TRUE(test::SameBytes(fast.get(), plain.get()))
            << bpp << " bits " << s.w << "x" << s.h << " kernel " << i;
      }
}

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

}  // namespace
}  // namespace pixavon
