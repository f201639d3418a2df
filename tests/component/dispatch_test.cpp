/*
 * Tests the component's dispatch layer: the shape of its member index, name-to-id lookup in any
 * letter case, the class factory's reference counting, Invoke with positional and named arguments
 * and the error codes it answers, and how the frame treats null result pointers and stream
 * arguments. Object wraps one instance per test, and Id resolves a name through the C interface's
 * pxGetIDsOfNames. Each test builds its own objects, so no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "component/frame.h"
#include "component/member_index.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

using namespace pixavon;

namespace {

// Holds one instance made from the ProgID and releases it on destruction; if creation failed, p
// stays null and the destructor skips Release.
struct Object {
  CPixavonImaging* p = nullptr;
  Object() { EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~Object() {
    if (p) p->Release();
  }
  CPixavonImaging* operator->() { return p; }
};

// Answers -1 when the lookup fails; the failure message carries the name that did not resolve.
int32_t Id(const char* name) {
  int32_t id = -1;
  EXPECT_EQ(pxGetIDsOfNames(name, &id), PX_S_OK) << name;
  return id;
}

}  // namespace

TEST(MemberIndex, ShapeOfTheInterface) {
  auto members = Members();
  // The index is expected to hold exactly 395 members.
  ASSERT_EQ(members.size(), 395u);
  size_t getput = 0, accessors = 0;
  std::set<int32_t> ids;
  int32_t last = 0;
  for (const MemberInfo& m : members) {
    // Dispids must rise strictly; since last starts at 0, the first id must also be 1 or more.
    EXPECT_GT(m.dispid, last);
    last = m.dispid;
    ids.insert(m.dispid);
    getput += m.kind == MemberKind::GetPut;
    // A GetPut member stands for both a getter and a putter, so it counts twice: 395 members with
    // 22 of them GetPut gives 395 + 22 = 417 accessors.
    accessors += m.kind == MemberKind::GetPut ? 2 : 1;
  }
  EXPECT_EQ(getput, 22u);
  EXPECT_EQ(accessors, 417u);
  // Ids 1 to 408 must all be present except 279 to 291, which is 13 ids: 408 - 13 = 395, the
  // member count, so the ids are exactly this set.
  for (int32_t id = 1; id <= 408; ++id) EXPECT_EQ(ids.count(id), (id >= 279 && id <= 291) ? 0u : 1u) << id;
}

// gtest only evaluates the streamed message when the check fails, so front() is called only when
// the list is not empty.
TEST(MemberIndex, EveryBindingMatchesItsRow) { EXPECT_TRUE(RejectedBindings().empty()) << RejectedBindings().front(); }

TEST(MemberIndex, EveryMemberIsBound) {
  // A family whose registration went missing would answer
  // DISP_E_MEMBERNOTFOUND for all its members.
  for (uint32_t i = 0; i < pxMemberCount(); ++i) {
    int32_t dispid = 0, kind = 0, result = 0;
    const char *name = nullptr, *help = nullptr;
    uint32_t params = 0;
    // Only the name is used here, to label a member whose binding is missing.
    ASSERT_EQ(pxMemberInfo(i, &dispid, &name, &kind, &result, &help, &params), PX_S_OK);
    EXPECT_EQ(pxMemberImplemented(i), 1) << name;
  }
}

TEST(MemberIndex, NamesResolveInAnyLetterCase) {
  for (const MemberInfo& m : Members()) {
    std::string lower = m.name, upper = m.name;
    for (char& c : lower) c = char(std::tolower(c));
    for (char& c : upper) c = char(std::toupper(c));
    EXPECT_EQ(Id(lower.c_str()), m.dispid);
    EXPECT_EQ(Id(upper.c_str()), m.dispid);
  }
  // Fixed points of the numbering: the first id, one in the middle and the last.
  EXPECT_EQ(Id("Straighten"), 1);
  EXPECT_EQ(Id("width"), 375);
  EXPECT_EQ(Id("StreamLength"), 408);
  int32_t id = 0;
  EXPECT_EQ(pxGetIDsOfNames("NoSuchMember", &id), PX_DISP_E_UNKNOWNNAME);
  // The class's static lookup takes a UTF-16 name, and it also ignores letter case.
  EXPECT_EQ(CPixavonImaging::GetIDsOfNames(u"JPEGQUALITY", &id), PX_S_OK);
  EXPECT_EQ(id, 367);
}

TEST(ClassFactory, ProgIdsAggregationAndReferences) {
  CPixavonImaging* o = nullptr;
  int outer = 0;
  // Any non-null outer object is refused, and the out pointer stays null.
  EXPECT_EQ(CreateInstance("Pixavon.Imaging", &outer, &o), PX_CLASS_E_NOAGGREGATION);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(CreateInstance("Pixavon.Imaging", nullptr, nullptr), PX_E_POINTER);
  EXPECT_EQ(CreateInstance("Other.Thing", nullptr, &o), PX_REGDB_E_CLASSNOTREG);
  // The versioned ProgID makes the same class.
  ASSERT_EQ(CreateInstance("Pixavon.Imaging.1", nullptr, &o), PX_S_OK);
  // A new instance starts with a count of 1, so the first AddRef answers 2.
  EXPECT_EQ(o->AddRef(), 2u);
  EXPECT_EQ(o->Release(), 1u);
  EXPECT_EQ(o->Release(), 0u);  // destroyed
}

TEST(Dispatch, MethodsPropertiesAndArguments) {
  Object o;
  Variant r;
  // Positional arguments of typed parameters.
  Variant rgb[] = {Variant(int32_t(300)), Variant(0.0), Variant("2")};
  // Parameters are converted by type: red 300 is clamped rather than masked, and the text "2"
  // becomes a number.
  ASSERT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, rgb, 3, nullptr, 0, &r), PX_S_OK);
  EXPECT_EQ(r.vt, PX_VT_UI4);
  // The colour packs red in the low byte, then green, then blue: R 255 (0xFF), G 0, B 2 gives
  // 0x0200FF.
  EXPECT_EQ(r.u.ulVal, 0x0200FFu);
  // Named arguments, in any letter case and order.
  Variant named[] = {Variant(int32_t(1)), Variant(int32_t(2)), Variant(int32_t(3))};
  // Names are matched to parameters by name, not position: nb=1, NR=2, nG=3 gives R 2, G 3, B 1,
  // that is 0x010302.
  const char16_t* names[] = {u"nb", u"NR", u"nG"};
  ASSERT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, named, 3, names, 3, &r), PX_S_OK);
  EXPECT_EQ(r.u.ulVal, 0x010302u);
  const char16_t* bad[] = {u"nQ"};
  EXPECT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, named, 1, bad, 1, &r), PX_DISP_E_UNKNOWNNAME);
  // Wrong argument counts and types.
  EXPECT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, rgb, 2, nullptr, 0, &r), PX_DISP_E_BADPARAMCOUNT);
  Variant four[] = {Variant(int32_t(1)), Variant(int32_t(1)), Variant(int32_t(1)), Variant(int32_t(1))};
  EXPECT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, four, 4, nullptr, 0, &r), PX_DISP_E_BADPARAMCOUNT);
  Variant words[] = {Variant("red"), Variant(int32_t(0)), Variant(int32_t(0))};
  // Text that does not read as a number cannot stand for a numeric parameter.
  EXPECT_EQ(o->Invoke(Id("GetColorFromRGB"), DISPATCH_METHOD, words, 3, nullptr, 0, &r), PX_DISP_E_TYPEMISMATCH);
  // A null text where a text is required.
  Variant nullText;
  // The variant is tagged as text but its value is left as default-constructed; the call still
  // succeeds and answers colour 0.
  nullText.vt = PX_VT_BSTR;
  ASSERT_EQ(o->Invoke(Id("GetColorFromHTML"), DISPATCH_METHOD, &nullText, 1, nullptr, 0, &r), PX_S_OK);
  EXPECT_EQ(r.u.ulVal, 0u);
  // Properties: get, put, and put on a read-only property.
  ASSERT_EQ(o->Invoke(Id("FormatDefault"), DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &r), PX_S_OK);
  EXPECT_EQ(r.vt, PX_VT_I4);
  EXPECT_EQ(r.u.lVal, 2);
  Variant one(int32_t(1));
  // A put answers S_OK even with no result variant.
  EXPECT_EQ(o->Invoke(Id("WebFilter"), DISPATCH_PROPERTYPUT, &one, 1, nullptr, 0, nullptr), PX_S_OK);
  ASSERT_EQ(o->Invoke(Id("WebFilter"), DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &r), PX_S_OK);
  EXPECT_EQ(r.u.lVal, 1);
  // A put on a read-only property answers MEMBERNOTFOUND, the same code as an unknown id.
  EXPECT_EQ(o->Invoke(Id("Width"), DISPATCH_PROPERTYPUT, &one, 1, nullptr, 0, nullptr), PX_DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(o->Invoke(9999, DISPATCH_METHOD, nullptr, 0, nullptr, 0, &r), PX_DISP_E_MEMBERNOTFOUND);
  // 280 lies in the unused range 279 to 291.
  EXPECT_EQ(o->Invoke(280, DISPATCH_METHOD, nullptr, 0, nullptr, 0, &r), PX_DISP_E_MEMBERNOTFOUND);
}

TEST(Frame, NullResultPointers) {
  Object o;
  // w starts at 7, so reading 0 afterwards proves the getter wrote it.
  unsigned w = 7;
  EXPECT_EQ(o->get_Width(nullptr), PX_E_POINTER);
  EXPECT_EQ(o->get_Width(&w), PX_S_OK);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(o->get_StreamLength(nullptr), PX_E_POINTER);
  EXPECT_EQ(o->GetColorFromRGB(1, 2, 3, nullptr), PX_S_OK);  // methods answer S_OK
  Variant len;
  ASSERT_EQ(o->get_StreamLength(&len), PX_S_OK);
  EXPECT_EQ(len.vt, PX_VT_UI4);
  EXPECT_EQ(len.u.ulVal, 0u);
}

// The stream members and SaveToBase64 refuse a null result pointer without
// doing anything; every other method still runs, and true is VARIANT_TRUE (-1).
TEST(Frame, NullResultsOfStreamMembersAndLoads) {
  Object o;
  Variant m = Missing();
  VARIANT_BOOL b = 0;
  ASSERT_EQ(o->Create(6, 4, m, m, m, m, &b), PX_S_OK);
  ASSERT_EQ(b, PX_VARIANT_TRUE);
  Variant png;
  // The first argument selects the format of the bytes, which are later written to a .png file and
  // loaded back.
  ASSERT_EQ(o->SaveToStream(Variant(int32_t(3)), m, m, m, m, m, &png), PX_S_OK);
  ASSERT_EQ(png.vt, PX_VT_ARRAY | PX_VT_UI1);
  // The byte count is read from the only dimension of the returned array.
  const uint32_t length = png.u.parray->rgsabound[0].cElements;
  ASSERT_GT(length, 8u);
  EXPECT_EQ(o->SaveToStream(m, m, m, m, m, m, nullptr), PX_E_POINTER);
  EXPECT_EQ(o->Serialize(m, m, m, m, nullptr), PX_E_POINTER);
  EXPECT_EQ(o->SaveToBase64(m, m, m, m, m, m, nullptr), PX_E_POINTER);
  Variant len;
  ASSERT_EQ(o->get_StreamLength(&len), PX_S_OK);
  // StreamLength keeps the size of the last successful save.
  EXPECT_EQ(len.u.ulVal, length);  // the refused calls left it alone

  Object other;
  b = 0;
  ASSERT_EQ(other->LoadFromStream(png, m, m, m, &b), PX_S_OK);
  EXPECT_EQ(b, PX_VARIANT_TRUE);
  // Loads with a null result pointer still load.
  ASSERT_EQ(other->Reset(), PX_S_OK);
  EXPECT_EQ(other->LoadFromStream(png, m, m, m, nullptr), PX_S_OK);
  unsigned w = 0;
  ASSERT_EQ(other->get_Width(&w), PX_S_OK);
  EXPECT_EQ(w, 6u);
  const std::string path = testing::TempDir() + "frame_null_result.png";
  { std::ofstream(path, std::ios::binary).write(static_cast<const char*>(png.u.parray->pvData), length); }
  ASSERT_EQ(other->Reset(), PX_S_OK);
  Bstr file(path.c_str());
  EXPECT_EQ(other->LoadFromFile(file, m, m, m, nullptr), PX_S_OK);
  ASSERT_EQ(other->get_Width(&w), PX_S_OK);
  EXPECT_EQ(w, 6u);
  std::remove(path.c_str());

  // No image: S_OK, an empty array with lower bound 0, and StreamLength 0.
  ASSERT_EQ(o->Reset(), PX_S_OK);
  Variant none;
  ASSERT_EQ(o->SaveToStream(m, m, m, m, m, m, &none), PX_S_OK);
  ASSERT_EQ(none.vt, PX_VT_ARRAY | PX_VT_UI1);
  ASSERT_NE(none.u.parray, nullptr);
  EXPECT_EQ(none.u.parray->rgsabound[0].cElements, 0u);
  EXPECT_EQ(none.u.parray->rgsabound[0].lLbound, 0);
  ASSERT_EQ(o->get_StreamLength(&len), PX_S_OK);
  EXPECT_EQ(len.u.ulVal, 0u);
}

TEST(Frame, StreamArgumentChecks) {
  StreamArg arg;
  uint8_t bytes[] = {1, 2, 3};
  // A one-dimensional byte array from index 0 with two or more bytes is accepted, and arg.size
  // records its element count.
  EXPECT_TRUE(CheckStreamArg(Variant::Bytes(bytes, 2), arg));
  EXPECT_EQ(arg.size, 2u);
  EXPECT_FALSE(CheckStreamArg(Variant::Bytes(bytes, 1), arg));  // one byte
  EXPECT_FALSE(CheckStreamArg(Variant::Bytes(bytes, 0), arg));
  Variant byref = Variant::Bytes(bytes, 3);
  // An array passed by reference is refused.
  byref.vt |= PX_VT_BYREF;
  EXPECT_FALSE(CheckStreamArg(byref, arg));
  // The flag is cleared again before byref goes out of scope.
  byref.vt &= ~PX_VT_BYREF;
  Variant lb = Variant::Bytes(bytes, 3);
  lb.u.parray->rgsabound[0].lLbound = 1;
  // A lower bound other than 0 is refused.
  EXPECT_FALSE(CheckStreamArg(lb, arg));
  PxSafeArrayBound two[2] = {{2, 0}, {2, 0}};
  Variant twoDims;
  twoDims.vt = PX_VT_ARRAY | PX_VT_UI1;
  twoDims.u.parray = PxSafeArrayCreate(PX_VT_UI1, 2, two);
  // A 2 x 2 byte array is refused for having two dimensions, even though it holds four bytes.
  EXPECT_FALSE(CheckStreamArg(twoDims, arg));
  Variant nullArray;
  nullArray.vt = PX_VT_ARRAY | PX_VT_UI1;
  // A variant tagged as a byte array but holding no array pointer is refused.
  EXPECT_FALSE(CheckStreamArg(nullArray, arg));
  EXPECT_FALSE(CheckStreamArg(Variant("text"), arg));
}
