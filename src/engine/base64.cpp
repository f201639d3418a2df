/*
 * Converts bytes to UTF-16 Base64 text and back, three bytes to four characters. Encoding pads a
 * short last group with "=", and decoding skips line breaks and stops at the first character
 * outside the alphabet. Running out of memory gives no text or a false result instead of an
 * exception.
 */
#include "engine/base64.h"

#include "engine/error.h"

#include <new>

namespace pixavon {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The alphabet index of an ASCII character, or -1.
int IndexOf(char16_t c) {
  // Letters, digits, "+" and "/" map to 0 to 63 in the order of kAlphabet.
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

}  // namespace

std::optional<std::u16string> EncodeBase64(const uint8_t* data, size_t size) {
  try {
    std::u16string out;
    // An empty input returns before the null check, so a null pointer with size 0 is accepted.
    if (size == 0) return out;
    if (!data) return std::nullopt;
    // Four characters per started group; 4 bytes reserve (6 / 3) * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
      uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
      out += char16_t(kAlphabet[b0 >> 2]);
      out += char16_t(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
      out += char16_t(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
      out += char16_t(kAlphabet[b2 & 63]);
    }
    size_t rest = size - i;
    if (rest > 0) {
      // The missing bytes count as 0.
      uint8_t b0 = data[i], b1 = rest > 1 ? data[i + 1] : 0;
      out += char16_t(kAlphabet[b0 >> 2]);
      out += char16_t(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
      out += rest > 1 ? char16_t(kAlphabet[(b1 & 15) << 2]) : u'=';
      out += u'=';
    }
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

bool DecodeBase64(std::u16string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.empty()) return NoteFailure(ErrorCode::BadArgument, "the Base64 text is empty");
  try {
    // Enough for any text: skipped and stopping characters produce nothing.
    size_t n = text.size();
    // 8 characters reserve 6 bytes; 6 characters reserve (6 + 2) / 4 * 3 = 6.
    out.reserve((n + n % 4) / 4 * 3);
    int group[4];
    int k = 0;
    for (char16_t c : text) {
      if (c == u'\r' || c == u'\n') continue;
      int index = IndexOf(c);
      if (index < 0) break;  // "=" or any other character ends the data
      group[k++] = index;
      if (k == 4) {
        out.push_back(uint8_t((group[0] << 2) | (group[1] >> 4)));
        out.push_back(uint8_t(((group[1] & 15) << 4) | (group[2] >> 2)));
        out.push_back(uint8_t(((group[2] & 3) << 6) | group[3]));
        k = 0;
      }
    }
    // A partial group of k characters, completed with zero indices, gives k - 1 bytes.
    if (k >= 2) {
      for (int j = k; j < 4; ++j) group[j] = 0;
      uint8_t bytes[3] = {uint8_t((group[0] << 2) | (group[1] >> 4)), uint8_t(((group[1] & 15) << 4) | (group[2] >> 2)),
                          uint8_t(((group[2] & 3) << 6) | group[3])};
      out.insert(out.end(), bytes, bytes + (k - 1));
    }
    return true;
  } catch (const std::bad_alloc&) {
    // The partial output is emptied and its memory released before the failure is reported.
    out.clear();
    out.shrink_to_fit();
    return NoteFailure(ErrorCode::OutOfMemory, "cannot hold the decoded Base64 bytes");
  }
}

}  // namespace pixavon
