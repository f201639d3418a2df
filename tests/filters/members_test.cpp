// The filter and effect members through late binding: every one is bound,
// answers false without an image, and converts its keywords and defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/member_index.h"
#include "filters/filter_test_util.h"
#include "pixavon/imaging.hpp"

namespace pixavon {
namespace {

using test::GetPixel;
using test::Pixel;

// The required arguments of a row: zeros for numbers and variants, empty texts.
std::vector<Variant> RequiredArgs(const MemberInfo& m) {
  // Walks the parameters in order and stops at the first Opt, so only the leading required ones
  // get a value. Parameters (Long, Bstr, Opt, Long) give {0, u""}, and the Long after Opt is never
  // reached.
  std::vector<Variant> args;
  for (uint32_t i = 0; i < m.nParams; ++i) {
    switch (m.params[i].type) {
      // This break only leaves the switch. The check below is what ends the loop at an Opt.
      case ParamType::Opt: break;
      case ParamType::Bstr: args.emplace_back(std::u16string_view(u"")); break;
      default: args.emplace_back(int32_t(0)); break;
    }
    if (m.params[i].type == ParamType::Opt) break;
  }
  return args;
}

TEST(FilterMembers, AllAreBoundAndFalseWithoutAnImage) {
  const char* names[] = {"FilterBlurGaussian",
                         "FilterBlurAverage",
                         "FilterBlurSmooth",
                         "FilterSharpen",
                         "FilterSharpenMore",
                         "FilterSharpenEdges",
                         "FilterMeanRemoval",
                         "FilterEdgeDetect",
                         "FilterEmboss",
                         "FilterUnsharpMask",
                         "FilterCustom",
                         "FilterCustomFromFile",
                         "FilterCustomFromURL",
                         "FilterLens",
                         "FilterCylinder",
                         "FilterStripe",
                         "FilterWhirlPinch",
                         "FilterWhirl",
                         "FilterPinch",
                         "FilterFractalTrace",
                         "FilterRipple",
                         "FilterWave",
                         "FilterIllusion",
                         "FilterBlinds",
                         "FilterCheckerboard",
                         "FilterHalftone",
                         "FilterThreshold",
                         "FilterSolarize",
                         "FilterPosterize",
                         "FilterNoise",
                         "FilterVideo",
                         "FilterPixelate",
                         "FilterShift",
                         "FilterOffset",
                         "FilterSplash",
                         "FilterTextureFromFile",
                         "FilterTextureFromStream",
                         "FilterTextureFromSerializedStream",
                         "FilterTextureFromBase64",
                         "FilterTextureFromURL",
                         "FilterMedian",
                         "FilterDespeckle",
                         "FilterOilPaint",
                         "FilterSoftGlow",
                         "FilterBlurZoom",
                         "FilterBlurRadial",
                         "FilterTileReflect",
                         "FilterLensFlare",
                         "Mask",
                         "EffectMask",
                         "EffectColorOverlay",
                         "MaskOverlayFromFile",
                         "MaskOverlayFromStream",
                         "MaskOverlayFromSerializedStream",
                         "MaskOverlayFromBase64",
                         "MaskOverlayFromURL",
                         "EffectInnerBevel"};
  // One object serves every name and is never given an image, so each call below runs without one.
  CPixavonImaging o;
  for (const char* name : names) {
    // A name must resolve to a member, and that member's dispid to a binding. Otherwise the member
    // could not be called late-bound.
    const MemberInfo* m = FindMember(std::string_view(name));
    ASSERT_NE(m, nullptr) << name;
    ASSERT_NE(FindBinding(m->dispid), nullptr) << name;
    std::vector<Variant> args = RequiredArgs(*m);
    Variant r;
    // Invoke itself must report PX_S_OK even though the method fails. The failure arrives only as
    // the boolean left in r.
    ASSERT_EQ(o.Invoke(m->dispid, DISPATCH_METHOD, args.data(), uint32_t(args.size()), nullptr, 0, &r), PX_S_OK)
        << name;
    // The result must be a boolean variant holding false, not an error or an empty variant.
    EXPECT_EQ(r.vt, PX_VT_BOOL) << name;
    EXPECT_EQ(r.u.boolVal, PX_VARIANT_FALSE) << name;
  }
  // The edge effects with size 0 succeed without an image.
  for (const char* name : {"EffectInnerGlow", "EffectSoftenBorder"}) {
    const MemberInfo* m = FindMember(std::string_view(name));
    Variant zero(int32_t(0)), r;
    // Passes a single zero as the size instead of using RequiredArgs, and expects true.
    ASSERT_EQ(o.Invoke(m->dispid, DISPATCH_METHOD, &zero, 1, nullptr, 0, &r), PX_S_OK);
    EXPECT_EQ(r.u.boolVal, PX_VARIANT_TRUE) << name;
  }
}

TEST(FilterMembers, KeywordsAndDefaults) {
  // A flat 6x6 image of one colour, so every pixel of it has the same neighbours.
  BitmapPtr flat = test::MakeBitmap(6, 6, 24, 0x405060);
  CPixavonImaging o;
  Variant miss = Missing();
  VARIANT_BOOL r = 0;
  // Each check reloads a fresh clone, so it starts from the flat colour rather than from the
  // previous filter's result.
  test::PutImage(*o.Engine(), flat.get());
  o.FilterEdgeDetect(Variant(std::u16string_view(u"gray")), miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // On a flat image the edge detector with the "gray" keyword leaves the inner pixel at 127 in
  // every channel.
  EXPECT_EQ(GetPixel(o.Engine()->m_pImage.get(), 2, 2), (Pixel{127, 127, 127, 255}));
  // The default colour type is White; an unknown word gives the default.
  test::PutImage(*o.Engine(), flat.get());
  o.FilterEdgeDetect(Variant(std::u16string_view(u"purple")), miss, miss, miss, miss, &r);
  EXPECT_EQ(GetPixel(o.Engine()->m_pImage.get(), 2, 2), (Pixel{255, 255, 255, 255}));
  // Checkerboard defaults: 8-pixel white and 0xCCCCCC squares.
  test::PutImage(*o.Engine(), flat.get());
  o.FilterCheckerboard(miss, miss, miss, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(GetPixel(o.Engine()->m_pImage.get(), 0, 0), (Pixel{255, 255, 255, 255}));
  // An HTML colour text for the threshold colours.
  test::PutImage(*o.Engine(), flat.get());
  o.FilterThreshold(0, Variant(std::u16string_view(u"#102030")), Variant(std::u16string_view(u"#FF8800")), miss, miss,
                    miss, miss, &r);
  // Pixel lists blue first, so {0x00, 0x88, 0xFF} is red FF, green 88 and blue 00. With threshold
  // 0, the flat pixel takes the second colour text, read as #RRGGBB.
  EXPECT_EQ(GetPixel(o.Engine()->m_pImage.get(), 1, 1), (Pixel{0x00, 0x88, 0xFF, 255}));
  // FilterCustom's scale and offset defaults: 1 and 0 (identity kernel).
  test::PutImage(*o.Engine(), flat.get());
  // Only the 13th of the 25 kernel numbers, the middle one, is 1. The six trailing Missing values
  // take their defaults.
  o.FilterCustom(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, miss, miss, miss, miss,
                 miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // With the identity kernel and the default scale and offset, the image must come back byte for
  // byte.
  EXPECT_TRUE(test::SameBytes(o.Engine()->m_pImage.get(), flat.get()));
}

}  // namespace
}  // namespace pixavon
