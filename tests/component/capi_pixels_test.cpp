// pxGetPixels / pxSetPixels: rows from the top, R G B (A) bytes, any stride;
// refusals keep the working image and record why.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "pixavon/pixavon.h"

namespace {

struct CObject {
  PxObject* p = nullptr;
  CObject() { EXPECT_EQ(pxCreateInstance("Pixavon.Imaging", nullptr, &p), PX_S_OK); }
  ~CObject() { pxRelease(p); }
};

// A property or a method without arguments, as an unsigned number.
uint32_t Get(PxObject* p, const char* name, uint16_t flags = PX_DISPATCH_PROPERTYGET, const PxVariant* args = nullptr,
             uint32_t n = 0) {
  int32_t id = -1;
  EXPECT_EQ(pxGetIDsOfNames(name, &id), PX_S_OK);
  PxVariant r;
  PxVariantInit(&r);
  EXPECT_EQ(pxInvoke(p, id, flags, args, n, nullptr, 0, &r), PX_S_OK);
  uint32_t v = r.u.ulVal;
  PxVariantClear(&r);
  return v;
}

uint32_t PixelColor(PxObject* p, int32_t x, int32_t y) {
  PxVariant args[2];
  for (auto& a : args) PxVariantInit(&a), a.vt = PX_VT_I4;
  args[0].u.lVal = x;
  args[1].u.lVal = y;
  return Get(p, "GetPixelColor", PX_DISPATCH_METHOD, args, 2);
}

}  // namespace

TEST(CApiPixels, RoundTripWithStridesAndChannels) {
  CObject o;
  // 3 x 2 RGB with 2 bytes of padding a row: top row red, green, blue; bottom row greys.
  const size_t stride = 11;
  std::vector<uint8_t> rgb = {255, 0,  0,  0,  255, 0,  0,  0,  255, 0xEE, 0xEE,
                              10,  10, 10, 20, 20,  20, 30, 30, 30,  0xEE, 0xEE};
  ASSERT_EQ(pxSetPixels(o.p, 3, 2, 3, rgb.data(), stride), PX_S_OK);
  EXPECT_EQ(Get(o.p, "Width"), 3u);
  EXPECT_EQ(Get(o.p, "Height"), 2u);
  EXPECT_EQ(Get(o.p, "BitsPerPixel"), 24u);
  // Colours are 0x00BBGGRR; (0, 0) is the top-left pixel.
  EXPECT_EQ(PixelColor(o.p, 0, 0), 0x0000FFu);
  EXPECT_EQ(PixelColor(o.p, 2, 0), 0xFF0000u);
  EXPECT_EQ(PixelColor(o.p, 1, 1), 0x141414u);

  std::vector<uint8_t> back(2 * 9);
  ASSERT_EQ(pxGetPixels(o.p, back.data(), 9, 3), PX_S_OK);
  EXPECT_EQ(back, std::vector<uint8_t>({255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 10, 10, 20, 20, 20, 30, 30, 30}));
  std::vector<uint8_t> rgba(2 * 12);
  ASSERT_EQ(pxGetPixels(o.p, rgba.data(), 12, 4), PX_S_OK);
  EXPECT_EQ(rgba[3], 255);  // no alpha in the image: opaque
  EXPECT_EQ(rgba[12 + 8], 30);

  // RGBA keeps its alpha and makes a 32-bit image.
  std::vector<uint8_t> four = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(pxSetPixels(o.p, 1, 2, 4, four.data(), 4), PX_S_OK);
  EXPECT_EQ(Get(o.p, "BitsPerPixel"), 32u);
  std::vector<uint8_t> out(8);
  ASSERT_EQ(pxGetPixels(o.p, out.data(), 4, 4), PX_S_OK);
  EXPECT_EQ(out, four);
  int32_t code = pxLastError(o.p, nullptr);
  EXPECT_EQ(code, PX_ERR_NONE);
}

TEST(CApiPixels, RefusalsKeepTheImageAndSayWhy) {
  CObject o;
  std::vector<uint8_t> buffer(64, 7);
  const char* text = nullptr;
  EXPECT_EQ(pxGetPixels(o.p, buffer.data(), 12, 3), PX_E_UNEXPECTED);
  EXPECT_EQ(pxLastError(o.p, &text), PX_ERR_NO_IMAGE);
  EXPECT_STRNE(text, "");

  ASSERT_EQ(pxSetPixels(o.p, 2, 2, 3, buffer.data(), 6), PX_S_OK);
  struct Case {
    uint32_t width, height, channels;
    const uint8_t* data;
    size_t stride;
    PxHRESULT status;
    int32_t code;
  } cases[] = {
      {2, 2, 3, nullptr, 6, PX_E_POINTER, PX_ERR_BAD_ARGUMENT},
      {2, 2, 2, buffer.data(), 6, PX_E_INVALIDARG, PX_ERR_BAD_ARGUMENT},
      {2, 2, 3, buffer.data(), 5, PX_E_INVALIDARG, PX_ERR_BAD_ARGUMENT},
      {0, 2, 3, buffer.data(), 6, PX_E_INVALIDARG, PX_ERR_BAD_ARGUMENT},
      {70000, 1, 3, buffer.data(), 210000, PX_E_INVALIDARG, PX_ERR_TOO_LARGE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pxSetPixels(o.p, c.width, c.height, c.channels, c.data, c.stride), c.status) << c.width;
    EXPECT_EQ(pxLastError(o.p, &text), c.code) << c.width;
    EXPECT_EQ(Get(o.p, "Width"), 2u);  // the working image stays
  }
  EXPECT_EQ(pxGetPixels(o.p, buffer.data(), 5, 3), PX_E_INVALIDARG);
  EXPECT_EQ(pxGetPixels(o.p, buffer.data(), 6, 5), PX_E_INVALIDARG);
  EXPECT_EQ(pxGetPixels(nullptr, buffer.data(), 6, 3), PX_E_POINTER);
  EXPECT_EQ(pxSetPixels(nullptr, 1, 1, 3, buffer.data(), 3), PX_E_POINTER);
}

// One object, two threads: one replaces the image again and again, the other
// copies it out. The call frame lets one call at a time at the working image,
// so every copy is one whole image: a 64 x 64 image of an even value or a
// 32 x 32 image of an odd one, never a mixture or freed memory.
TEST(CApiPixels, TwoThreadsOnOneObjectSeeWholeImages) {
  CObject o;
  constexpr uint32_t kBig = 64, kSmall = 32, kStride = kBig * 3;
  constexpr int kRounds = 400;
  std::vector<uint8_t> first(kBig * kStride, 0);
  ASSERT_EQ(pxSetPixels(o.p, kBig, kBig, 3, first.data(), kStride), PX_S_OK);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<uint8_t> pixels(kBig * kStride);
    for (int i = 0; i < kRounds; ++i) {
      const uint8_t v = uint8_t(i % 250);
      const uint32_t side = v % 2 ? kSmall : kBig;
      std::fill(pixels.begin(), pixels.end(), v);
      EXPECT_EQ(pxSetPixels(o.p, side, side, 3, pixels.data(), kStride), PX_S_OK);
    }
    done = true;
  });
  std::vector<uint8_t> out(kBig * kStride);
  int reads = 0, mixed = 0;
  while (!done || reads < 10) {
    std::fill(out.begin(), out.end(), uint8_t(255));
    ASSERT_EQ(pxGetPixels(o.p, out.data(), kStride, 3), PX_S_OK);
    ++reads;
    const uint8_t v = out[0];
    const uint32_t side = v % 2 ? kSmall : kBig;
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side * 3; ++x) mixed += out[y * kStride + x] != v;
    if (side == kSmall) mixed += out[kSmall * kStride] != 255;  // nothing below a small image
  }
  writer.join();
  EXPECT_EQ(mixed, 0) << reads << " reads";
  EXPECT_EQ(pxLastError(o.p, nullptr), PX_ERR_NONE);
}
