// Base64 text of image bytes: the standard alphabet with "=" padding, no line
// breaks and no prefix when encoding; lenient when decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixavon {

// Encodes the bytes; an empty input gives an empty text. Nothing when memory
// runs out.
std::optional<std::u16string> EncodeBase64(const uint8_t* data, size_t size);

// Decodes a Base64 text into `out` (replacing its contents). Carriage returns
// and line feeds are skipped; the first "=" ends the data, and so does the
// first character that is not an ASCII letter or digit, "+" or "/" (what
// follows is ignored, and that is not an error). A trailing group of k
// characters gives k - 1 bytes. Success may carry 0 bytes; the callers decide
// what an empty result means. False for an empty text or when memory runs out.
bool DecodeBase64(std::u16string_view text, std::vector<uint8_t>& out);

}  // namespace pixavon
