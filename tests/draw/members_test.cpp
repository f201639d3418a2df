// The drawing members through the member layer: argument conversion and the
// answers without an image.
#include "component/member_index.h"
#include "draw/draw_fixture.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

// Every member here is expected to answer false without an image or on an 8-bit one, and true on a
// 32-bit image.
const char* const kDrawingMembers[] = {"DrawArc",
                                       "DrawArrow",
                                       "DrawBackground",
                                       "DrawBezier",
                                       "DrawCheckerboard",
                                       "DrawCurve",
                                       "DrawCurveBorder",
                                       "DrawCurveFilled",
                                       "DrawCurveGradient",
                                       "DrawEllipse",
                                       "DrawEllipseBorder",
                                       "DrawEllipseFilled",
                                       "DrawEllipseGradient",
                                       "DrawFloodFill",
                                       "DrawLine",
                                       "DrawPie",
                                       "DrawPieBorder",
                                       "DrawPieFilled",
                                       "DrawPieGradient",
                                       "DrawPixel",
                                       "DrawPolygon",
                                       "DrawPolygonBorder",
                                       "DrawPolygonFilled",
                                       "DrawPolygonGradient",
                                       "DrawRectangle",
                                       "DrawRectangleBorder",
                                       "DrawRectangleFilled",
                                       "DrawRectangleGradient",
                                       "DrawRectangleTransparent",
                                       "DrawRhombus",
                                       "DrawRhombusBorder",
                                       "DrawRhombusFilled",
                                       "DrawRhombusGradient",
                                       "DrawRoundRectangle",
                                       "DrawRoundRectangleBorder",
                                       "DrawRoundRectangleFilled",
                                       "DrawRoundRectangleGradient",
                                       "DrawTriangle",
                                       "DrawTriangleBorder",
                                       "DrawTriangleFilled",
                                       "DrawTriangleGradient",
                                       "LineTo",
                                       "SetPixel",
                                       "RoundEdges",
                                       "EffectButton"};

// Calls a member with its required arguments filled in (numbers 10, a points
// string of three points) and the optional ones left out.
Variant Call(Object& o, const char* name) {
  // Members are looked up by name, and their parameter list tells Call what to pass.
  const MemberInfo* m = FindMember(std::string_view(name));
  EXPECT_NE(m, nullptr) << name;
  std::vector<Variant> args;
  // Each parameter gets a value by its declared type: optional ones Missing, text ones the points
  // string, three x,y pairs split at semicolons, and all others the integer 10.
  for (uint32_t i = 0; i < m->nParams; ++i) {
    switch (m->params[i].type) {
      case ParamType::Opt: args.push_back(Missing()); break;
      case ParamType::Bstr: args.push_back(Variant("10,10;40,10;25,30")); break;
      default: args.push_back(Variant(int32_t(10))); break;
    }
  }
  Variant result;
  // Invoke is expected to answer PX_S_OK even when the member fails; the member's own true or
  // false comes back in result.
  EXPECT_EQ(o->Invoke(m->dispid, DISPATCH_METHOD, args.data(), uint32_t(args.size()), nullptr, 0, &result), PX_S_OK)
      << name;
  return result;
}

}  // namespace

TEST(DrawMembers, FalseWithoutAnImageOrOnAnUnusableDepth) {
  for (const char* name : kDrawingMembers) {
    // A fresh object for each member, so no image or state from the previous call carries over.
    Object o;
    Variant r = Call(o, name);
    EXPECT_EQ(r.vt, PX_VT_BOOL) << name;
    EXPECT_EQ(r.u.boolVal, PX_VARIANT_FALSE) << name;
  }
  for (const char* name : kDrawingMembers) {
    Object o;
    // An 8-bit 60x60 image gives every member an image at a depth it cannot draw on.
    o.Engine().m_pImage.reset(FreeImage_Allocate(60, 60, 8));
    o.Engine().m_nFormat = 3;
    EXPECT_EQ(Call(o, name).u.boolVal, PX_VARIANT_FALSE) << name;
  }
  Object o;
  // MoveTo and GetPixelColor are outside the list: MoveTo answers true without an image, and
  // GetPixelColor answers 0.
  EXPECT_EQ(Call(o, "MoveTo").u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(Call(o, "GetPixelColor").u.ulVal, 0u);
  // With an image each of them draws.
  for (const char* name : kDrawingMembers) {
    Object with;
    // 60x60 keeps the arguments of 10 and the three points inside the image; 32-bit is a depth
    // every listed member draws on.
    with.Load(60, 60, 32, 0x808080, 128);
    EXPECT_EQ(Call(with, name).u.boolVal, PX_VARIANT_TRUE) << name;
  }
}

TEST(DrawMembers, ArgumentConversions) {
  Object o;
  o.Load(40, 40);
  VARIANT_BOOL b = 0;
  // Passed wherever an optional argument is left out.
  const Variant m = Missing();
  // nOrientation as a word, or an unknown number (apex at the top).
  ASSERT_EQ(o->DrawTriangleFilled(0, 0, 40, 40, Variant("RightLeft"), Variant(int32_t(0)), m, Variant(false), &b),
            PX_S_OK);
  EXPECT_EQ(b, PX_VARIANT_TRUE);
  // The filled triangle covers (36, 20), near the right edge at half height, but not (36, 3) near
  // the top right.
  EXPECT_NE(GetPixel(o.Engine().m_pImage.get(), 36, 20), kWhite);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 36, 3), kWhite);
  o.Load(40, 40);
  // 7 is an unknown orientation, so the apex is at the top: (20, 3) is covered and (3, 3) is not.
  o->DrawTriangleFilled(0, 0, 40, 40, Variant(int32_t(7)), Variant(int32_t(0)), m, m, &b);
  EXPECT_NE(GetPixel(o.Engine().m_pImage.get(), 20, 3), kWhite);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 3, 3), kWhite);
  // The points string 10;100,10;55,80 gives two points.
  o->DrawPolygon(Bstr("10;100,10;55,80"), Variant(int32_t(0)), m, m, m, m, m, m, &b);
  // With only two points, DrawPolygon answers false.
  EXPECT_EQ(b, PX_VARIANT_FALSE);
  // bAntiAliasing: missing is on; a VT_BOOL holding 1 is off.
  o.Load(40, 40);
  o->DrawEllipseFilled(0, 0, 40, 30, Variant(int32_t(0)), m, Variant::Typed(PX_VT_BOOL, 1), &b);
  bool binary = true;
  // Row 5 crosses the ellipse edge; with anti-aliasing off, every pixel there is pure white or
  // pure black.
  for (unsigned x = 0; x < 40; ++x) {
    Pixel p = GetPixel(o.Engine().m_pImage.get(), x, 5);
    binary = binary && (p == kWhite || p == kBlack);
  }
  EXPECT_TRUE(binary);
  o.Load(40, 40);
  o->DrawEllipseFilled(0, 0, 40, 30, Variant(int32_t(0)), m, m, &b);
  bool partial = false;
  // With bAntiAliasing missing, some edge pixel on row 5 has a red value strictly between 0 and
  // 255.
  for (unsigned x = 0; x < 40; ++x) {
    Pixel p = GetPixel(o.Engine().m_pImage.get(), x, 5);
    partial = partial || (p.r > 0 && p.r < 255);
  }
  EXPECT_TRUE(partial);
  // The fill colour as an HTML text; a missing one is black.
  o.Load(4, 4);
  o->DrawRectangleFilled(0, 0, 2, 2, Variant("#0000FF"), m, &b);
  // The text #0000FF is read as RRGGBB, so it gives blue, while the number 0x0000FF gives red
  // because numbers keep red in the low byte.
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 0, 0), kBluePx);
  o->DrawRectangleFilled(2, 2, 2, 2, m, m, &b);
  // No colour given fills with black.
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 3, 3), kBlack);
  // Fill colours go through the signed colour conversion: -1 keeps its low 24
  // bits (white); a VT_UI4 of 0xFFFFFFFF is beyond the signed range, reads as
  // -2147483648 and leaves black.
  o->DrawRectangleFilled(0, 0, 2, 2, Variant(int32_t(-1)), m, &b);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 0, 0), kWhite);
  o->DrawRectangleFilled(0, 0, 2, 2, Variant::Typed(PX_VT_UI4, 0xFFFFFFFF), m, &b);
  // -2147483648 is 0x80000000, whose low 24 bits are all zero, so the fill is black.
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 0, 0), kBlack);
  // Both gradient colours take the same conversion: 0xFFFFFFFF reads as -2147483648 and 0x80000000
  // already is that value, so both ends are black.
  o->DrawRectangleGradient(0, 0, 2, 2, Variant::Typed(PX_VT_UI4, 0xFFFFFFFF), Variant::Typed(PX_VT_UI4, 0x80000000), m,
                           m, m, &b);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 0, 0), kBlack);
  o.Load(4, 1);
  // The white 4x1 row is filled to its far end with the converted colour, black.
  o->DrawFloodFill(0, 0, Variant::Typed(PX_VT_UI4, 0xFFFFFFFF), m, m, m, m, m, m, &b);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 3, 0), kBlack);
  // Flood fill: a negative tolerance counts as 255.
  o.Load(4, 1);
  // A black pixel at x = 2 separates x = 3 from the start; tolerance 255 lets the red fill, from
  // the number 0xFF, cross it.
  SetPixel(o.Engine().m_pImage.get(), 2, 0, kBlack);
  o->DrawFloodFill(0, 0, Variant(int32_t(0xFF)), m, m, m, Variant(int32_t(-1)), m, m, &b);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 3, 0), kRedPx);
  // Cursor properties.
  int x = 0;
  o->put_CursorX(-5);
  // A negative cursor position is kept as given.
  o->get_CursorX(&x);
  EXPECT_EQ(x, -5);
  // A pen width of 0 given per call draws with 1.
  o.Load(10, 10);
  o->DrawLine(0, 5, 9, 5, m, m, m, Variant(int32_t(0)), m, &b);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 4, 5), kBlack);
  // Rows 4 and 6 stay white, so the line is exactly one pixel thick.
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 4, 4), kWhite);
  EXPECT_EQ(GetPixel(o.Engine().m_pImage.get(), 4, 6), kWhite);
}
