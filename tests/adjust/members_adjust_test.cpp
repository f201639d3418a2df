// The colour members end to end: argument conversion, defaults, keyword
// tables and result types, on an image put into the object's engine.
#include <gtest/gtest.h>

#include "adjust/adjust_fixture.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

using namespace pixavon;
using test::Pixel;

namespace {

struct Object {
  CPixavonImaging* p = nullptr;
  Object() { EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~Object() {
    if (p) p->Release();
  }
  CPixavonImaging* operator->() { return p; }
  void Put(uint32_t colour, unsigned bpp = 24, unsigned w = 4, unsigned h = 3) {
    p->Engine()->m_pImage = test::MakeBitmap(w, h, bpp, colour);
    p->Engine()->m_nFormat = 3;
  }
  Pixel At(unsigned x, unsigned y) { return test::GetPixel(p->Engine()->m_pImage.get(), x, y); }
  // Late-bound call by name with positional arguments.
  Variant Call(const char* name, std::initializer_list<Variant> args) {
    int32_t id = -1;
    EXPECT_EQ(pxGetIDsOfNames(name, &id), PX_S_OK) << name;
    Variant r;
    EXPECT_EQ(p->Invoke(id, DISPATCH_METHOD, args.begin(), uint32_t(args.size()), nullptr, 0, &r), PX_S_OK) << name;
    return r;
  }
};

const Variant M = Missing();

}  // namespace

TEST(AdjustMembers, ConvertArgumentsAndCallTheOperation) {
  Object o;
  VARIANT_BOOL ok = 0;
  // Early success without an image; failure with a non-zero amount.
  ASSERT_EQ(o->AdjustBrightness(0, M, M, M, M, M, &ok), PX_S_OK);
  EXPECT_EQ(ok, PX_VARIANT_TRUE);
  ASSERT_EQ(o->AdjustBrightness(10, M, M, M, M, M, &ok), PX_S_OK);
  EXPECT_EQ(ok, PX_VARIANT_FALSE);

  o.Put(0x000000);
  ASSERT_EQ(o->AdjustBrightness(100, Variant("red"), M, M, M, M, &ok), PX_S_OK);
  EXPECT_EQ(ok, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{0, 0, 191, 255}));
  // An unknown channel word gives RGB.
  ASSERT_EQ(o->AdjustBrightness(100, Variant("purple"), M, M, M, M, &ok), PX_S_OK);
  EXPECT_EQ(o.At(0, 0), (Pixel{191, 191, 239, 255}));

  // Region arguments: only (1, 1) and (2, 1) change.
  o.Put(0x000000);
  EXPECT_EQ(o.Call("Invert", {M, Variant(int32_t(1)), Variant(int32_t(1)), Variant(int32_t(2)), Variant(int32_t(1))})
                .u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 1), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(o.At(1, 1), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(o.At(2, 1), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(o.At(3, 1), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(o.At(1, 0), (Pixel{0, 0, 0, 255}));

  // Colour texts and opacity defaults.
  o.Put(0x000000);
  EXPECT_EQ(o.Call("ColorOverlay", {Variant("#3366CC")}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{0xCC, 0x66, 0x33, 255}));
  o.Put(0xFFFFFF);
  EXPECT_EQ(o.Call("Tint", {Variant("nonsense")}).u.boolVal, PX_VARIANT_TRUE);  // unreadable text: black
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 255, 255, 255}));
  // The colour conversion is signed: a VT_UI4 of 0xFFFFFFFF reads as
  // -2147483648, whose colour bytes are 0 (black tint: a black pixel stays black).
  o.Put(0x000000);
  EXPECT_EQ(o.Call("Tint", {Variant::Typed(PX_VT_UI4, 0xFFFFFFFF)}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(o.Call("Tint", {Variant(int32_t(-1))}).u.boolVal, PX_VARIANT_TRUE);  // -1: white
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 255, 255, 255}));

  // The aggressive flag comes after the region.
  o.Put(0x804020);  // red 0x20 < 2 * green 0x40: corrected only when aggressive
  EXPECT_EQ(o.Call("RedEyeCorrection", {}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0).r, 0x20);
  EXPECT_EQ(o.Call("RedEyeCorrection", {M, M, M, M, Variant(true)}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0).r, int(float(0x40) * 0.6f + float(0x20) * 0.1f + float(0x80) * 0.3f));

  // Tone keywords and the luminosity flag.
  o.Put(0xFFFFFF);
  EXPECT_EQ(o.Call("AdjustColorBalance", {Variant(int32_t(-100)), Variant(int32_t(0)), Variant(int32_t(0)),
                                          Variant("HIGHLIGHTS"), Variant(false)})
                .u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 255, 255 - int(100 * (1.075 - 1 / (0 * 0.0625 + 1))), 255}));

  // Lightness is the optional third argument of AdjustHueSaturation.
  o.Put(0x336699);
  EXPECT_EQ(o.Call("AdjustHueSaturation", {Variant(int32_t(0)), Variant(int32_t(0)), Variant(int32_t(100))}).u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 255, 255, 255}));

  // Channel "Gray" equals Grayscale.
  o.Put(0x0000FF);
  EXPECT_EQ(o.Call("Channel", {Variant("Gray")}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{76, 76, 76, 255}));
  EXPECT_EQ(o.Call("AdjustColorLevel", {Variant(int32_t(0)), Variant(int32_t(76)), Variant("Blue")}).u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 76, 76, 255}));
}

TEST(HistogramMembers, ResultsAndCharts) {
  Object o;
  Variant r = o.Call("GetHistogramMean", {Variant(int32_t(10)), Variant(int32_t(300))});
  EXPECT_EQ(r.vt, PX_VT_R4);
  EXPECT_EQ(r.u.fltVal, 0.0f);  // nothing loaded

  o.Put(0x0000FF, 32, 8, 5);
  r = o.Call("GetHistogramMean", {Variant(int32_t(10)), Variant(int32_t(300))});
  EXPECT_EQ(r.vt, PX_VT_R4);
  EXPECT_EQ(r.u.fltVal, 132.5f);
  r = o.Call("GetHistogramCount", {M, M, Variant("Red")});
  EXPECT_EQ(r.vt, PX_VT_UI4);
  EXPECT_EQ(r.u.ulVal, 40u);
  EXPECT_EQ(o.Call("GetHistogramCount", {Variant(int32_t(0)), Variant(int32_t(254)), Variant("Red")}).u.ulVal, 0u);
  EXPECT_EQ(o.Call("GetHistogramPixels", {}).u.ulVal, 40u);
  r = o.Call("GetHistogramAverage", {});
  EXPECT_EQ(r.vt, PX_VT_R4);
  EXPECT_EQ(r.u.fltVal, 85.0f);
  r = o.Call("GetHistogramPercentile", {M, M, Variant(int32_t(16))});
  EXPECT_EQ(r.u.fltVal, 100.0f);

  EXPECT_EQ(o.Call("InsertHistogram", {Variant(int32_t(0)), Variant(int32_t(0)), Variant(int32_t(8)),
                                       Variant(int32_t(5)), M, Variant("#00FF00")})
                .u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(FreeImage_GetWidth(o->Engine()->m_pImage.get()), 8u);

  // Chart colours through the signed colour conversion: -1 is white, a VT_UI4
  // of 0xFFFFFFFF reads as -2147483648 (black); opaque background.
  o.Put(0x0000FF, 24, 8, 5);
  EXPECT_EQ(o.Call("SaveHistogramToImage",
                   {M, M, Variant(int32_t(-1)), Variant::Typed(PX_VT_UI4, 0xFFFFFFFF), Variant(int32_t(100))})
                .u.boolVal,
            PX_VARIANT_TRUE);
  EXPECT_EQ(o.At(0, 0), (Pixel{255, 255, 255, 255}));  // background (bin 0 is empty)
  EXPECT_EQ(o.At(85, 99), (Pixel{0, 0, 0, 255}));      // the RGB-average bar of pure red

  o.Put(0x0000FF, 32, 8, 5);
  EXPECT_EQ(o.Call("SaveHistogramToImage", {}).u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(FreeImage_GetWidth(o->Engine()->m_pImage.get()), 256u);
  EXPECT_EQ(FreeImage_GetHeight(o->Engine()->m_pImage.get()), 100u);
}

TEST(HistogramMembers, StreamsThroughTheInterface) {
  Object o;
  VARIANT out;
  ASSERT_EQ(o->SaveHistogramToStream(M, M, M, M, M, M, M, M, M, &out), PX_S_OK);
  Variant empty(out);
  PxVariantClear(&out);
  EXPECT_EQ(empty.vt, PX_VT_ARRAY | PX_VT_UI1);
  EXPECT_TRUE(empty.ByteString().empty());

  o.Put(0x336699, 32, 30, 20);
  Variant png = o.Call("SaveHistogramToStream", {});
  ASSERT_EQ(png.vt, PX_VT_ARRAY | PX_VT_UI1);
  std::string bytes = png.ByteString();
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(FreeImage_GetWidth(o->Engine()->m_pImage.get()), 30u);  // unchanged
  Variant length;
  ASSERT_EQ(o->get_StreamLength(&length), PX_S_OK);
  EXPECT_EQ(length.u.ulVal, bytes.size());

  // The chart of those bytes, read back through the byte-stream argument.
  Object other;
  Variant ok = other.Call("LoadHistogramFromStream", {png, Variant(int32_t(64)), Variant(int32_t(32))});
  EXPECT_EQ(ok.u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(FreeImage_GetWidth(other->Engine()->m_pImage.get()), 64u);
  EXPECT_EQ(FreeImage_GetHeight(other->Engine()->m_pImage.get()), 32u);
  // A byte array of one byte is refused before any call.
  EXPECT_EQ(other.Call("LoadHistogramFromStream", {Variant::Bytes("x", 1)}).u.boolVal, PX_VARIANT_FALSE);

  Variant serialized = o.Call("SaveHistogramToSerializedStream", {M, Variant(int32_t(10))});
  EXPECT_EQ(serialized.ByteString().substr(0, 4), "SBMP");
}
