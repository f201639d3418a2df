// Argument conversion: how a variant argument becomes a typed value.
//
// Numbers are read from VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_INT, VT_UI4,
// VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8 and VT_BOOL (1 for VARIANT_TRUE, else 0);
// every other type, a missing argument (VT_ERROR) and any by-reference value
// give the member's default. The number is held as a double and truncated
// toward zero: to a signed 32-bit value (out of range gives -2147483648), or to
// a 64-bit value whose low 32 bits form an unsigned result (so -1 reads as
// 4294967295). Keywords compare without regard to ASCII letter case; a number
// that is not one of a table's values, or an unknown word, gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/region.h"
#include "pixavon/automation.h"

namespace pixavon::conv {

// The number a variant holds, or nothing when its type is not read as a number.
std::optional<double> ReadNumber(const PxVariant& v);
int32_t TruncateSigned(double d);
uint32_t TruncateUnsigned(double d);

// Inline numeric conversions.
int32_t Int(const PxVariant& v, int32_t def);
uint32_t UInt(const PxVariant& v, uint32_t def);
// Flag conversion: VT_BOOL is true only for VARIANT_TRUE; numbers are true when not 0.
bool Flag(const PxVariant& v, bool def);
// Integer conversion with optional bounds (the default is bounded too).
int32_t IntBounded(const PxVariant& v, int32_t def, std::optional<int32_t> lo, std::optional<int32_t> hi);
uint32_t UIntBounded(const PxVariant& v, uint32_t def, std::optional<uint32_t> lo, std::optional<uint32_t> hi);
// Colour conversions: a text is read as an HTML colour (unreadable gives 0).
int32_t Color(const PxVariant& v, int32_t def);
uint32_t UColor(const PxVariant& v, uint32_t def);

// The 0x00BBGGRR value of an HTML colour text "#RRGGBB" or "RRGGBB"; 0 otherwise.
uint32_t ColorFromHTML(const char16_t* text, size_t length);
uint32_t ColorFromHTML(std::u16string_view text);
uint32_t ColorFromRGB(uint32_t r, uint32_t g, uint32_t b);
uint32_t ColorFromCMYK(uint32_t c, uint32_t m, uint32_t y, uint32_t k);

// The text of a VT_BSTR argument, or nothing for any other type.
std::optional<std::u16string> Text(const PxVariant& v);

// Keyword tables.
struct Keyword {
  const char* word;
  int32_t value;
};
struct KeywordTable {
  const Keyword* entries;
  size_t count;
};
int32_t Lookup(const PxVariant& v, const KeywordTable& table, int32_t def);

extern const KeywordTable kAlignment, kAnchor, kCap, kChannel, kColorType, kPenCap, kFill, kFormat, kGradient, kMask,
    kOffset, kDirection, kPenStyle, kInterpolation, kResize, kRotation, kTriState, kThumbnailEffect, kTone, kVideo;

// Region arguments: each read with default 0 and taken as unsigned, so a
// negative value is a very large one.
Region ToRegion(const PxVariant& l, const PxVariant& t, const PxVariant& w, const PxVariant& h);

}  // namespace pixavon::conv
