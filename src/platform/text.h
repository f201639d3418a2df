// Text conversion between the interface's UTF-16 texts and the UTF-8 that
// paths and libraries on this platform use.
#pragma once

#include <string>
#include <string_view>

namespace pixavon {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
inline std::u16string ToUtf16(const char* text) { return text ? ToUtf16(std::string_view(text)) : std::u16string(); }

// ASCII-only case-insensitive comparison, as keyword and name lookups use.
bool EqualsNoCase(std::u16string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace pixavon
