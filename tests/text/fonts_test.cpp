/*
 * Checks font settings through the object's members and the ops functions: clamping and parsing of
 * each property, loading and releasing a private font file, resolving a face among installed fonts
 * or the private collection, and clearing on engine reset. Tests that need DejaVu skip when it is
 * absent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "pixavon/imaging.hpp"
#include "text/font_collection.h"

using namespace pixavon;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Holds one instance created by name and releases it when the scope ends.
struct Object {
  CPixavonImaging* p = nullptr;
  Object() { CreateInstance("Pixavon.Imaging", nullptr, &p); }
  ~Object() { p->Release(); }
  CPixavonImaging* operator->() { return p; }
};

// Checks the returned HRESULT and passes on the out value, so one expression compares both.
VARIANT_BOOL Call(HRESULT hr, const VARIANT_BOOL& r) {  // r is read after the call
  EXPECT_EQ(hr, PX_S_OK);
  return r;
}

}  // namespace

TEST(FontSettings, ClampsAndKeeps) {
  Object o;
  VARIANT_BOOL r = 0;
  unsigned u = 0;
  // The size is clamped to 1..1024: 0 reads back as 1, 5000 as 1024 and -7 as 1.
  o->put_FontSize(0);
  o->get_FontSize(&u);
  EXPECT_EQ(u, 1u);
  Variant m = Missing();
  // A Missing() argument leaves its setting unchanged, as the rotation check after the all-missing
  // call shows.
  o->SetFont(m, Variant(int32_t(5000)), m, m, m, m, m, m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o->get_FontSize(&u);
  EXPECT_EQ(u, 1024u);
  o->SetFont(m, Variant(int32_t(-7)), m, m, m, m, m, m, m, m, m, &r);
  o->get_FontSize(&u);
  EXPECT_EQ(u, 1u);
  o->put_FontRotation(90);
  o->SetFont(m, m, m, m, m, m, m, m, m, m, m, &r);  // keeps every setting
  o->get_FontRotation(&u);
  EXPECT_EQ(u, 90u);
  // An empty path still succeeds and applies the bold argument.
  o->LoadFont(Bstr(""), m, m, m, m, Variant(true), m, m, m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o->get_FontRotation(&u);
  EXPECT_EQ(u, 0u);  // LoadFont without a rotation sets it to 0
  VARIANT_BOOL bold = 0;
  o->get_FontBold(&bold);
  EXPECT_EQ(bold, PX_VARIANT_TRUE);
  o->put_FontOpacity(150);
  o->get_FontOpacity(&u);
  EXPECT_EQ(u, 100u);
  // Colours keep their low three bytes, so -1 reads back as 0xFFFFFF.
  o->put_FontColor(Variant(int32_t(-1)));
  Variant c;
  o->get_FontColor(&c);
  EXPECT_EQ(c.u.ulVal, 0xFFFFFFu);
  // "#RRGGBB" is stored with red in the low byte, so blue "#0000FF" reads as 0xFF0000.
  o->put_FontColor(Variant("#0000FF"));
  o->get_FontColor(&c);
  EXPECT_EQ(c.u.ulVal, 0xFF0000u);
  // "center" gives 2, between left 1 and right 3.
  o->put_FontAlignment(Variant("center"));
  int align = 0;
  o->get_FontAlignment(&align);
  EXPECT_EQ(align, 2);
}

TEST(FontSettings, LoadAndReleaseFontFile) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu is not installed";
  Object o;
  VARIANT_BOOL r = 0;
  Variant m = Missing();
  // Releasing with no file loaded reports false.
  EXPECT_EQ(Call(o->ReleaseFont(&r), r), PX_VARIANT_FALSE);  // nothing loaded
  ASSERT_EQ(Call(o->LoadFont(Bstr(kDejaVu), m, m, m, m, m, m, m, m, m, m, m, &r), r), PX_VARIANT_TRUE);
  Bstr face;
  o->get_FontFace(&face);
  // Without a face argument the face is the file's family name. A given face replaces it.
  EXPECT_EQ(face.Utf8(), "DejaVu Sans");
  ASSERT_EQ(Call(o->LoadFont(Bstr(kDejaVu), Variant("My Face"), m, m, m, m, m, m, m, m, m, m, &r), r), PX_VARIANT_TRUE);
  o->get_FontFace(&face);
  EXPECT_EQ(face.Utf8(), "My Face");
  EXPECT_EQ(Call(o->ReleaseFont(&r), r), PX_VARIANT_TRUE);
  o->get_FontFace(&face);
  EXPECT_TRUE(face.IsNull());
  // A file that is not a font: false and no collection left behind.
  ASSERT_EQ(Call(o->LoadFont(Bstr("/etc/hostname"), m, m, m, m, m, m, m, m, m, m, m, &r), r), PX_VARIANT_FALSE);
  // A failed load leaves no collection behind.
  EXPECT_EQ(o->Engine()->m_pFontCollection, nullptr);
}

TEST(FontResolution, FoundSubstitutedAndPrivate) {
  CImagingEngine e;
  ResolvedFont f;
  FontCallArgs none;
  // Resolution fails first for want of a face and then for want of a size.
  EXPECT_FALSE(ops::ResolveFont(e, none, f));  // no face
  e.m_strFontFace = u"DejaVu Sans";
  EXPECT_FALSE(ops::ResolveFont(e, none, f));  // size 0
  e.m_nFontSize = 12;
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu is not installed";
  ASSERT_TRUE(ops::ResolveFont(e, none, f));
  EXPECT_EQ(f.family, "DejaVu Sans");
  EXPECT_EQ(f.size, 12u);
  FontCallArgs other;
  other.face = u"No Such Family Anywhere";
  // A family the font system would only substitute counts as not found.
  EXPECT_FALSE(ops::ResolveFont(e, other, f));  // only substituted: not found
  // Matching ignores case, the size 5000 is clamped to 1024, and a nonzero bold sets bold.
  other.face = u"dejavu sans";
  other.size = 5000;
  other.bold = 1;
  ASSERT_TRUE(ops::ResolveFont(e, other, f));
  EXPECT_EQ(f.size, 1024u);
  EXPECT_TRUE(f.bold);
  // With a private collection only its families are found.
  FontSettingArgs none2;
  // Once a private collection is loaded, installed families outside it stop resolving.
  ASSERT_TRUE(ops::LoadFont(e, u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", none2));
  e.m_strFontFace = u"DejaVu Serif";
  EXPECT_FALSE(ops::ResolveFont(e, none, f));
  // Tahoma for the captcha comes from the wine fonts folder.
  ops::ReleaseFont(e);
  e.m_strFontFace = u"Tahoma";
  if (std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    EXPECT_TRUE(ops::ResolveFont(e, none, f));
  }
}

TEST(FontSettings, ClearedWithTheEngine) {
  CImagingEngine e;
  FontSettingArgs a;
  a.face = u"X";
  a.size = 20;
  a.bold = 1;
  ops::SetFont(e, a);
  // ResetState clears the face, the size and the bold flag.
  e.ResetState();
  EXPECT_FALSE(e.m_strFontFace.has_value());
  EXPECT_EQ(e.m_nFontSize, 0u);
  EXPECT_FALSE(e.m_bFontBold);
}
