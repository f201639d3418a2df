// Captcha phrases and pictures. The pictures are random, so the pixel checks
// are loose: what the background steps leave everywhere, and, where the
// "Tahoma" face is installed, opaque ink in the cell of every character.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "compose/captcha.h"
#include "engine/engine.h"
#include "engine/properties.h"
#include "pixavon/imaging.hpp"
#include "support/test_support.h"
#include "text/font_collection.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

struct Object {
  CPixavonImaging* p = nullptr;
  Object() { EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~Object() {
    if (p) p->Release();
  }
  CPixavonImaging* operator->() { return p; }
  CImagingEngine& Engine() { return *p->Engine(); }
};

bool Allowed(char16_t c) {
  return ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && c != u'l' && c != u'I' &&
         c != u'O';
}

bool TahomaInstalled() { return FontFamilyFound(InstalledFontConfig(), "Tahoma"); }

// Pixels with colour (not grey) in the columns [x0, x1). The background of a
// captcha is grey throughout (white canvas, grey noise, black chart and
// shading), while the characters are drawn in random colours.
unsigned ColouredIn(FIBITMAP* img, unsigned x0, unsigned x1) {
  unsigned n = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(img); ++y)
    for (unsigned x = x0; x < x1 && x < FreeImage_GetWidth(img); ++x) {
      const Pixel p = GetPixel(img, x, y);
      n += !(p.r == p.g && p.g == p.b);
    }
  return n;
}

}  // namespace

TEST(CaptchaPhrase, LengthFromTheArgument) {
  struct Case {
    Variant length;
    size_t expected;
  } cases[] = {
      {Missing(), 5},
      {Variant(int32_t(1)), 2},
      {Variant(int32_t(0)), 2},
      {Variant(int32_t(2)), 2},
      {Variant(int32_t(99)), 99},
      {Variant(int32_t(100)), 100},
      {Variant(int32_t(500)), 100},
      {Variant(int32_t(-1)), 100},
      {Variant(int32_t(-300)), 100},
  };
  Object o;
  for (const Case& c : cases) {
    Bstr phrase;
    ASSERT_EQ(o->CaptchaPhrase(c.length, &phrase), PX_S_OK);
    ASSERT_FALSE(phrase.IsNull());
    const std::u16string_view text(phrase, PxSysStringLen(phrase));
    EXPECT_EQ(text.size(), c.expected);
    // The phrase is kept in the engine record.
    ASSERT_TRUE(o.Engine().m_strCaptchaPhrase.has_value());
    EXPECT_EQ(*o.Engine().m_strCaptchaPhrase, text);
  }
  // A method with no result pointer still runs.
  EXPECT_EQ(o->CaptchaPhrase(Variant(int32_t(7)), nullptr), PX_S_OK);
  EXPECT_EQ(o.Engine().m_strCaptchaPhrase->size(), 7u);

  // Late binding reaches both members.
  int32_t id = 0;
  Variant r;
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"captchaphrase", &id), PX_S_OK);
  ASSERT_EQ(o->Invoke(id, DISPATCH_METHOD, nullptr, 0, nullptr, 0, &r), PX_S_OK);
  EXPECT_EQ(r.vt, PX_VT_BSTR);
  EXPECT_EQ(r.Text().size(), 5u);
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"CaptchaCreate", &id), PX_S_OK);
  Variant phrase("xyz"), created;  // a fresh result: Invoke does not clear one
  ASSERT_EQ(o->Invoke(id, DISPATCH_METHOD, &phrase, 1, nullptr, 0, &created), PX_S_OK);
  EXPECT_EQ(created.vt, PX_VT_BOOL);
  EXPECT_EQ(created.u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(FreeImage_GetWidth(o.Engine().m_pImage.get()), 92u);
}

TEST(CaptchaPhrase, AlphabetAndWeights) {
  CImagingEngine e;
  std::map<char16_t, unsigned> counts;
  size_t total = 0;
  std::u16string previous;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string phrase(ops::CaptchaPhrase(e, 100));
    ASSERT_EQ(phrase.size(), 100u);
    EXPECT_NE(phrase, previous);  // a new seed every call
    previous = phrase;
    for (char16_t c : phrase) {
      ASSERT_TRUE(Allowed(c)) << int(c);
      ++counts[c];
    }
    total += phrase.size();
  }
  // Every one of the 59 characters comes up; L, i and o twice as often.
  EXPECT_EQ(counts.size(), 59u);
  const double single = double(total) / 62.0;
  for (const auto& [c, n] : counts) {
    const double ratio = n / single;
    if (c == u'L' || c == u'i' || c == u'o')
      EXPECT_NEAR(ratio, 2.0, 0.25) << char(c);
    else
      EXPECT_NEAR(ratio, 1.0, 0.15) << char(c);
  }
}

TEST(CaptchaCreate, SizeDepthAndResetSettings) {
  Object o;
  CImagingEngine& e = o.Engine();
  // Whatever was there before: a loaded 24-bit picture, a font and a pen.
  e.m_pImage = MakeBitmap(300, 200, 24, 0x123456);
  e.m_nFormat = 2;
  e.m_nBitsPerPixel = 24;
  FontSettingArgs font;
  font.face = u"DejaVu Sans";
  font.size = 30;
  font.color = 0xFF;
  font.opacity = 40;
  font.bold = font.antiAliasing = 1;
  font.rotation = 90;
  ops::SetFont(e, font);
  e.m_nPenWidth = 9;
  Bstr phrase;
  o->CaptchaPhrase(Variant(int32_t(6)), &phrase);

  VARIANT_BOOL r = 0;
  ASSERT_EQ(o->CaptchaCreate(Bstr("Ab3xYz"), &r), PX_S_OK);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  ASSERT_TRUE(e.m_pImage);
  EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 164u);
  EXPECT_EQ(FreeImage_GetHeight(e.m_pImage.get()), 40u);
  EXPECT_EQ(FreeImage_GetBPP(e.m_pImage.get()), 32u);
  EXPECT_EQ(ops::BitsPerPixel(e), 32u);
  EXPECT_TRUE(ops::IsLoaded(e));
  EXPECT_EQ(e.m_nFormat, e.m_nFormatDefault);

  // Settings are back to their defaults.
  EXPECT_FALSE(e.m_strFontFace.has_value());
  EXPECT_EQ(e.m_nFontSize, 0u);
  EXPECT_EQ(e.m_nFontColor, 0u);
  EXPECT_EQ(e.m_nFontOpacity, 100u);
  EXPECT_EQ(e.m_nFontRotation, 0u);
  EXPECT_FALSE(e.m_bFontBold);
  EXPECT_FALSE(e.m_bFontAntiAliasing);
  EXPECT_EQ(e.m_nPenWidth, 1u);
  // The phrase made before is neither read nor changed.
  ASSERT_TRUE(e.m_strCaptchaPhrase.has_value());
  EXPECT_EQ(*e.m_strCaptchaPhrase, std::u16string_view(phrase, PxSysStringLen(phrase)));
}

TEST(CaptchaCreate, WidthFollowsThePhrase) {
  struct Case {
    const char16_t* text;  // null: a null text
    size_t length;
    unsigned width;
  } cases[] = {
      {u"", 0, 20}, {nullptr, 0, 20}, {u"Q", 1, 44}, {u"ab\0cd", 5, 68},  // the phrase ends at its first null character
  };
  for (const Case& c : cases) {
    Object o;
    Bstr text = c.text ? Bstr(std::u16string_view(c.text, c.length)) : Bstr();
    VARIANT_BOOL r = 0;
    ASSERT_EQ(o->CaptchaCreate(text, &r), PX_S_OK);
    EXPECT_EQ(r, PX_VARIANT_TRUE) << c.width;
    ASSERT_TRUE(o.Engine().m_pImage);
    EXPECT_EQ(FreeImage_GetWidth(o.Engine().m_pImage.get()), c.width);
    EXPECT_EQ(FreeImage_GetHeight(o.Engine().m_pImage.get()), 40u);
    EXPECT_EQ(FreeImage_GetBPP(o.Engine().m_pImage.get()), 32u);
  }
}

TEST(CaptchaCreate, PhraseTooWideForAnImage) {
  // 2730 characters would need 65540 columns: refused, the old image is gone
  // (the canvas is cleared first).
  CImagingEngine e;
  e.m_pImage = MakeBitmap(10, 10, 24);
  e.m_nFormat = 2;
  EXPECT_FALSE(ops::CaptchaCreate(e, std::u16string(2730, u'A')));
  EXPECT_FALSE(e.m_pImage);
  EXPECT_FALSE(ops::IsLoaded(e));
}

TEST(CaptchaCreate, PictureIsNotABlankCanvas) {
  CImagingEngine e;
  ASSERT_TRUE(ops::CaptchaCreate(e, u"WMHKAB"));
  FIBITMAP* img = e.m_pImage.get();
  const unsigned w = FreeImage_GetWidth(img), h = FreeImage_GetHeight(img);
  // The blank canvas is white at alpha 0; the noise and the shading
  // rectangle leave hardly a pixel like that.
  unsigned blank = 0;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) blank += GetPixel(img, x, y) == Pixel{255, 255, 255, 0};
  EXPECT_LT(blank, w * h / 20);

  // Without characters the picture has no colour at all.
  CImagingEngine empty;
  ASSERT_TRUE(ops::CaptchaCreate(empty, u""));
  EXPECT_EQ(ColouredIn(empty.m_pImage.get(), 0, 20), 0u);

  if (!TahomaInstalled()) {
    std::cout << "Tahoma is not installed: the characters are not drawn\n";
    return;
  }
  // Each character leaves coloured ink around its cell at x = 24 i + 13. A
  // character drawn in a colour that is almost grey may lose its colour in
  // the noise, so one of the six is allowed to show none.
  unsigned inked = 0;
  for (unsigned i = 0; i < 6; ++i) inked += ColouredIn(img, 24 * i + 10, 24 * i + 36) > 20;
  EXPECT_GE(inked, 5u);
  EXPECT_GT(ColouredIn(img, 0, w), 600u);
}
