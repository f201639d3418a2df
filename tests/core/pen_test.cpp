#include "core/pen.h"

#include "draw/draw_fixture.h"
#include "draw/shapes.h"

using namespace pixavon;
using namespace pixavon::test;

TEST(PenColour, ArgbFromColourAndOpacity) {
  EXPECT_EQ(MakeArgb(0x00332211, 100), 0xFF112233u);
  EXPECT_EQ(MakeArgb(0x0000FF, 50), 0x7FFF0000u);
  EXPECT_EQ(MakeArgb(0x0000FF, 0), 0x00FF0000u);
  EXPECT_EQ(MakeArgb(0xAB0000FF, -1), 0xFFFF0000u);  // bits 24-31 dropped, negative opacity opaque
  EXPECT_EQ(MakeArgb(0, 250), 0xFF000000u);
}

TEST(PenSettings, PropertiesClampAndSetPenKeepsWhatIsLeftOut) {
  Object o;
  unsigned u = 0;
  int i = 0;
  Variant v;
  VARIANT_BOOL b = 0;
  o->put_PenWidth(0);
  o->get_PenWidth(&u);
  EXPECT_EQ(u, 1u);
  o->put_PenWidth(250);
  o->get_PenWidth(&u);
  EXPECT_EQ(u, 100u);
  o->put_PenOpacity(250);
  o->get_PenOpacity(&u);
  EXPECT_EQ(u, 100u);
  o->put_PenColor(Variant(int32_t(0x1000000)));
  o->get_PenColor(&v);
  EXPECT_EQ(v.vt, PX_VT_UI4);
  EXPECT_EQ(v.u.ulVal, 0xFFFFFFu);
  o->put_PenColor(Variant("#FF8800"));
  o->get_PenColor(&v);
  EXPECT_EQ(v.u.ulVal, 0x0088FFu);
  o->put_PenStyle(Variant("dashdot"));
  o->get_PenStyle(&i);
  EXPECT_EQ(i, 4);
  o->put_PenStyle(Variant(int32_t(0)));
  o->get_PenStyle(&i);
  EXPECT_EQ(i, 0);  // stored as it is; draws solid
  o->put_PenCap(Variant("Round"));
  o->get_PenCap(&i);
  EXPECT_EQ(i, 2);
  o->put_PenAntiAliasing(5);
  o->get_PenAntiAliasing(&b);
  EXPECT_EQ(b, PX_VARIANT_TRUE);

  // SetPen with nothing given changes nothing and returns true.
  CImagingEngine& e = *o->Engine();
  e.m_nPenColor = 0x123456, e.m_nPenOpacity = 40, e.m_nPenStyle = 3, e.m_nPenWidth = 7, e.m_nPenCap = 2;
  e.m_bPenAntiAliasing = true;
  const Variant m = Missing();
  ASSERT_EQ(o->SetPen(m, m, m, m, m, m, &b), PX_S_OK);
  EXPECT_EQ(b, PX_VARIANT_TRUE);
  EXPECT_EQ(e.m_nPenColor, 0x123456u);
  EXPECT_EQ(e.m_nPenOpacity, 40);
  EXPECT_EQ(e.m_nPenStyle, 3);
  EXPECT_EQ(e.m_nPenWidth, 7u);
  EXPECT_EQ(e.m_nPenCap, 2);
  EXPECT_TRUE(e.m_bPenAntiAliasing);
  // Values: colour above white, opacity above 100, width 0, tri-state False, Flat cap.
  o->SetPen(Variant(int32_t(0x7FFFFFFF)), Variant(int32_t(300)), Variant("Dot"), Variant(int32_t(0)),
            Variant(int32_t(0)), Variant("Flat"), &b);
  EXPECT_EQ(e.m_nPenColor, 0xFFFFFFu);
  EXPECT_EQ(e.m_nPenOpacity, 100);
  EXPECT_EQ(e.m_nPenStyle, 3);
  EXPECT_EQ(e.m_nPenWidth, 1u);
  EXPECT_FALSE(e.m_bPenAntiAliasing);
  EXPECT_EQ(e.m_nPenCap, 1);
  o->SetPen(m, m, m, Variant(int32_t(500)), Variant(true), m, &b);  // VARIANT_TRUE reads as True
  EXPECT_EQ(e.m_nPenWidth, 100u);
  EXPECT_TRUE(e.m_bPenAntiAliasing);
}

TEST(PenSettings, PerCallResolution) {
  CImagingEngine e;
  e.m_nPenColor = 0x00FF00, e.m_nPenOpacity = 50, e.m_nPenStyle = 2, e.m_nPenWidth = 4, e.m_bPenAntiAliasing = true;
  Pen p = ResolvePen(e, PenArgs{});
  EXPECT_EQ(p.nColor, 0x00FF00u);
  EXPECT_EQ(p.nArgb, 0x7F00FF00u);
  EXPECT_EQ(p.nStyle, 2);
  EXPECT_EQ(p.nWidth, 4u);
  EXPECT_TRUE(p.bAntiAlias);
  EXPECT_FALSE(p.bRoundDashCap);
  p = ResolvePen(e, PenArgs{0x2000000, 250, 5, 0, 0});
  EXPECT_EQ(p.nColor, 0xFFFFFFu);
  EXPECT_EQ(p.nArgb >> 24, 255u);
  EXPECT_EQ(p.nStyle, 5);
  EXPECT_EQ(p.nWidth, 1u);  // width 0 draws with 1
  EXPECT_FALSE(p.bAntiAlias);
  EXPECT_EQ(ResolvePen(e, PenArgs{-1, -1, 0, 1000, 1}).nWidth, 100u);
  e.m_nPenCap = kPenCapRound;
  EXPECT_TRUE(ResolvePen(e, PenArgs{}).bRoundDashCap);
  // The per-call values never go back into the settings.
  EXPECT_EQ(e.m_nPenWidth, 4u);
  EXPECT_EQ(e.m_nPenOpacity, 50);
}

using PenDraw = DrawTest;

TEST_F(PenDraw, DashPatternsFollowThePenWidth) {
  struct Case {
    int32_t style;
    int32_t width;
    std::vector<int> pattern;  // 1 on, 0 off, per pixel, repeating from the line's start
  };
  const Case cases[] = {
      {kPenDash, 1, {1, 1, 1, 0}},
      {kPenDash, 2, {1, 1, 1, 1, 1, 1, 0, 0}},
      {kPenDot, 1, {1, 0}},
      {kPenDot, 3, {1, 1, 1, 0, 0, 0}},
      {kPenDashDot, 1, {1, 1, 1, 0, 1, 0}},
      {kPenDashDotDot, 1, {1, 1, 1, 0, 1, 0, 1, 0}},
      {kPenSolid, 1, {1}},
      {kPenDefault, 1, {1}},  // the stored default draws solid
      {9, 1, {1}},            // out of range: solid
  };
  for (const Case& c : cases) {
    Load(60, 12);
    e.m_nPenStyle = c.style;  // style 0 per call takes the setting
    ASSERT_TRUE(ops::DrawLine(e, 0, 5, 59, 5, PenArgs{0, 100, 0, c.width, 0}));
    for (unsigned x = 0; x < 59; ++x) {
      bool on = c.pattern[x % c.pattern.size()] != 0;
      EXPECT_EQ(Inked(x, 5), on) << "style " << c.style << " width " << c.width << " x " << x;
    }
  }
}

TEST_F(PenDraw, RoundDashCapsRoundTheDashesOnly) {
  // Dots of width 6: flat caps give squares, round caps discs of the same size.
  Load(40, 20);
  ASSERT_TRUE(ops::DrawLine(e, 0, 10, 39, 10, PenArgs{0, 100, kPenDot, 6, 0}));
  EXPECT_TRUE(Inked(0, 7));
  EXPECT_TRUE(Inked(3, 10));
  EXPECT_FALSE(Inked(8, 10));
  Load(40, 20);
  e.m_nPenCap = kPenCapRound;
  ASSERT_TRUE(ops::DrawLine(e, 0, 10, 39, 10, PenArgs{0, 100, kPenDot, 6, 0}));
  EXPECT_FALSE(Inked(0, 7));  // the corner of the first dot is cut
  EXPECT_TRUE(Inked(3, 10));
  EXPECT_FALSE(Inked(8, 10));  // the gaps stay
}
