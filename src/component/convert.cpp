/*
 * Turns variant arguments into typed values. Any numeric variant is widened to a double by
 * ReadNumber and then cut to 32 bits by one of the two truncation helpers, which Int, UInt, the
 * bounded forms and the colour readers all build on. Colours also come from HTML text or from RGB
 * and CMYK parts, packed with red in the low byte. Keyword arguments are checked against fixed
 * word/value tables, and the format table gains extra entries while the extended-formats option is
 * on.
 */
#include "component/convert.h"

#include <cmath>

#include "engine/formats.h"
#include "platform/text.h"

namespace pixavon::conv {

// Each integer width is widened to double, so I8 and UI8 values beyond 2^53 lose their low bits
// (2^53+1 reads as 2^53). A VT_BOOL other than VARIANT_TRUE reads as 0.
std::optional<double> ReadNumber(const PxVariant& v) {
  switch (v.vt) {
    case PX_VT_I1: return double(v.u.cVal);
    case PX_VT_UI1: return double(v.u.bVal);
    case PX_VT_I2: return double(v.u.iVal);
    case PX_VT_UI2: return double(v.u.uiVal);
    case PX_VT_I4:
    case PX_VT_INT: return double(v.u.lVal);
    case PX_VT_UI4:
    case PX_VT_UINT: return double(v.u.ulVal);
    case PX_VT_I8: return double(v.u.llVal);
    case PX_VT_UI8: return double(v.u.ullVal);
    case PX_VT_R4: return double(v.u.fltVal);
    case PX_VT_R8: return v.u.dblVal;
    case PX_VT_BOOL: return v.u.boolVal == PX_VARIANT_TRUE ? 1.0 : 0.0;
    default: return std::nullopt;
  }
}

// Both bounds are exclusive, so -2147483648.7 passes and truncates to INT32_MIN, while
// 2147483648.0 fails the test.
int32_t TruncateSigned(double d) {
  // Like the processor's truncating conversion: anything out of range (and
  // NaN) gives the integer indefinite value.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  // Truncates toward zero: -3.7 gives -3 and 2147483647.9 gives 2147483647. The range test above
  // keeps this cast defined.
  return int32_t(d);
}

// Truncates to a signed 64-bit value and keeps its low 32 bits: -1.0 gives 4294967295,
// 4294967296.0 gives 0 and 5e9 gives 705032704.
uint32_t TruncateUnsigned(double d) {
  if (!(d > -9223372036854775809.0 && d < 9223372036854775808.0)) return 0;  // low bits of INT64_MIN
  return uint32_t(uint64_t(int64_t(d)));
}

// Types that ReadNumber does not read give def untouched. Every number goes through
// TruncateSigned.
int32_t Int(const PxVariant& v, int32_t def) {
  auto n = ReadNumber(v);
  return n ? TruncateSigned(*n) : def;
}

uint32_t UInt(const PxVariant& v, uint32_t def) {
  // Unsigned 32-bit variants are returned as stored, without the round trip through double.
  if (v.vt == PX_VT_UI4 || v.vt == PX_VT_UINT) return v.u.ulVal;
  auto n = ReadNumber(v);
  return n ? TruncateUnsigned(*n) : def;
}

// Unlike Int, no truncation happens here: 0.5 is true, although Int would read it as 0.
bool Flag(const PxVariant& v, bool def) {
  switch (v.vt) {
    case PX_VT_BOOL: return v.u.boolVal == PX_VARIANT_TRUE;
    case PX_VT_I1: return v.u.cVal != 0;
    case PX_VT_UI1: return v.u.bVal != 0;
    case PX_VT_I2: return v.u.iVal != 0;
    case PX_VT_UI2: return v.u.uiVal != 0;
    case PX_VT_I4:
    case PX_VT_INT:
    case PX_VT_UI4:
    case PX_VT_UINT: return v.u.ulVal != 0;
    case PX_VT_I8:
    case PX_VT_UI8: return v.u.ullVal != 0;
    case PX_VT_R4: return v.u.fltVal != 0.0f;  // NaN is true
    case PX_VT_R8: return v.u.dblVal != 0.0;
    default: return def;
  }
}

// The default is clamped like any read value. lo is applied before hi, so with lo 10 and hi 5 a
// value of 7 becomes 10 and then 5.
int32_t IntBounded(const PxVariant& v, int32_t def, std::optional<int32_t> lo, std::optional<int32_t> hi) {
  int32_t r = Int(v, def);
  if (lo && r < *lo) r = *lo;
  if (hi && r > *hi) r = *hi;
  return r;
}

// UInt wraps negatives, so -1 becomes 4294967295 and is clamped down to hi, not up to lo.
uint32_t UIntBounded(const PxVariant& v, uint32_t def, std::optional<uint32_t> lo, std::optional<uint32_t> hi) {
  uint32_t r = UInt(v, def);
  if (lo && r < *lo) r = *lo;
  if (hi && r > *hi) r = *hi;
  return r;
}

// A text argument never falls back to def: unreadable text gives 0, and so does "#000000".
int32_t Color(const PxVariant& v, int32_t def) {
  if (v.vt == PX_VT_BSTR) return int32_t(ColorFromHTML(v.u.bstrVal, PxSysStringLen(v.u.bstrVal)));
  return Int(v, def);
}

uint32_t UColor(const PxVariant& v, uint32_t def) {
  if (v.vt == PX_VT_BSTR) return ColorFromHTML(v.u.bstrVal, PxSysStringLen(v.u.bstrVal));
  return UInt(v, def);
}

// Returns -1 for anything that is not an ASCII hex digit.
static int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Accepts exactly 6 digits or "#" plus 6 digits. A null pointer, any other length or a non-hex
// character gives 0.
uint32_t ColorFromHTML(const char16_t* text, size_t length) {
  if (!text) return 0;
  if (length == 7) {
    if (text[0] != u'#') return 0;
    ++text;
  } else if (length != 6) {
    return 0;
  }
  uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return 0;
    rgb[i] = uint32_t(hi * 16 + lo);
  }
  // Red is the low byte: "#FF8000" gives 255 + 128*256 + 0 = 33023 (0x0080FF).
  return rgb[0] + rgb[1] * 256 + rgb[2] * 65536;
}

uint32_t ColorFromHTML(std::u16string_view text) { return ColorFromHTML(text.data(), text.size()); }

// Each part is clamped to 255, so (300, 0, 10) gives 255 + 10*65536 = 655615.
uint32_t ColorFromRGB(uint32_t r, uint32_t g, uint32_t b) {
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  return r + g * 256 + b * 65536;
}

// Parts are percentages clamped to 100. Each channel is round(255*(1-c)(1-k)), so c=m=y=0 with
// k=50 gives 128 in every byte, which is 8421504.
uint32_t ColorFromCMYK(uint32_t c, uint32_t m, uint32_t y, uint32_t kIn) {
  double k = double(kIn > 100 ? 100 : kIn) / 100;
  auto component = [k](uint32_t value) {
    double c = double(value > 100 ? 100 : value) / 100;
    // Adding 0.5 before truncating rounds to the nearest value. The result already lies in 0..255
    // before the mask.
    return uint32_t(int64_t((1 - (c * (1 - k) + k)) * 255 + 0.5)) & 0xFF;
  };
  return component(c) + component(m) * 256 + component(y) * 65536;
}

// A null BSTR counts as empty text rather than as no text.
std::optional<std::u16string> Text(const PxVariant& v) {
  if (v.vt != PX_VT_BSTR) return std::nullopt;
  if (!v.u.bstrVal) return std::u16string();
  return std::u16string(v.u.bstrVal, PxSysStringLen(v.u.bstrVal));
}

namespace {
// The format keywords of the extended formats, which join the format table
// while the option "formats" is "extended".
const Keyword kExtendedFormatEntries[] = {{"WebP", 30}, {"JP2", 31}, {"J2K", 32},  {"EXR", 33},
                                          {"JXR", 34},  {"RAW", 35}, {"AVIF", 36}, {"HEIC", 37}};
}  // namespace

// Text is matched without regard to case against the table, then against the extended entries. A
// number counts only if it equals one of the values: 3.9 truncates to 3, which is PNG in kFormat.
// A null text gives def.
int32_t Lookup(const PxVariant& v, const KeywordTable& table, int32_t def) {
  // Extended entries apply only to the kFormat object itself, compared by address, and only while
  // the option is on.
  const bool extended = &table == &kFormat && ops::ExtendedFormats();
  if (v.vt == PX_VT_BSTR) {
    if (!v.u.bstrVal) return def;
    std::u16string_view text(v.u.bstrVal, PxSysStringLen(v.u.bstrVal));
    for (size_t i = 0; i < table.count; ++i)
      if (EqualsNoCase(text, table.entries[i].word)) return table.entries[i].value;
    if (extended)
      for (const Keyword& k : kExtendedFormatEntries)
        if (EqualsNoCase(text, k.word)) return k.value;
    return def;
  }
  auto n = ReadNumber(v);
  if (!n) return def;
  int32_t value = TruncateSigned(*n);
  for (size_t i = 0; i < table.count; ++i)
    if (table.entries[i].value == value) return value;
  if (extended)
    for (const Keyword& k : kExtendedFormatEntries)
      if (k.value == value) return value;
  return def;
}

// Defines the entry array and the exported table, with the count taken from the array size.
#define PX_TABLE(name, ...)                             \
  static const Keyword name##Entries[] = {__VA_ARGS__}; \
  const KeywordTable name = {name##Entries, sizeof(name##Entries) / sizeof(Keyword)};

// Lookup returns the value and never the word. In kChannel, RGB is 7, which is Red|Green|Blue
// (1|2|4).
PX_TABLE(kAlignment, {"Default", 0}, {"Left", 1}, {"Center", 2}, {"Right", 3})
PX_TABLE(kAnchor, {"Center", 0}, {"TopLeft", 1}, {"TopCenter", 2}, {"TopRight", 3}, {"MiddleLeft", 4},
         {"MiddleRight", 5}, {"BottomLeft", 6}, {"BottomCenter", 7}, {"BottomRight", 8})
PX_TABLE(kCap, {"Default", 0}, {"None", 1}, {"Arrow", 2}, {"Circle", 3}, {"Diamond", 4}, {"Square", 5}, {"Point", 6},
         {"Round", 7}, {"Triangle", 8})
PX_TABLE(kChannel, {"RGB", 7}, {"Red", 1}, {"Green", 2}, {"Blue", 4}, {"Gray", 16}, {"Alpha", 32})
PX_TABLE(kColorType, {"White", 0}, {"Gray", 1}, {"Black", 2})
PX_TABLE(kPenCap, {"Default", 0}, {"Flat", 1}, {"Round", 2})
PX_TABLE(kFill, {"Over", 0}, {"Toward", 1})
PX_TABLE(kFormat, {"Unknown", 0}, {"Bitmap", 1}, {"JPEG", 2}, {"PNG", 3}, {"GIF", 4}, {"TIFF", 5}, {"HDR", 6},
         {"Icon", 7}, {"Photoshop", 8}, {"JNG", 9}, {"KOALA", 10}, {"IFF", 11}, {"MNG", 12}, {"PBM", 13},
         {"PBMRAW", 14}, {"PCD", 15}, {"PCX", 16}, {"PGM", 17}, {"PGMRAW", 18}, {"PPM", 19}, {"PPMRAW", 20},
         {"RAS", 21}, {"TARGA", 22}, {"WBMP", 23}, {"CUT", 24}, {"XBM", 25}, {"XPM", 26}, {"DDS", 27}, {"FAXG3", 28},
         {"SGI", 29})
PX_TABLE(kGradient, {"Horizontal", 0}, {"Vertical", 1}, {"DiagonalForward", 2}, {"DiagonalBackward", 3})
PX_TABLE(kMask, {"Normal", 0}, {"Invert", 1}, {"Overlay", 2})
PX_TABLE(kOffset, {"Wrap", 0}, {"Background", 1}, {"RepeatEdge", 2})
PX_TABLE(kDirection, {"TopBottom", 0}, {"BottomTop", 1}, {"LeftRight", 2}, {"RightLeft", 3})
PX_TABLE(kPenStyle, {"Default", 0}, {"Solid", 1}, {"Dash", 2}, {"Dot", 3}, {"DashDot", 4}, {"DashDotDot", 5})
PX_TABLE(kInterpolation, {"Bicubic", 0}, {"BicubicSmoother", 1}, {"BicubicSharper", 2}, {"Bilinear", 3},
         {"NearestNeighbor", 4})
PX_TABLE(kResize, {"Exact", 0}, {"Fit", 1}, {"Zoom", 2})
PX_TABLE(kRotation, {"Fit", 0}, {"Resize", 1}, {"Expand", 2}, {"Crop", 3}, {"Mask", 4})
PX_TABLE(kTriState, {"Default", -1}, {"False", 0}, {"True", 1})
PX_TABLE(kThumbnailEffect, {"Default", 0}, {"Skew3D", 1}, {"Mirror", 2}, {"Mirror3D", 3})
PX_TABLE(kTone, {"Shadows", 0}, {"Midtones", 1}, {"Highlights", 2})
PX_TABLE(kVideo, {"Grid", 0}, {"Stripes", 1}, {"Diagonal", 2}, {"Dots", 3})

Region ToRegion(const PxVariant& l, const PxVariant& t, const PxVariant& w, const PxVariant& h) {
  // Each part reads with default 0 and wraps through int32, so -1 becomes 4294967295.
  return Region{uint32_t(Int(l, 0)), uint32_t(Int(t, 0)), uint32_t(Int(w, 0)), uint32_t(Int(h, 0))};
}

}  // namespace pixavon::conv
