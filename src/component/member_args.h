// The typed arguments of every method, generated from the member index.
//
// Each parameter of a row in members.inc names its conversion and default
// (C_INT(-1), C_KW(Channel, kRGB), ...). From the rows this header makes, per
// method `Name`:
//   args::Name      a struct with one converted field per parameter, named as
//                   the parameter (a raw VARIANT stays a `const VARIANT&`);
//   adapters::Name  the hand-written part: the typed engine call, declared
//                   here and defined with PX_ADAPTER(Name) in members_*.cpp.
// The public typed method (bindings.cpp) converts its arguments into
// args::Name and calls the adapter, so a conversion that is only "a colour
// with default -1" is written once, in the row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "adjust/hue.h"
#include "component/convert.h"
#include "component/frame.h"
#include "core/region.h"
#include "draw/pixels.h"
#include "draw/shapes.h"
#include "filters/pixel_filters.h"

namespace pixavon {

// How a parameter is converted (the member index reports it per parameter).
enum class ConvKind : uint8_t {
  Typed,        // int, unsigned int, long or BSTR: passed as it arrives
  Variant,      // the variant itself: the member reads it (streams, second images, ...)
  Int,          // signed number
  UInt,         // unsigned number
  Flag,         // boolean
  IntBounded,   // signed number with bounds
  UIntBounded,  // unsigned number with bounds
  Color,        // signed colour (a text is an HTML colour)
  UColor,       // unsigned colour
  Keyword,      // keyword table
  Text,         // text or nothing
  Region,       // a region coordinate: signed number taken as unsigned, default 0
};

namespace conv {

// No bound on that side of a bounded conversion.
inline constexpr int64_t kNoBound = INT64_MIN;

struct ArgBase {
  static constexpr double kDefault = 0;
  static constexpr int64_t kLo = kNoBound, kHi = kNoBound;
  static constexpr const KeywordTable* Table() { return nullptr; }
};

template <typename T>
struct TypedArg : ArgBase {
  using Type = T;
  static constexpr ConvKind kKind = ConvKind::Typed;
  static T Get(T v) { return v; }
};
struct VariantArg : ArgBase {
  using Type = const PxVariant&;
  static constexpr ConvKind kKind = ConvKind::Variant;
  static const PxVariant& Get(const PxVariant& v) { return v; }
};
template <int64_t D>
struct IntArg : ArgBase {
  using Type = int32_t;
  static constexpr ConvKind kKind = ConvKind::Int;
  static constexpr double kDefault = double(D);
  static int32_t Get(const PxVariant& v) { return Int(v, int32_t(D)); }
};
template <int64_t D>
struct UIntArg : ArgBase {
  using Type = uint32_t;
  static constexpr ConvKind kKind = ConvKind::UInt;
  static constexpr double kDefault = double(uint32_t(D));
  static uint32_t Get(const PxVariant& v) { return UInt(v, uint32_t(D)); }
};
template <bool D>
struct FlagArg : ArgBase {
  using Type = bool;
  static constexpr ConvKind kKind = ConvKind::Flag;
  static constexpr double kDefault = D ? 1 : 0;
  static bool Get(const PxVariant& v) { return Flag(v, D); }
};
template <int64_t D, int64_t Lo, int64_t Hi>
struct IntBoundedArg : ArgBase {
  using Type = int32_t;
  static constexpr ConvKind kKind = ConvKind::IntBounded;
  static constexpr double kDefault = double(D);
  static constexpr int64_t kLo = Lo, kHi = Hi;
  static int32_t Get(const PxVariant& v) {
    return IntBounded(v, int32_t(D), Lo == kNoBound ? std::nullopt : std::optional<int32_t>(int32_t(Lo)),
                      Hi == kNoBound ? std::nullopt : std::optional<int32_t>(int32_t(Hi)));
  }
};
template <int64_t D, int64_t Lo, int64_t Hi>
struct UIntBoundedArg : ArgBase {
  using Type = uint32_t;
  static constexpr ConvKind kKind = ConvKind::UIntBounded;
  static constexpr double kDefault = double(uint32_t(D));
  static constexpr int64_t kLo = Lo, kHi = Hi;
  static uint32_t Get(const PxVariant& v) {
    return UIntBounded(v, uint32_t(D), Lo == kNoBound ? std::nullopt : std::optional<uint32_t>(uint32_t(Lo)),
                       Hi == kNoBound ? std::nullopt : std::optional<uint32_t>(uint32_t(Hi)));
  }
};
template <int64_t D>
struct ColorArg : ArgBase {
  using Type = int32_t;
  static constexpr ConvKind kKind = ConvKind::Color;
  static constexpr double kDefault = double(D);
  static int32_t Get(const PxVariant& v) { return Color(v, int32_t(D)); }
};
template <int64_t D>
struct UColorArg : ArgBase {
  using Type = uint32_t;
  static constexpr ConvKind kKind = ConvKind::UColor;
  static constexpr double kDefault = double(uint32_t(D));
  static uint32_t Get(const PxVariant& v) { return UColor(v, uint32_t(D)); }
};
template <const KeywordTable* T, int64_t D>
struct KeywordArg : ArgBase {
  using Type = int32_t;
  static constexpr ConvKind kKind = ConvKind::Keyword;
  static constexpr double kDefault = double(D);
  static constexpr const KeywordTable* Table() { return T; }
  static int32_t Get(const PxVariant& v) { return Lookup(v, *T, int32_t(D)); }
};
struct TextArg : ArgBase {
  using Type = std::optional<std::u16string>;
  static constexpr ConvKind kKind = ConvKind::Text;
  static std::optional<std::u16string> Get(const PxVariant& v) { return Text(v); }
};
struct RegionArg : ArgBase {
  using Type = uint32_t;
  static constexpr ConvKind kKind = ConvKind::Region;
  static uint32_t Get(const PxVariant& v) { return uint32_t(Int(v, 0)); }
};

}  // namespace conv

// The region of a member whose last four parameters are nLeft, nTop, nWidth, nHeight.
template <typename A>
Region RegionOf(const A& a) {
  return Region{a.nLeft, a.nTop, a.nWidth, a.nHeight};
}

}  // namespace pixavon

// --- Generation from the rows ---

// A row's conversion token C_X(...) becomes the type PXG_CV_C_X(...).
#define PXG_CV_C_TYPED_INT ::pixavon::conv::TypedArg<int>
#define PXG_CV_C_TYPED_UINT ::pixavon::conv::TypedArg<unsigned int>
#define PXG_CV_C_TYPED_LONG ::pixavon::conv::TypedArg<int32_t>
#define PXG_CV_C_TYPED_BSTR ::pixavon::conv::TypedArg<::pixavon::BSTR>
#define PXG_CV_C_VARIANT ::pixavon::conv::VariantArg
#define PXG_CV_C_INT(d) ::pixavon::conv::IntArg<(d)>
#define PXG_CV_C_UINT(d) ::pixavon::conv::UIntArg<(d)>
#define PXG_CV_C_FLAG(d) ::pixavon::conv::FlagArg<(d)>
#define PXG_CV_C_INTB(d, lo, hi) ::pixavon::conv::IntBoundedArg<(d), (lo), (hi)>
#define PXG_CV_C_UINTB(d, lo, hi) ::pixavon::conv::UIntBoundedArg<(d), (lo), (hi)>
#define PXG_CV_C_COLOR(d) ::pixavon::conv::ColorArg<(d)>
#define PXG_CV_C_UCOLOR(d) ::pixavon::conv::UColorArg<(d)>
#define PXG_CV_C_KW(t, d) ::pixavon::conv::KeywordArg<&::pixavon::conv::k##t, (d)>
#define PXG_CV_C_TEXT ::pixavon::conv::TextArg
#define PXG_CV_C_REGION ::pixavon::conv::RegionArg
#define PXG_CV(c) PXG_CV_##c

// Parameters as (kind, name, conversion) triples for the walks below.
#define PXG_P_OPT(n, c) (OPT, n, c)
#define PXG_P_VAR(n, c) (VAR, n, c)
#define PXG_P_INT(n) (INT, n, C_TYPED_INT)
#define PXG_P_UINT(n) (UINT, n, C_TYPED_UINT)
#define PXG_P_LONG(n) (LONG, n, C_TYPED_LONG)
#define PXG_P_BSTR(n) (BSTR, n, C_TYPED_BSTR)

// Walks over a parameter list (up to 64 parameters).
#define PXG_PARENS ()
#define PXG_EXPAND(...) PXG_EXPAND3(PXG_EXPAND3(PXG_EXPAND3(PXG_EXPAND3(__VA_ARGS__))))
#define PXG_EXPAND3(...) PXG_EXPAND2(PXG_EXPAND2(PXG_EXPAND2(PXG_EXPAND2(__VA_ARGS__))))
#define PXG_EXPAND2(...) PXG_EXPAND1(PXG_EXPAND1(PXG_EXPAND1(PXG_EXPAND1(__VA_ARGS__))))
#define PXG_EXPAND1(...) __VA_ARGS__
#define PXG_EACH(m, ...) __VA_OPT__(PXG_EXPAND(PXG_EACH_H(m, __VA_ARGS__)))
#define PXG_EACH_H(m, a, ...) m a __VA_OPT__(PXG_EACH_A PXG_PARENS(m, __VA_ARGS__))
#define PXG_EACH_A() PXG_EACH_H
#define PXG_LIST(m, ...) __VA_OPT__(PXG_EXPAND(PXG_LIST_H(m, __VA_ARGS__)))
#define PXG_LIST_H(m, a, ...) m a __VA_OPT__(, PXG_LIST_A PXG_PARENS(m, __VA_ARGS__))
#define PXG_LIST_A() PXG_LIST_H

#define PXG_PT_OPT const ::pixavon::VARIANT&
#define PXG_PT_VAR const ::pixavon::VARIANT&
#define PXG_PT_INT int
#define PXG_PT_UINT unsigned int
#define PXG_PT_LONG int32_t
#define PXG_PT_BSTR ::pixavon::BSTR
#define PXG_DECL(k, n, c) PXG_PT_##k n
#define PXG_FIELD(k, n, c) PXG_CV_##c::Type n;
#define PXG_CONV(k, n, c) PXG_CV_##c::Get(n)

#define PXG_OUT_R_NONE std::nullptr_t
#define PXG_OUT_R_BOOL ::pixavon::VARIANT_BOOL*
#define PXG_OUT_R_BSTR ::pixavon::BSTR*
#define PXG_OUT_R_VARIANT ::pixavon::VARIANT*
#define PXG_OUT_R_INT int*
#define PXG_OUT_R_UINT unsigned int*
#define PXG_OUT_R_LONG int32_t*

// Includes the rows with the parameters as triples; the includer defines
// PX_METHOD, PX_GET and PX_GETPUT.
#define P_OPT PXG_P_OPT
#define P_VAR PXG_P_VAR
#define P_INT PXG_P_INT
#define P_UINT PXG_P_UINT
#define P_LONG PXG_P_LONG
#define P_BSTR PXG_P_BSTR

namespace pixavon {

namespace args {
#define PX_METHOD(id, Name, R, help, ...) \
  struct Name {                           \
    using Out = PXG_OUT_##R;              \
    PXG_EACH(PXG_FIELD, __VA_ARGS__)      \
  };
#define PX_GET(id, Name, R, help)
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GETPUT
}  // namespace args

// The conversion of each property setter's value.
namespace put_conv {
#define PXG_PUT_CONV(k, n, c) PXG_CV_##c
#define PX_METHOD(id, Name, R, help, ...)
#define PX_GETPUT(id, Name, R, Put, help) using Name = PXG_PUT_CONV Put;
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GETPUT
}  // namespace put_conv

namespace adapters {
#define PX_METHOD(id, Name, R, help, ...) HRESULT Name(CPixavonImaging& o, const args::Name& a, PXG_OUT_##R pReturn);
#define PX_GETPUT(id, Name, R, Put, help)
#include "pixavon/members.inc"
#undef PX_METHOD
#undef PX_GET
#undef PX_GETPUT
}  // namespace adapters

}  // namespace pixavon

#undef P_OPT
#undef P_VAR
#undef P_INT
#undef P_UINT
#undef P_LONG
#undef P_BSTR

// The definition of a method's adapter: `o` is the object, `a` the converted
// arguments, `pReturn` the caller's result pointer (null for methods without one).
#define PX_ADAPTER(Name)                                                                            \
  HRESULT adapters::Name([[maybe_unused]] CPixavonImaging& o, [[maybe_unused]] const args::Name& a, \
                         [[maybe_unused]] args::Name::Out pReturn)
