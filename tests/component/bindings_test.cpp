// Late binding made from the member index: missing required VARIANTs reach
// their members, the conversion of every parameter is queryable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/member_index.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

using namespace pixavon;

namespace {

// Records a failure if the name is unknown. In that case it returns -1.
int32_t Id(const char16_t* name) {
  int32_t id = -1;
  EXPECT_EQ(CPixavonImaging::GetIDsOfNames(name, &id), PX_S_OK);
  return id;
}

// Scans every row of the member index by name. Passing nullptr skips the outputs that are not
// needed. An unknown name records a failure and returns row 0.
uint32_t Row(const char* name) {
  for (uint32_t i = 0; i < pxMemberCount(); ++i) {
    const char* n = nullptr;
    pxMemberInfo(i, nullptr, &n, nullptr, nullptr, nullptr, nullptr);
    if (std::string(n) == name) return i;
  }
  ADD_FAILURE() << name;
  return 0;
}

// GetPixelColor takes x and y as two I4 arguments; the colour comes back in ulVal.
uint32_t PixelAt(CPixavonImaging& o, int x, int y) {
  Variant args[2] = {Variant(int32_t(x)), Variant(int32_t(y))}, r;
  EXPECT_EQ(o.Invoke(Id(u"GetPixelColor"), DISPATCH_METHOD, args, 2, nullptr, 0, &r), PX_S_OK);
  return r.u.ulVal;
}

}  // namespace

// A required VARIANT passed as missing takes the member's default; one left
// out altogether, or a typed one passed as missing, is a wrong count.
TEST(LateBinding, RequiredVariantPassedAsMissingTakesItsDefault) {
  struct Case {
    const char16_t* member;
    std::vector<Variant> args;
    HRESULT hr;
    // The image starts white, so 0xFFFFFF means the call drew nothing.
    uint32_t pixel;  // at (1, 1) after the call, on a white 4 x 4 image
  };
  // m marks an argument as passed but missing, which is different from leaving it out of the list.
  const Variant m = Missing();
  const std::vector<Case> cases = {
      // nFillColor missing: black.
      {u"DrawRectangleFilled", {Variant(0), Variant(0), Variant(4u), Variant(4u), m}, PX_S_OK, 0x000000},
      {u"DrawRectangleFilled", {Variant(0), Variant(0), Variant(4u), Variant(4u), m, m}, PX_S_OK, 0x000000},
      {u"DrawRectangleFilled",
       {Variant(0), Variant(0), Variant(4u), Variant(4u), Variant(0x0000FF)},
       PX_S_OK,
       0x0000FF},
      // nFillColor left out: too few arguments, nothing drawn.
      {u"DrawRectangleFilled", {Variant(0), Variant(0), Variant(4u), Variant(4u)}, PX_DISP_E_BADPARAMCOUNT, 0xFFFFFF},
      // A typed parameter (nHeight) passed as missing stays a wrong count.
      {u"DrawRectangleFilled", {Variant(0), Variant(0), Variant(4u), m, Variant(0)}, PX_DISP_E_BADPARAMCOUNT, 0xFFFFFF},
      // ColorOverlay's nColor missing: black at full opacity.
      {u"ColorOverlay", {m}, PX_S_OK, 0x000000},
      {u"ColorOverlay", {}, PX_DISP_E_BADPARAMCOUNT, 0xFFFFFF},
  };
  // A fresh object per case keeps a drawing from leaking into the next case.
  for (const Case& c : cases) {
    CPixavonImaging o;
    // Create(4, 4, false) makes the 4 x 4 image. The white fill below goes through the same
    // DrawRectangleFilled member with all five arguments.
    Variant create[3] = {Variant(4u), Variant(4u), Variant(false)}, r;
    ASSERT_EQ(o.Invoke(Id(u"Create"), DISPATCH_METHOD, create, 3, nullptr, 0, &r), PX_S_OK);
    Variant white[1] = {Variant(0xFFFFFF)};
    // The temporary vector lives until the end of the full expression, so its data() stays valid
    // for the whole Invoke.
    ASSERT_EQ(o.Invoke(Id(u"DrawRectangleFilled"), DISPATCH_METHOD,
                       std::vector<Variant>{Variant(0), Variant(0), Variant(4u), Variant(4u), white[0]}.data(), 5,
                       nullptr, 0, &r),
              PX_S_OK);
    // This precondition makes a later black or blue pixel proof that the call under test drew it.
    ASSERT_EQ(PixelAt(o, 1, 1), 0xFFFFFFu);
    Variant result;
    EXPECT_EQ(o.Invoke(Id(c.member), DISPATCH_METHOD, c.args.data(), uint32_t(c.args.size()), nullptr, 0, &result),
              c.hr)
        << c.args.size();
    if (c.hr == PX_S_OK) {
      // A successful member reports VARIANT_TRUE in its result.
      EXPECT_EQ(result.u.boolVal, PX_VARIANT_TRUE);
    }
    EXPECT_EQ(PixelAt(o, 1, 1), c.pixel) << c.args.size();
  }
}

TEST(LateBinding, NamedRequiredVariantPassedAsMissingTakesItsDefault) {
  CPixavonImaging o;
  // Create is called here with its third argument left out; the call is expected to succeed.
  Variant create[2] = {Variant(2u), Variant(2u)}, r;
  ASSERT_EQ(o.Invoke(Id(u"Create"), DISPATCH_METHOD, create, 2, nullptr, 0, &r), PX_S_OK);
  Variant args[1] = {Missing()};
  const char16_t* names[1] = {u"nColor"};
  // A missing value passed under its own parameter name takes that parameter's default.
  EXPECT_EQ(o.Invoke(Id(u"Tint"), DISPATCH_METHOD, args, 1, names, 1, &r), PX_S_OK);
  const char16_t* other[1] = {u"nLeft"};
  // The same missing value under a name the test expects Tint not to have is refused with
  // PX_DISP_E_PARAMNOTFOUND.
  EXPECT_EQ(o.Invoke(Id(u"Tint"), DISPATCH_METHOD, args, 1, other, 1, &r), PX_DISP_E_PARAMNOTFOUND);
}

TEST(MemberIndex, WhatEachParameterAccepts) {
  // (member, parameter, value type, has a default, default, upper bound or -1, first keyword word)
  struct Case {
    const char* member;
    uint32_t param;
    int32_t type;
    int32_t hasDefault;
    double def;
    double hi;
    const char* firstWord;
  };
  // A hi of -1 means the parameter must report no upper bound.
  const Case cases[] = {
      {"AdjustBrightness", 0, PX_VALUE_INT, 0, 0, -1, nullptr},
      {"AdjustBrightness", 1, PX_VALUE_KEYWORD, 1, 7, -1, "RGB"},
      {"AdjustColorBalance", 4, PX_VALUE_BOOL, 1, 1, -1, nullptr},
      {"DrawFloodFill", 6, PX_VALUE_UINT, 1, 0, 255, nullptr},
      {"DrawLine", 4, PX_VALUE_COLOR, 1, -1, -1, nullptr},
      {"LoadFromFile", 0, PX_VALUE_TEXT, 0, 0, -1, nullptr},
      {"SaveToFile", 0, PX_VALUE_TEXT, 0, 0, -1, nullptr},
      {"SaveToFile", 3, PX_VALUE_INT, 1, 0, -1, nullptr},
      // Read by the member itself: no stated default.
      {"LoadFromStream", 0, PX_VALUE_BYTES, 0, 0, -1, nullptr},
      {"Straighten", 0, PX_VALUE_REAL, 0, 0, -1, nullptr},
      {"FileConvert", 3, PX_VALUE_KEYWORD, 0, 0, -1, "Unknown"},
      {"DrawTextNormal", 6, PX_VALUE_TEXT, 0, 0, -1, nullptr},
      {"DrawTextNormal", 8, PX_VALUE_COLOR, 0, 0, -1, nullptr},
      {"DrawTextNormal", 10, PX_VALUE_BOOL, 0, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    const uint32_t r = Row(c.member);
    // The outputs start from sentinels, so any output the call leaves unwritten cannot match an
    // expected value.
    int32_t type = -1, hasDefault = -1, hasLo = -1, hasHi = -1;
    double def = -2, lo = -2, hi = -2;
    ASSERT_EQ(pxMemberParamValue(r, c.param, &type, &hasDefault, &def, &hasLo, &lo, &hasHi, &hi), PX_S_OK) << c.member;
    EXPECT_EQ(type, c.type) << c.member << " " << c.param;
    EXPECT_EQ(hasDefault, c.hasDefault) << c.member << " " << c.param;
    EXPECT_EQ(def, c.def) << c.member << " " << c.param;
    // c.hi >= 0 converts to 1 or 0 and is compared with the reported flag.
    EXPECT_EQ(hasHi, c.hi >= 0) << c.member << " " << c.param;
    if (c.hi >= 0) {
      EXPECT_EQ(hi, c.hi) << c.member;
    }
    const char* word = nullptr;
    // A capacity of 1 copies at most the first word, while the return value is the full count.
    const int32_t n = pxMemberParamKeywords(r, c.param, &word, nullptr, 1);
    if (c.firstWord) {
      EXPECT_GT(n, 0) << c.member;
      EXPECT_STREQ(word, c.firstWord) << c.member;
    } else {
      // A parameter without a keyword table must report 0 words.
      EXPECT_EQ(n, 0) << c.member << " " << c.param;
    }
  }
  // Rows past pxMemberCount are refused with PX_E_INVALIDARG.
  EXPECT_EQ(pxMemberParamValue(9999, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PX_E_INVALIDARG);
  // Every parameter of every row says what it accepts.
  for (uint32_t r = 0; r < pxMemberCount(); ++r) {
    uint32_t n = 0;
    int32_t kind = 0;
    ASSERT_EQ(pxMemberInfo(r, nullptr, nullptr, &kind, nullptr, nullptr, &n), PX_S_OK);
    for (uint32_t p = 0; p < n; ++p) {
      int32_t type = -1;
      ASSERT_EQ(pxMemberParamValue(r, p, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PX_S_OK);
      EXPECT_NE(type, PX_VALUE_ANY) << r << " " << p;
    }
  }
}

TEST(MemberIndex, ParameterConversionsAndKeywordTables) {
  // AdjustBrightness(nPercentage, nChannel, nLeft, ...): a typed int, then the channel table.
  const uint32_t row = Row("AdjustBrightness");
  int32_t conversion = -1;
  double def = -1;
  ASSERT_EQ(pxMemberParamConversion(row, 0, &conversion, &def), PX_S_OK);
  // The percentage is a typed number with no keyword table.
  EXPECT_EQ(conversion, PX_CONV_TYPED);
  EXPECT_EQ(pxMemberParamKeywords(row, 0, nullptr, nullptr, 0), 0);
  ASSERT_EQ(pxMemberParamConversion(row, 1, &conversion, &def), PX_S_OK);
  EXPECT_EQ(conversion, PX_CONV_KEYWORD);
  // The default 7 is the RGB entry, which is the sum of the Red, Green and Blue values 1 + 2 + 4.
  EXPECT_EQ(def, 7);
  const char* words[8] = {};
  int32_t values[8] = {};
  // The call returns the number of words, and words and values are filled in table order.
  ASSERT_EQ(pxMemberParamKeywords(row, 1, words, values, 8), 6);
  const std::vector<std::pair<std::string, int32_t>> channel = {{"RGB", 7},  {"Red", 1},   {"Green", 2},
                                                                {"Blue", 4}, {"Gray", 16}, {"Alpha", 32}};
  for (size_t i = 0; i < channel.size(); ++i) {
    EXPECT_EQ(words[i], channel[i].first);
    EXPECT_EQ(values[i], channel[i].second);
  }
  // A small capacity stores only that many but still counts them all.
  const char* first[1] = {};
  EXPECT_EQ(pxMemberParamKeywords(row, 1, first, nullptr, 1), 6);
  EXPECT_STREQ(first[0], "RGB");
  ASSERT_EQ(pxMemberParamConversion(row, 2, &conversion, &def), PX_S_OK);
  EXPECT_EQ(conversion, PX_CONV_REGION);
  // An out-of-range parameter gives -1, which differs from 0, the count for a parameter without
  // keywords.
  EXPECT_EQ(pxMemberParamKeywords(row, 99, nullptr, nullptr, 0), -1);
  EXPECT_EQ(pxMemberParamConversion(9999, 0, nullptr, nullptr), PX_E_INVALIDARG);

  // Table rows (member, parameter, conversion, default, first word).
  struct Case {
    const char* member;
    uint32_t param;
    int32_t conversion;
    double def;
    const char* firstWord;
  };
  const Case cases[] = {
      {"DrawRectangleFilled", 4, PX_CONV_COLOR, 0, nullptr},    {"DrawLine", 4, PX_CONV_COLOR, -1, nullptr},
      {"DrawLine", 6, PX_CONV_KEYWORD, 0, "Default"},           {"DrawLine", 8, PX_CONV_KEYWORD, -1, "Default"},
      {"AdjustColorBalance", 3, PX_CONV_KEYWORD, 1, "Shadows"}, {"AdjustColorBalance", 4, PX_CONV_FLAG, 1, nullptr},
      {"DrawFloodFill", 6, PX_CONV_UINT_BOUNDED, 0, nullptr},   {"PenCap", 0, PX_CONV_KEYWORD, 0, "Default"},
      {"LoadFromStream", 0, PX_CONV_VARIANT, 0, nullptr},
  };
  for (const Case& c : cases) {
    const uint32_t r = Row(c.member);
    ASSERT_EQ(pxMemberParamConversion(r, c.param, &conversion, &def), PX_S_OK) << c.member;
    EXPECT_EQ(conversion, c.conversion) << c.member << " " << c.param;
    EXPECT_EQ(def, c.def) << c.member << " " << c.param;
    const char* word = nullptr;
    int32_t n = pxMemberParamKeywords(r, c.param, &word, nullptr, 1);
    if (c.firstWord) {
      EXPECT_GT(n, 0);
      EXPECT_STREQ(word, c.firstWord) << c.member;
    } else {
      EXPECT_EQ(n, 0) << c.member;
    }
  }
}
