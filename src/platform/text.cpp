/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, and compares strings with only
 * the ASCII letters folded to lower case. Neither converter stops on bad input. Each writes U+FFFD
 * in place of what it cannot decode and goes on with the rest, so both always return a string.
 */
#include "platform/text.h"

namespace pixavon {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // This is only a lower bound. Text that is all ASCII needs exactly this many bytes, and other
  // text makes the string grow.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one forms one code point, and i skips the low half. For
    // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate cannot be written as UTF-8
    }
    // The byte count follows the range: one byte below 0x80, two below 0x800, three below 0x10000,
    // else four. A surrogate pair yields at most 0x10FFFF, so four bytes always suffice.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c;
    size_t extra;
    // The lead byte gives the number of continuation bytes. A stray continuation byte (10xxxxxx),
    // or a byte from 0xF8 up, takes the else branch and becomes U+FFFD.
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    bool bad = false;
    // A sequence cut short by the end of the text, or by a byte that is not 10xxxxxx, consumes
    // only its lead byte. The bytes after it are then read again as the start of new sequences.
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) {
        bad = true;
        break;
      }
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      c = (c << 6) | (n & 0x3F);
    }
    if (bad) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    // A value above 0xFFFF becomes a surrogate pair. For example, 0x1F600 minus 0x10000 is 0xF600,
    // which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Only 'A' to 'Z' move, by 32, so accented and other non-ASCII letters must match exactly.
static char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualsNoCase(std::u16string_view a, std::string_view b) {
  // This compares UTF-16 units with UTF-8 bytes one to one, with no conversion, so the lengths are
  // counted in different units.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace pixavon
