#include "draw/shapes.h"

#include <cmath>

#include "draw/draw_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

using Shapes = DrawTest;

namespace {

const PenArgs kBlackPen{0, 100, 1, 1, 0};  // black, opaque, solid, width 1, no anti-aliasing
PenArgs PenOf(uint32_t color, int32_t width, int32_t aa = 0, int32_t opacity = 100) {
  return PenArgs{int32_t(color), opacity, 1, width, aa};
}
ShapePaint Filled(uint32_t color, bool aa = false, int32_t opacity = 100) {
  return ShapePaint::Filled(FillArgs{color, opacity}, aa);
}
bool IsPartial(const Pixel& p) { return p.r > 0 && p.r < 255; }  // black on white, part covered

}  // namespace

TEST(PointsString, ParsesAsWritten) {
  struct Case {
    const char16_t* text;
    std::vector<PointI> points;
  };
  const Case cases[] = {
      {u"10,10;100,10;55,80", {{10, 10}, {100, 10}, {55, 80}}},
      {u"10,10;;100,10;55,80;", {{10, 10}, {100, 10}, {55, 80}}},
      {u";10,10", {{10, 10}}},
      {u"10;100,10;55,80", {{100, 10}, {55, 80}}},
      {u"1,2,3;4,5;6,7", {{1, 3}, {4, 5}, {6, 7}}},
      {u"1.5,7px; -3 ,+4", {{1, 7}, {-3, 4}}},
      {u"abc,2;,5;6,;7", {{0, 2}}},
      {u"  12,\t-9", {{12, -9}}},
      {u"99999999999,-99999999999", {{2147483647, -2147483647 - 1}}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePoints(c.text), c.points) << std::u16string_view(c.text).size();
}

TEST_F(Shapes, ZeroLengthThinLineSetsExactlyOnePixelAtThePenOpacity) {
  Load(11, 11);
  ASSERT_TRUE(ops::DrawLine(e, 5, 5, 5, 5, PenOf(0x0000FF, 1, 1, 100)));  // anti-aliasing asked, not used
  ExpectExactly([](unsigned x, unsigned y) { return x == 5 && y == 5; }, kRedPx);
  Load(11, 11);
  ASSERT_TRUE(ops::DrawLine(e, 5, 5, 5, 5, PenOf(0x0000FF, 1, 0, 50)));
  // 255 + (0 - 255) * 127 / 255 in green and blue; the rasteriser rounds.
  Pixel p = At(5, 5);
  EXPECT_EQ(p.r, 255);
  EXPECT_TRUE(Near(p.g, 128, 1) && Near(p.b, 128, 1)) << int(p.g);
  ExpectExactly([](unsigned x, unsigned y) { return x == 5 && y == 5; }, p);
  // Width 3 takes the ordinary line path.
  Load(11, 11);
  EXPECT_TRUE(ops::DrawLine(e, 5, 5, 5, 5, PenOf(0, 3)));
}

TEST_F(Shapes, LinesUseThePenSettingsAndTheCursor) {
  Load(40, 30);
  e.m_nPenOpacity = 50;
  ASSERT_TRUE(ops::DrawLine(e, 2, 3, 30, 3, PenArgs{0, -1, 0, 0, -1}));  // opacity -1: the setting; width 0: 1
  EXPECT_TRUE(Near(At(10, 3).r, 128, 1));
  EXPECT_FALSE(Inked(10, 2));
  EXPECT_FALSE(Inked(10, 4));

  Load(40, 30);
  e.m_nPenOpacity = 100;
  EXPECT_TRUE(ops::MoveTo(e, 10, 20));
  ASSERT_TRUE(ops::LineTo(e, 30, 20));
  EXPECT_EQ(At(10, 20), kBlack);
  EXPECT_EQ(At(29, 20), kBlack);
  EXPECT_FALSE(Inked(9, 20));
  EXPECT_EQ(e.m_nCursorX, 30);
  EXPECT_EQ(e.m_nCursorY, 20);
  // Without an image LineTo fails and still moves the cursor.
  e.m_pImage.reset();
  EXPECT_FALSE(ops::LineTo(e, 7, 8));
  EXPECT_EQ(e.m_nCursorX, 7);
  EXPECT_EQ(e.m_nCursorY, 8);
  EXPECT_TRUE(ops::MoveTo(e, -1, -2));
}

TEST_F(Shapes, ArrowCapsExtendPastTheLineEnds) {
  struct Case {
    int32_t cap;
    bool beyond;  // ink past the end along the line
    bool wide;    // ink beside the end, beyond the pen's half width
  };
  const Case cases[] = {
      {kCapNone, false, false},    {kCapDefault, false, false}, {kCapArrow, true, true},  {kCapCircle, true, true},
      {kCapDiamond, true, true},   {kCapSquare, true, true},    {kCapPoint, true, false}, {kCapRound, true, false},
      {kCapTriangle, true, false}, {42, false, false},
  };
  for (const Case& c : cases) {
    Load(60, 40);
    // Width 4: the line covers rows 18 to 21; caps of its own width extend it by 2.
    ASSERT_TRUE(ops::DrawArrow(e, 10, 20, 40, 20, kCapNone, c.cap, PenOf(0, 4)));
    EXPECT_EQ(Inked(41, 20), c.beyond) << c.cap;
    EXPECT_EQ(InkedNear(40, 25, 1), c.wide) << c.cap;
    EXPECT_FALSE(Inked(8, 20)) << c.cap;  // no begin cap
  }
  Load(60, 40);
  ASSERT_TRUE(ops::DrawArrow(e, 40, 20, 10, 20, kCapArrow, kCapNone, PenOf(0, 1)));
  EXPECT_TRUE(Inked(42, 20));  // the begin cap points away from the line
  EXPECT_FALSE(Inked(7, 20));

  // The line and its cap are laid down once: no darker overlap at half opacity.
  Load(60, 40);
  ASSERT_TRUE(ops::DrawArrow(e, 10, 20, 40, 20, kCapNone, kCapArrow, PenOf(0, 1, 0, 50)));
  EXPECT_EQ(At(39, 20), At(38, 22));
  EXPECT_EQ(At(39, 20), At(20, 20));
  EXPECT_TRUE(Near(At(20, 20).r, 128, 1));
}

TEST_F(Shapes, FilledRectangleCoversExactlyItsPixels) {
  Load(20, 20);
  ASSERT_TRUE(ops::DrawRectangle(e, 3, 4, 5, 6, Filled(0x0000FF)));
  ExpectExactly([](unsigned x, unsigned y) { return x >= 3 && x < 8 && y >= 4 && y < 10; }, kRedPx);
  // Partly outside the image: clipped, still true.
  Load(10, 10);
  ASSERT_TRUE(ops::DrawRectangle(e, -3, 8, 5, 50, Filled(0)));
  ExpectExactly([](unsigned x, unsigned y) { return x < 2 && y >= 8; }, kBlack);
  EXPECT_FALSE(ops::DrawRectangle(e, 0, 0, 0, 5, Filled(0)));
  EXPECT_FALSE(ops::DrawRectangle(e, 0, 0, 5, 0, Filled(0)));
}

TEST_F(Shapes, RectangleOutlines) {
  // Width 1 runs on the outermost ring of the box.
  Load(14, 12);
  ASSERT_TRUE(ops::DrawRectangle(e, 2, 2, 8, 6, ShapePaint::Border(kBlackPen)));
  ExpectExactly(
      [](unsigned x, unsigned y) {
        bool inBox = x >= 2 && x < 10 && y >= 2 && y < 8;
        return inBox && (x == 2 || x == 9 || y == 2 || y == 7);
      },
      kBlack);
  // Width 3 is inset: a ring three pixels deep inside the box.
  Load(14, 12);
  ASSERT_TRUE(ops::DrawRectangle(e, 1, 1, 10, 9, ShapePaint::Border(PenOf(0, 3))));
  ExpectExactly(
      [](unsigned x, unsigned y) {
        bool inBox = x >= 1 && x < 11 && y >= 1 && y < 10;
        int depth = std::min({int(x) - 1, 10 - int(x), int(y) - 1, 9 - int(y)});
        return inBox && depth < 3;
      },
      kBlack);
  // The plain form: fill, then the outline over it.
  Load(14, 12);
  ASSERT_TRUE(ops::DrawRectangle(e, 2, 2, 8, 6, ShapePaint::Plain(FillArgs{0x0000FF, 100}, kBlackPen)));
  EXPECT_EQ(At(2, 2), kBlack);
  EXPECT_EQ(At(9, 7), kBlack);
  EXPECT_EQ(At(3, 3), kRedPx);
  EXPECT_EQ(At(8, 6), kRedPx);
  EXPECT_EQ(At(10, 8), kWhite);
}

TEST_F(Shapes, FillOpacities) {
  for (int32_t opacity : {-1, 250}) {
    Load(6, 6);
    ASSERT_TRUE(ops::DrawRectangle(e, 1, 1, 2, 2, Filled(0x0000FF, false, opacity)));
    EXPECT_EQ(At(1, 1), kRedPx) << opacity;
  }
  Load(6, 6);
  ASSERT_TRUE(ops::DrawRectangle(e, 1, 1, 2, 2, Filled(0x0000FF, false, 0)));
  ExpectExactly([](unsigned, unsigned) { return false; }, kBlack);
}

TEST_F(Shapes, GradientsRunFromColourAToColourB) {
  const uint32_t A = 0x0000FF, B = 0xFF0000;  // red to blue
  auto isA = [](Pixel p) { return p.r >= 247 && p.b <= 8; };
  auto isB = [](Pixel p) { return p.b >= 247 && p.r <= 8; };
  auto draw = [&](int32_t direction) {
    Load(64, 64);
    ASSERT_TRUE(
        ops::DrawRectangle(e, 0, 0, 64, 64, ShapePaint::Gradient(GradientArgs{A, B, 100, 100, direction}, false)));
  };
  draw(kGradientHorizontal);
  for (unsigned y : {0u, 63u}) {
    EXPECT_TRUE(isA(At(0, y)));
    EXPECT_TRUE(isB(At(63, y)));
  }
  EXPECT_TRUE(Near(At(32, 10).r, 127, 5));
  draw(kGradientVertical);
  for (unsigned x : {0u, 63u}) {
    EXPECT_TRUE(isA(At(x, 0)));
    EXPECT_TRUE(isB(At(x, 63)));
  }
  draw(kGradientDiagonalForward);
  EXPECT_TRUE(isA(At(0, 0)));
  EXPECT_TRUE(isB(At(63, 63)));
  EXPECT_TRUE(Near(At(63, 0).r, 127, 5));  // the other diagonal is the middle colour
  EXPECT_TRUE(Near(At(0, 63).r, 127, 5));
  draw(kGradientDiagonalBackward);
  EXPECT_TRUE(isA(At(63, 0)));
  EXPECT_TRUE(isB(At(0, 63)));
  EXPECT_TRUE(Near(At(0, 0).r, 127, 5));
  draw(17);  // any other value: horizontal
  EXPECT_TRUE(isA(At(0, 40)));
  EXPECT_TRUE(isB(At(63, 40)));

  // Opacities: A transparent leaves the image, B opaque covers it.
  Load(64, 4);
  ASSERT_TRUE(ops::DrawRectangle(e, 0, 0, 64, 4, ShapePaint::Gradient(GradientArgs{A, B, 0, 100, 0}, false)));
  EXPECT_GE(At(0, 1).g, 250);  // alpha about 2
  EXPECT_GE(At(0, 1).b, 250);
  EXPECT_TRUE(isB(At(63, 1)));
  // The gradient of a shape spans its box: an ellipse's first and last filled columns.
  Load(64, 32);
  ASSERT_TRUE(ops::DrawEllipse(e, 0, 0, 64, 32, ShapePaint::Gradient(GradientArgs{A, B, 100, 100, 0}, false)));
  EXPECT_TRUE(At(1, 16).r > 240);
  EXPECT_TRUE(At(62, 16).b > 240);
}

TEST_F(Shapes, EllipseCoverage) {
  // Anti-aliased: inside full, outside untouched, edge pixels partly covered.
  Load(60, 40);
  ASSERT_TRUE(ops::DrawEllipse(e, 10, 10, 40, 20, Filled(0, true)));
  EXPECT_EQ(At(30, 20), kBlack);
  EXPECT_EQ(At(11, 11), kWhite);
  EXPECT_EQ(At(9, 20), kWhite);
  EXPECT_EQ(At(30, 9), kWhite);
  EXPECT_TRUE(IsPartial(At(10, 20)));
  EXPECT_TRUE(IsPartial(At(15, 12)) || IsPartial(At(14, 12)));
  // Without anti-aliasing every pixel is either drawn or untouched.
  Load(60, 40);
  ASSERT_TRUE(ops::DrawEllipse(e, 10, 10, 40, 20, Filled(0, false)));
  for (unsigned y = 0; y < 40; ++y)
    for (unsigned x = 0; x < 60; ++x) ASSERT_TRUE(At(x, y) == kBlack || At(x, y) == kWhite);
  EXPECT_EQ(At(10, 20), kBlack);
  EXPECT_EQ(At(11, 11), kWhite);

  // Outlines: width 1 is centred on the ellipse; a wider pen stays inside the box.
  Load(60, 40);
  ASSERT_TRUE(ops::DrawEllipse(e, 10, 10, 40, 20, ShapePaint::Border(kBlackPen)));
  EXPECT_EQ(At(30, 20), kWhite);
  EXPECT_TRUE(InkedNear(10, 20, 1));
  EXPECT_TRUE(InkedNear(30, 10, 1));
  Load(60, 40);
  ASSERT_TRUE(ops::DrawEllipse(e, 10, 10, 40, 20, ShapePaint::Border(PenOf(0, 5))));
  EXPECT_EQ(At(9, 20), kWhite);
  EXPECT_EQ(At(30, 9), kWhite);
  EXPECT_EQ(At(11, 20), kBlack);
  EXPECT_EQ(At(30, 12), kBlack);
  EXPECT_EQ(At(30, 20), kWhite);
  // The plain form with a wide pen: the fill inside, the outline around it.
  Load(60, 40);
  ASSERT_TRUE(ops::DrawEllipse(e, 10, 10, 40, 20, ShapePaint::Plain(FillArgs{0x0000FF, 100}, PenOf(0, 5))));
  EXPECT_EQ(At(30, 20), kRedPx);
  EXPECT_EQ(At(11, 20), kBlack);
  EXPECT_EQ(At(9, 20), kWhite);
}

TEST_F(Shapes, PiesRunFromTwelveOClockClockwise) {
  struct Case {
    int start, sweep;
    bool topRight, bottomRight, bottomLeft, topLeft;
  };
  const Case cases[] = {
      {0, 90, true, false, false, false},   {90, 90, false, true, false, false}, {0, -90, false, false, false, true},
      {-90, 180, true, false, false, true}, {0, 360, true, true, true, true},    {45, -400, true, true, true, true},
      {450, 90, true, false, false, false},  // the start clamps to 360: 12 o'clock again
  };
  for (const Case& c : cases) {
    Load(40, 40);
    ASSERT_TRUE(ops::DrawPie(e, 0, 0, 40, 40, c.start, c.sweep, Filled(0)));
    EXPECT_EQ(Inked(30, 10), c.topRight) << c.start << " " << c.sweep;
    EXPECT_EQ(Inked(30, 30), c.bottomRight) << c.start << " " << c.sweep;
    EXPECT_EQ(Inked(10, 30), c.bottomLeft) << c.start << " " << c.sweep;
    EXPECT_EQ(Inked(10, 10), c.topLeft) << c.start << " " << c.sweep;
  }
  EXPECT_FALSE(ops::DrawPie(e, 0, 0, 0, 40, 0, 90, Filled(0)));
  // The outline of a wedge includes its two radii.
  Load(40, 40);
  ASSERT_TRUE(ops::DrawPie(e, 0, 0, 40, 40, 0, 90, ShapePaint::Border(kBlackPen)));
  EXPECT_TRUE(InkedNear(20, 10, 1));  // the radius to 12 o'clock
  EXPECT_TRUE(InkedNear(30, 20, 1));  // the radius to 3 o'clock
  EXPECT_FALSE(InkedNear(30, 10, 2));
}

TEST_F(Shapes, ArcsAndBeziers) {
  Load(40, 40);
  ASSERT_TRUE(ops::DrawArc(e, 0, 0, 40, 40, 0, 90, kBlackPen));  // 12 to 3 o'clock
  EXPECT_TRUE(InkedNear(34, 6, 1));
  EXPECT_TRUE(InkedNear(20, 0, 1));
  EXPECT_FALSE(InkedNear(6, 34, 2));
  EXPECT_FALSE(InkedNear(20, 20, 3));  // no radii
  EXPECT_FALSE(ops::DrawArc(e, 0, 0, 40, 0, 0, 90, kBlackPen));

  Load(42, 24);
  const PointI points[4] = {{0, 20}, {10, 0}, {30, 0}, {40, 20}};
  ASSERT_TRUE(ops::DrawBezier(e, points, kBlackPen));
  EXPECT_TRUE(InkedNear(20, 5, 1));  // the curve's middle
  EXPECT_TRUE(InkedNear(0, 20, 1));
  EXPECT_TRUE(InkedNear(40, 20, 1));
  EXPECT_FALSE(InkedNear(20, 15, 2));
  EXPECT_FALSE(InkedNear(10, 1, 1));  // control points are not on the curve
}

TEST_F(Shapes, RoundRectangleRadius) {
  // nRadius 0 draws with radius 1: only the very corner is cut.
  Load(50, 30);
  ASSERT_TRUE(ops::DrawRoundRectangle(e, 0, 0, 50, 30, 0, Filled(0, true)));
  EXPECT_TRUE(IsPartial(At(0, 0)));
  EXPECT_EQ(At(1, 0), kBlack);
  EXPECT_EQ(At(1, 1), kBlack);
  // nRadius 100 on a 50 x 30 box uses 15.
  Load(50, 30);
  ASSERT_TRUE(ops::DrawRoundRectangle(e, 0, 0, 50, 30, 100, Filled(0, false)));
  EXPECT_EQ(At(3, 3), kWhite);
  EXPECT_EQ(At(5, 5), kBlack);
  EXPECT_EQ(At(25, 0), kBlack);
  EXPECT_EQ(At(0, 15), kBlack);
  EXPECT_EQ(At(46, 26), kWhite);
  // A thin outline keeps to the box's inside.
  Load(50, 30);
  ASSERT_TRUE(ops::DrawRoundRectangle(e, 0, 0, 50, 30, 5, ShapePaint::Border(kBlackPen)));
  EXPECT_TRUE(InkedNear(25, 1, 1));
  EXPECT_FALSE(Inked(25, 15));
  EXPECT_FALSE(ops::DrawRoundRectangle(e, 0, 0, 50, 0, 5, Filled(0)));
}

TEST_F(Shapes, TrianglesPointTheWayOfTheDirection) {
  struct Case {
    int32_t direction;
    unsigned apexX, apexY;      // near the apex: inside
    unsigned cornerX, cornerY;  // a box corner beside the apex: outside
    unsigned baseX, baseY;      // a corner of the base: inside
  };
  const Case cases[] = {
      {kTopBottom, 20, 3, 3, 3, 2, 38},  {kBottomTop, 20, 36, 3, 36, 2, 1}, {kLeftRight, 3, 20, 3, 3, 38, 2},
      {kRightLeft, 36, 20, 36, 3, 1, 2}, {7, 20, 3, 3, 3, 2, 38},  // any other value: apex at the top
  };
  for (const Case& c : cases) {
    Load(40, 40);
    ASSERT_TRUE(ops::DrawTriangle(e, 0, 0, 40, 40, c.direction, Filled(0)));
    EXPECT_TRUE(Inked(c.apexX, c.apexY)) << c.direction;
    EXPECT_FALSE(Inked(c.cornerX, c.cornerY)) << c.direction;
    EXPECT_TRUE(Inked(c.baseX, c.baseY)) << c.direction;
  }
  EXPECT_FALSE(ops::DrawTriangle(e, 0, 0, 2, 40, 0, Filled(0)));
  EXPECT_FALSE(ops::DrawTriangle(e, 0, 0, 40, 2, 0, Filled(0)));
}

TEST_F(Shapes, Rhombi) {
  Load(40, 30);
  ASSERT_TRUE(ops::DrawRhombus(e, 0, 0, 40, 30, Filled(0)));
  EXPECT_TRUE(Inked(20, 15));
  EXPECT_TRUE(Inked(20, 1));
  EXPECT_TRUE(Inked(1, 15));
  for (auto [x, y] : {std::pair{2u, 2u}, {37u, 2u}, {2u, 27u}, {37u, 27u}}) EXPECT_FALSE(Inked(x, y));
  EXPECT_FALSE(ops::DrawRhombus(e, 0, 0, 2, 30, Filled(0)));
  EXPECT_TRUE(ops::DrawRhombus(e, 0, 0, 3, 3, Filled(0)));
  // A wide outline stays inside the box.
  Load(40, 30);
  ASSERT_TRUE(ops::DrawRhombus(e, 5, 5, 30, 20, ShapePaint::Border(PenOf(0, 4))));
  EXPECT_FALSE(Inked(4, 15));
  EXPECT_TRUE(Inked(6, 15));
  EXPECT_FALSE(Inked(20, 15));
}

TEST_F(Shapes, PolygonsAndCurves) {
  const std::vector<PointI> triangle = ParsePoints(u"10,10;50,10;30,40");
  Load(60, 50);
  ASSERT_TRUE(ops::DrawPolygon(e, triangle, Filled(0)));
  EXPECT_TRUE(Inked(30, 20));
  EXPECT_FALSE(Inked(12, 30));
  EXPECT_FALSE(ops::DrawPolygon(e, ParsePoints(u"10;100,10;55,80"), Filled(0)));  // two points
  // Self-intersecting: the alternate fill mode leaves the star's centre empty.
  Load(60, 60);
  ASSERT_TRUE(ops::DrawPolygon(e, ParsePoints(u"30,2;47,55;2,21;58,21;13,55"), Filled(0)));
  EXPECT_FALSE(Inked(30, 30));
  EXPECT_TRUE(Inked(30, 8));
  // A polygon whose gradient rectangle is empty cannot be filled with it.
  EXPECT_FALSE(ops::DrawPolygon(e, ParsePoints(u"0,5;10,5;20,5"), ShapePaint::Gradient(GradientArgs{}, true)));

  // Closed and open curves; tension 0 gives the polygon's straight edges.
  Load(60, 50);
  // At tension 1 the closing segment from (30, 40) to (10, 10) bulges out
  // through (12.5, 28.75).
  ASSERT_TRUE(ops::DrawCurve(e, triangle, 10, false, ShapePaint::Border(kBlackPen)));
  EXPECT_TRUE(InkedNear(10, 10, 1));
  EXPECT_TRUE(InkedNear(30, 40, 1));
  EXPECT_FALSE(InkedNear(12, 28, 2));  // no closing segment
  Load(60, 50);
  ASSERT_TRUE(ops::DrawCurve(e, triangle, 10, true, ShapePaint::Border(kBlackPen)));
  EXPECT_TRUE(InkedNear(12, 28, 1));
  Load(60, 50);
  ASSERT_TRUE(ops::DrawCurve(e, triangle, 0, true, ShapePaint::Border(kBlackPen)));
  EXPECT_TRUE(InkedNear(30, 10, 1));  // on the straight edges
  EXPECT_TRUE(InkedNear(20, 25, 1));
  EXPECT_FALSE(InkedNear(12, 28, 2));
  Load(60, 50);
  ASSERT_TRUE(ops::DrawCurve(e, triangle, 10, true, ShapePaint::Plain(FillArgs{0x0000FF, 100}, kBlackPen)));
  EXPECT_EQ(At(30, 20), kRedPx);
  Load(60, 50);
  ASSERT_TRUE(ops::DrawCurve(e, triangle, 10, true,
                             ShapePaint::Gradient(GradientArgs{0x0000FF, 0xFF0000, 100, 100, 0}, false)));
  EXPECT_GT(At(20, 15).r, At(40, 15).r);
  EXPECT_LT(At(20, 15).b, At(40, 15).b);
  EXPECT_FALSE(ops::DrawCurve(e, ParsePoints(u"1,1;5,5"), 10, true, Filled(0)));
}

TEST_F(Shapes, CardinalSplineControlPoints) {
  const PointF pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  // Tension 0: the controls sit on the points (straight segments).
  std::vector<PointF> b = CardinalBeziers(pts, 0, false);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[1].x, 0);
  EXPECT_EQ(b[2].x, 10);
  // Tension 1.5 (k = 0.5): the first control of segment 2 is p1 + 0.5 (p2 - p0).
  b = CardinalBeziers(pts, 1.5, false);
  EXPECT_DOUBLE_EQ(b[4].x, 15);
  EXPECT_DOUBLE_EQ(b[4].y, 5);
  EXPECT_EQ(CardinalBeziers(pts, 0.5, true).size(), 10u);  // closed: three segments
}

TEST_F(Shapes, GeometryFarOutsideTheImage) {
  // Beyond 2^22 pixels from the origin the rasteriser cannot place a shape exactly: refused.
  Load(200, 200);
  EXPECT_FALSE(ops::DrawEllipse(e, -2000000000, -2000000000, 4000000000u, 4000000000u, Filled(0)));
  EXPECT_FALSE(ops::DrawLine(e, -2147483647 - 1, 0, 2147483647, 5, kBlackPen));
  EXPECT_FALSE(ops::DrawCurve(e, ParsePoints(u"0,0;100,5;7,100"), 4000000000u, true, Filled(0)));
  // Within it, a dashed circle of radius 2 000 000 whose rightmost point is
  // (100, 100) draws its visible part, dashes and gaps.
  ASSERT_TRUE(ops::DrawEllipse(e, 100 - 4000000, 100 - 2000000, 4000000, 4000000,
                               ShapePaint::Border(PenArgs{0, 100, kPenDash, 2, 0})));
  int inked = 0, gaps = 0;
  for (unsigned y = 0; y < 200; ++y) (Inked(98, y) || Inked(99, y) ? inked : gaps)++;
  EXPECT_GT(inked, 100);
  EXPECT_GT(gaps, 20);
  EXPECT_FALSE(Inked(50, 100));
  EXPECT_FALSE(Inked(150, 100));
}
