#include "engine/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixavon {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::u16string Encode(std::string_view s) {
  auto text = EncodeBase64(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EXPECT_TRUE(text.has_value());
  return text.value_or(u"<failed>");
}

// Decodes and checks that decoding succeeded.
std::vector<uint8_t> Decode(std::u16string_view text) {
  std::vector<uint8_t> out{0xEE};  // the decoder replaces what was there
  EXPECT_TRUE(DecodeBase64(text, out));
  return out;
}

TEST(Base64, EncodesGroupsAndPadding) {
  struct Case {
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {"", u""},
      {std::string_view("\0", 1), u"AA=="},
      {"a", u"YQ=="},
      {"ab", u"YWI="},
      {"abc", u"YWJj"},
      {"abcd", u"YWJjZA=="},
      {"\xFB\xFF\xBF", u"+/+/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  for (size_t len : {size_t(254), size_t(255), size_t(256)}) {
    std::string part = all.substr(0, len);
    std::u16string text = Encode(part);
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    EXPECT_EQ(Decode(text), Bytes(part));
  }
}

TEST(Base64, DecodesWithLenientRules) {
  struct Case {
    std::u16string_view text;
    std::string_view bytes;
  } cases[] = {
      {u"YWJj", "abc"},
      {u"YQ==", "a"},
      {u"YWI=", "ab"},
      // Partial groups: k characters give k - 1 bytes; one leftover gives none.
      {u"YWI", "ab"},
      {u"YQ", "a"},
      {u"YWJjY", "abc"},
      {u"Y", ""},
      // The first "=" ends the data.
      {u"YWJj=ZZZZ", "abc"},
      {u"=YWJj", ""},
      // Line breaks are skipped anywhere, also inside a group.
      {u"YW\r\nJj", "abc"},
      {u"YWJj\nYWJj\r\n", "abcabc"},
      // Any other character ends the data, also outside ASCII.
      {u"YWJj YWJj", "abc"},
      {u"YWJj\u00E9YWJj", "abc"},
      {u"YWJj\u0141WJj", "abc"},  // U+0141 has the low byte of "A"
      {u"YWJj\u0000YWJj", "abc"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> expected = Bytes(c.bytes);
    EXPECT_EQ(Decode(c.text), expected) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Base64, DataUriHeaderIsNotSkipped) {
  // "data" decodes to three bytes, then ":" ends the data.
  EXPECT_EQ(Decode(u"data:image/png;base64,iVBORw0KGgo="), (std::vector<uint8_t>{0x75, 0xAB, 0x5A}));
}

TEST(Base64, LineBreaksEvery76CharactersGiveTheSameBytes) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += char((i * 37 + 11) & 0xFF);
  std::u16string plain = Encode(data);
  std::u16string lf, crlf;
  for (size_t i = 0; i < plain.size(); i += 76) {
    lf += plain.substr(i, 76) + u"\n";
    crlf += plain.substr(i, 76) + u"\r\n";
  }
  EXPECT_EQ(Decode(lf), Bytes(data));
  EXPECT_EQ(Decode(crlf), Bytes(data));
}

TEST(Base64, EmptyTextFails) {
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(DecodeBase64(u"", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(DecodeBase64(std::u16string_view(), out));
}

}  // namespace
}  // namespace pixavon
