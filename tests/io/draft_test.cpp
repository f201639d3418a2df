// Draft loading: a JPEG decoded at 1/2, 1/4 or 1/8 of its size when a load
// asks for no more, and the shrinking whole-file members with the "draft"
// option. The JPEGs are written by FreeImage here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compose/file_ops.h"
#include "engine/base64.h"
#include "engine/bitmaps.h"
#include "io/load.h"
#include "io/save.h"
#include "platform/files.h"
#include "platform/options.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Pixel;

// A smooth picture (gradients), so that a draft decode and a full decode
// followed by a resize are close.
BitmapPtr Smooth(unsigned w, unsigned h) {
  BitmapPtr b = test::MakeBitmap(w, h, 24);
  for (unsigned y = 0; y < h; ++y) {
    BYTE* row = FreeImage_GetScanLine(b.get(), int(h - 1 - y));
    for (unsigned x = 0; x < w; ++x) {
      row[3 * x + FI_RGBA_RED] = BYTE(x * 255 / w);
      row[3 * x + FI_RGBA_GREEN] = BYTE(y * 255 / h);
      row[3 * x + FI_RGBA_BLUE] = BYTE((x + y) * 127 / (w + h));
    }
  }
  return b;
}

class DraftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureFreeImage();
    s_dir = new test::TempDir();
    BitmapPtr big = Smooth(4000, 3000);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, big.get(), Jpeg().c_str(), 90));
    BitmapPtr small = Smooth(300, 200);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, small.get(), Png().c_str(), 0));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static std::string Jpeg() { return s_dir->File("big.jpg"); }
  static std::string Png() { return s_dir->File("small.png"); }

  static std::pair<unsigned, unsigned> Size(const CImagingEngine& e) {
    return {FreeImage_GetWidth(e.m_pImage.get()), FreeImage_GetHeight(e.m_pImage.get())};
  }

  static test::TempDir* s_dir;
};
test::TempDir* DraftTest::s_dir = nullptr;

TEST(DraftDenominator, PicksTheSmallestScaleThatStillCovers) {
  struct Case {
    uint32_t w, h, wantW, wantH;
    bool fit;
    unsigned denom;
  };
  const Case cases[] = {
      {4000, 3000, 800, 600, false, 4},   // 1000 x 750; 1/8 would be 500 wide
      {4000, 3000, 2100, 0, false, 1},    // 1/2 gives 2000 < 2100
      {4000, 3000, 2000, 0, false, 2},    // exactly reached
      {4000, 3000, 0, 375, false, 8},     // 500 x 375
      {4000, 3000, 0, 376, false, 4},     // 1/8 gives 375 < 376
      {4001, 3001, 0, 376, false, 8},     // rounded up: 501 x 376
      {4000, 3000, 0, 0, false, 1},       // no wish: full size
      {4000, 3000, 500, 500, false, 4},   // 1/8 is 375 high
      {4000, 3000, 500, 500, true, 8},    // fitted: 500 x 375 is enough
      {3000, 4000, 500, 500, true, 8},    // portrait: 375 x 500
      {4000, 3000, 5000, 5000, true, 1},  // a box larger than the image
      {0, 0, 10, 10, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DraftDenominator(c.w, c.h, c.wantW, c.wantH, c.fit), c.denom)
        << c.w << "x" << c.h << " for " << c.wantW << "x" << c.wantH << (c.fit ? " fit" : "");
}

TEST_F(DraftTest, NextJpegLoadDecodesAtTheDraftScaleOnce) {
  CImagingEngine e;
  const std::u16string path = ToUtf16(Jpeg());
  ops::Draft(e, 800, 600);
  ASSERT_TRUE(ops::LoadFromFile(e, path, 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(1000u, 750u));
  EXPECT_EQ(e.m_nBitsPerPixel, 24u);
  // Used by that load only.
  ASSERT_TRUE(ops::LoadFromFile(e, path, 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(4000u, 3000u));

  ops::Draft(e, 2100, 0);
  ASSERT_TRUE(ops::LoadFromFile(e, path, 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(4000u, 3000u));
}

TEST_F(DraftTest, EveryLoadMemberTakesTheRequest) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadRegularFile(Jpeg(), bytes));
  CImagingEngine e;
  ops::Draft(e, 500, 0);
  ASSERT_TRUE(ops::LoadFromStream(e, bytes.data(), bytes.size(), 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(500u, 375u));
  ops::Draft(e, 1000, 1);
  ASSERT_TRUE(ops::LoadFromBase64(e, EncodeBase64(bytes.data(), bytes.size()).value(), 0, false, true));
  EXPECT_EQ(Size(e), std::make_pair(1000u, 750u));
  EXPECT_EQ(e.m_nBitsPerPixel, 32u);
}

TEST_F(DraftTest, OtherFormatsLoadInFullAndTheRequestIsSpent) {
  CImagingEngine e;
  ops::Draft(e, 10, 10);
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(Png()), 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(300u, 200u));
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(Jpeg()), 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(4000u, 3000u));
  // A failed load spends it too.
  ops::Draft(e, 10, 10);
  EXPECT_FALSE(ops::LoadFromFile(e, u"/nonexistent/x.jpg", 0, false, false));
  ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(Jpeg()), 0, false, false));
  EXPECT_EQ(Size(e), std::make_pair(4000u, 3000u));
}

TEST_F(DraftTest, DraftOfTheFullSizeEqualsAPlainLoad) {
  CImagingEngine plain, draft;
  ASSERT_TRUE(ops::LoadFromFile(plain, ToUtf16(Jpeg()), 0, false, false));
  ops::Draft(draft, 4000, 3000);
  ASSERT_TRUE(ops::LoadFromFile(draft, ToUtf16(Jpeg()), 0, false, false));
  const unsigned pitch = FreeImage_GetPitch(plain.m_pImage.get());
  ASSERT_EQ(pitch, FreeImage_GetPitch(draft.m_pImage.get()));
  EXPECT_EQ(0, std::memcmp(FreeImage_GetBits(plain.m_pImage.get()), FreeImage_GetBits(draft.m_pImage.get()),
                           size_t(pitch) * 3000));
}

// Mean absolute difference per channel of two 24-bit images of one size.
double MeanAbsDiff(FIBITMAP* a, FIBITMAP* b) {
  const unsigned w = FreeImage_GetWidth(a), h = FreeImage_GetHeight(a);
  uint64_t sum = 0;
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* p = FreeImage_GetScanLine(a, int(y));
    const BYTE* q = FreeImage_GetScanLine(b, int(y));
    for (unsigned i = 0; i < 3 * w; ++i) sum += uint64_t(std::abs(int(p[i]) - int(q[i])));
  }
  return double(sum) / (3.0 * w * h);
}

TEST_F(DraftTest, FileMembersUseTheDraftOnlyWithTheOption) {
  const std::string full = s_dir->File("full.png"), drafted = s_dir->File("draft.png");
  const std::u16string source = ToUtf16(Jpeg());
  FileTarget t;
  t.strFile = source;
  FileTransform resize;
  resize.nCode = kFileResize;
  resize.nWidth = 800;
  resize.nHeight = 600;

  ClearOption("draft");
  t.strSaveAs = ToUtf16(full);
  ASSERT_TRUE(RunFileOperation(t, resize)) << NotedFailure().text;
  ASSERT_TRUE(SetOption("draft", "1"));
  t.strSaveAs = ToUtf16(drafted);
  const bool ok = RunFileOperation(t, resize);
  // The file's own size is still refused although the draft decode is smaller.
  FileTransform same = resize;
  same.nWidth = 4000;
  same.nHeight = 3000;
  const bool sameRefused = !RunFileOperation(t, same);
  ClearOption("draft");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(sameRefused);

  BitmapPtr a(FreeImage_Load(FIF_PNG, full.c_str(), 0)), b(FreeImage_Load(FIF_PNG, drafted.c_str(), 0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(FreeImage_GetWidth(b.get()), 800u);
  EXPECT_EQ(FreeImage_GetHeight(b.get()), 600u);
  // Close to the full decode, not identical: what the draft trades.
  const double diff = MeanAbsDiff(a.get(), b.get());
  EXPECT_GT(diff, 0.0);
  EXPECT_LT(diff, 2.0);
}

}  // namespace
}  // namespace pixavon
