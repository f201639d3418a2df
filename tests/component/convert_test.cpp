/*
 * Tests the conv:: helpers that read a Variant argument as a signed or unsigned number, a flag, a
 * bounded number, a colour, a keyword table value or a Region. Every helper takes a fallback
 * default. Small builders here make Variants of exact types, including forms the ordinary
 * constructors do not produce, such as a BSTR with a null pointer. The case tables pair each
 * Variant with the result each helper must give.
 */
#include "component/convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pixavon/imaging.hpp"

using namespace pixavon;

namespace {

// Builds a Variant of any type from raw bits through Variant::Typed.
Variant V(PxVarType vt, int64_t bits) { return Variant::Typed(vt, bits); }
Variant R8(double d) { return Variant(d); }
Variant R4(float f) {
  Variant v;
  v.vt = PX_VT_R4;
  v.u.fltVal = f;
  return v;
}
// The text type with a null string pointer.
Variant NullText() {
  Variant v;
  v.vt = PX_VT_BSTR;
  v.u.bstrVal = nullptr;
  return v;
}

}  // namespace

TEST(Convert, NumberTableAndTruncation) {
  struct Case {
    Variant v;
    int32_t signedResult;
    uint32_t unsignedResult;
  };
  // Values outside the int32 range and NaN give INT32_MIN for Int. UInt keeps the low 32 bits of
  // integers: -5 becomes 2^32 - 5 = 4294967291. Doubles truncate toward zero: -2.9 becomes -2, and
  // as unsigned 4294967294.
  Case cases[] = {
      {V(PX_VT_I1, -5), -5, 4294967291u},
      {V(PX_VT_UI1, 200), 200, 200},
      {V(PX_VT_I2, -300), -300, uint32_t(-300)},
      {V(PX_VT_UI2, 65535), 65535, 65535},
      {V(PX_VT_I4, -1), -1, 4294967295u},
      {V(PX_VT_INT, 7), 7, 7},
      {V(PX_VT_UI4, 4294967295u), INT32_MIN, 4294967295u},
      {V(PX_VT_UINT, 3000000000u), INT32_MIN, 3000000000u},
      {V(PX_VT_I8, 5000000000LL), INT32_MIN, uint32_t(5000000000LL)},
      {V(PX_VT_UI8, int64_t(0xFFFFFFFFFFFFFFFFULL)), INT32_MIN, 0},  // 2^64 - 1 reads as 1.8e19
      {R8(2.9), 2, 2},
      {R8(-2.9), -2, 4294967294u},
      {R4(7.75f), 7, 7},
      {R8(NAN), INT32_MIN, 0},
      {Variant(true), 1, 1},
      {V(PX_VT_BOOL, 1), 0, 0},  // only VARIANT_TRUE reads as 1
  };
  for (const Case& c : cases) {
    // The default 99 appears in no expected value, since every type in the table is readable.
    EXPECT_EQ(conv::Int(c.v, 99), c.signedResult) << "vt " << c.v.vt;
    EXPECT_EQ(conv::UInt(c.v, 99), c.unsignedResult) << "vt " << c.v.vt;
  }
}

TEST(Convert, UnreadableTypesGiveTheDefault) {
  Variant empty, null = V(PX_VT_NULL, 0), date = V(PX_VT_DATE, 0), cy = V(PX_VT_CY, 10000), dec = V(PX_VT_DECIMAL, 1),
                 text("3"), missing = Missing();
  Variant byref = V(PX_VT_I4 | PX_VT_BYREF, 0);
  // Types outside the number table, text, missing and by-reference values all fall back to the
  // default, whatever it is.
  for (const Variant* v : {&empty, &null, &date, &cy, &dec, &text, &missing, &byref}) {
    EXPECT_EQ(conv::Int(*v, 42), 42);
    EXPECT_EQ(conv::UInt(*v, 43u), 43u);
    EXPECT_TRUE(conv::Flag(*v, true));
    EXPECT_FALSE(conv::Flag(*v, false));
  }
}

TEST(Convert, Flags) {
  EXPECT_TRUE(conv::Flag(Variant(true), false));
  EXPECT_FALSE(conv::Flag(V(PX_VT_BOOL, 1), true));  // a VT_BOOL holding 1 is false
  EXPECT_TRUE(conv::Flag(V(PX_VT_I4, 5), false));
  EXPECT_FALSE(conv::Flag(V(PX_VT_UI8, 0), true));
  // NaN is non-zero, so it reads as true.
  EXPECT_TRUE(conv::Flag(R8(NAN), false));
  EXPECT_TRUE(conv::Flag(R4(0.5f), false));
}

TEST(Convert, Bounds) {
  EXPECT_EQ(conv::IntBounded(V(PX_VT_I4, 500), 0, -100, 100), 100);
  EXPECT_EQ(conv::IntBounded(V(PX_VT_I4, -500), 0, -100, 100), -100);
  // A missing value takes the default 500, which is then clamped to 100.
  EXPECT_EQ(conv::IntBounded(Missing(), 500, 0, 100), 100);  // the default is bounded too
  // -5 reads as 4294967291 and is cut by the upper bound.
  EXPECT_EQ(conv::UIntBounded(V(PX_VT_I4, -5), 0, std::nullopt, 100u), 100u);
  // With a lower bound of 1, the value 0 is raised to 1.
  EXPECT_EQ(conv::UIntBounded(V(PX_VT_I4, 0), 0, 1u, 100u), 1u);
}

TEST(Convert, Colours) {
  // Text #RRGGBB, with or without the hash, becomes 0x00BBGGRR: ff8800 gives 0x0088FF.
  EXPECT_EQ(conv::Color(Variant("#ff8800"), -1), 0x0088FF);
  EXPECT_EQ(conv::Color(Variant("ff8800"), -1), 0x0088FF);
  EXPECT_EQ(conv::Color(Variant("#ff880"), -1), 0);  // unreadable text is black, not the default
  EXPECT_EQ(conv::Color(Variant("#gg8800"), -1), 0);
  EXPECT_EQ(conv::Color(Variant("red"), -1), 0);
  EXPECT_EQ(conv::Color(Variant("#FFF"), -1), 0);
  EXPECT_EQ(conv::Color(Variant("x123456"), -1), 0);
  EXPECT_EQ(conv::Color(NullText(), -1), 0);
  // Only a missing value returns the default.
  EXPECT_EQ(conv::Color(Missing(), -1), -1);
  EXPECT_EQ(conv::Color(V(PX_VT_I4, 0x123456), -1), 0x123456);
  // UColor returns the same bits as unsigned, so -1 gives 0xFFFFFFFF.
  EXPECT_EQ(conv::UColor(V(PX_VT_I4, -1), 0), 0xFFFFFFFFu);
  EXPECT_EQ(conv::UColor(Variant("#0000FF"), 7), 0xFF0000u);
}

TEST(Convert, ColourBuilders) {
  // Components are limited to 255, so 300 gives a red byte of 0xFF.
  EXPECT_EQ(conv::ColorFromRGB(300, 0, 0), 0x0000FFu);
  EXPECT_EQ(conv::ColorFromRGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(conv::ColorFromCMYK(0, 0, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(conv::ColorFromCMYK(0, 0, 0, 100), 0u);
  EXPECT_EQ(conv::ColorFromCMYK(100, 0, 0, 0), 0xFFFF00u);
  // 50% black leaves 127.5 per component, expected here as 0x80.
  EXPECT_EQ(conv::ColorFromCMYK(0, 0, 0, 50), 0x808080u);
  EXPECT_EQ(conv::ColorFromCMYK(500, 0, 0, 0), 0xFFFF00u);  // percentages above 100 count as 100
  EXPECT_EQ(conv::ColorFromHTML(u"#FF8800"), 0x0088FFu);
}

TEST(Convert, KeywordTables) {
  // Keywords match without regard to case.
  EXPECT_EQ(conv::Lookup(Variant("bilinear"), conv::kInterpolation, 0), 3);
  EXPECT_EQ(conv::Lookup(Variant("BILINEAR"), conv::kInterpolation, 0), 3);
  EXPECT_EQ(conv::Lookup(R8(2.9), conv::kInterpolation, 0), 2);  // truncates to BicubicSharper
  EXPECT_EQ(conv::Lookup(V(PX_VT_I4, 5), conv::kGradient, 0), 0);
  EXPECT_EQ(conv::Lookup(Variant("3"), conv::kGradient, 1), 1);  // a number as text is no keyword
  EXPECT_EQ(conv::Lookup(Variant("Sideways"), conv::kGradient, 1), 1);
  EXPECT_EQ(conv::Lookup(NullText(), conv::kChannel, 7), 7);
  EXPECT_EQ(conv::Lookup(Variant("gray"), conv::kChannel, 7), 16);
  EXPECT_EQ(conv::Lookup(V(PX_VT_I4, 32), conv::kChannel, 7), 32);
  // 3 is not a value in the channel table, so the default 7 comes back, while 32 is kept.
  EXPECT_EQ(conv::Lookup(V(PX_VT_I4, 3), conv::kChannel, 7), 7);
  EXPECT_EQ(conv::Lookup(Variant("sgi"), conv::kFormat, 0), 29);
  EXPECT_EQ(conv::Lookup(Variant("BottomRight"), conv::kAnchor, 0), 8);
  EXPECT_EQ(conv::Lookup(Variant("Mask"), conv::kRotation, 0), 4);
  EXPECT_EQ(conv::Lookup(Variant("DashDotDot"), conv::kPenStyle, 0), 5);
  EXPECT_EQ(conv::Lookup(Variant("Mirror3D"), conv::kThumbnailEffect, 0), 3);
  EXPECT_EQ(conv::Lookup(Variant("RepeatEdge"), conv::kOffset, 0), 2);
  // Tri-state: VARIANT_TRUE means True (1), never Default (-1).
  EXPECT_EQ(conv::Lookup(Variant(true), conv::kTriState, -1), 1);
  EXPECT_EQ(conv::Lookup(Variant(false), conv::kTriState, -1), 0);
  EXPECT_EQ(conv::Lookup(V(PX_VT_I4, -1), conv::kTriState, 0), -1);
  EXPECT_EQ(conv::Lookup(V(PX_VT_I4, 2), conv::kTriState, -1), -1);
  EXPECT_EQ(conv::Lookup(Variant("default"), conv::kTriState, 0), -1);
}

TEST(Convert, RegionArgumentsAreUnsigned) {
  // Each of the four arguments is read as unsigned. Missing becomes 0, -1 wraps to 4294967295, and
  // 5.9 truncates to 5.
  Region r = conv::ToRegion(V(PX_VT_I4, 10), Missing(), V(PX_VT_I4, -1), R8(5.9));
  EXPECT_EQ(r.nLeft, 10u);
  EXPECT_EQ(r.nTop, 0u);
  EXPECT_EQ(r.nWidth, 4294967295u);
  EXPECT_EQ(r.nHeight, 5u);
}
