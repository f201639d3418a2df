// Damaged files: a load keeps what the decoder warned about (a JPEG cut
// short, a corrupt segment) as the load's warning, and the option fail_on
// refuses such loads: "truncated" when the data ran out, "warning" on any
// warning. The same in process and in the isolated decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/file_ops.h"
#include "engine/bitmaps.h"
#include "io/load.h"
#include "io/warnings.h"
#include "platform/options.h"
#include "platform/policy.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Bytes;

class DamagedTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }
  void TearDown() override {
    for (const char* name : {"fail_on", "isolate_decoding", "policy"}) ClearOption(name);
  }
};

// A JPEG of well over 5000 bytes, cut after 5000.
Bytes Whole() { return test::MakeJpeg(320, 240, 2 /* TJSAMP_420 */); }
Bytes Truncated() {
  Bytes b = Whole();
  b.resize(5000);
  return b;
}
// Whole, with junk bytes before the end-of-image marker: libjpeg warns of
// extraneous bytes, the picture is complete.
Bytes Corrupt() {
  Bytes b = Whole();
  b.insert(b.end() - 2, {0x12, 0x34, 0x56, 0x78});
  return b;
}

TEST_F(DamagedTest, WarningsAreKeptOrRefusedByFailOn) {
  ASSERT_GT(Whole().size(), 8000u);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* failOn;
    bool loads;
    const char* warning;  // part of the warning (empty: none) or of the reason
  };
  const std::vector<Case> cases = {
      {"whole, warning", Whole(), "warning", true, ""},
      {"truncated, default", Truncated(), nullptr, true, "Premature end of JPEG file"},
      {"truncated, none", Truncated(), "none", true, "Premature end of JPEG file"},
      {"truncated, truncated", Truncated(), "truncated", false, "truncated data: Premature end of JPEG file"},
      {"truncated, warning", Truncated(), "warning", false, "truncated data: Premature end of JPEG file"},
      {"corrupt, truncated", Corrupt(), "truncated", true, "extraneous bytes"},
      {"corrupt, warning", Corrupt(), "warning", false, "decoder warning: Corrupt JPEG data"},
  };
  for (const char* isolate : {"0", "1"}) {
    SetOption("isolate_decoding", isolate);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", isolated " + isolate);
      if (c.failOn)
        SetOption("fail_on", c.failOn);
      else
        ClearOption("fail_on");
      CImagingEngine e;
      EXPECT_EQ(ops::LoadFromStream(e, c.bytes.data(), c.bytes.size(), 0, false, false), c.loads);
      if (c.loads) {
        ASSERT_TRUE(e.m_pImage);
        EXPECT_EQ(FreeImage_GetWidth(e.m_pImage.get()), 320u);
        if (*c.warning)
          EXPECT_NE(e.m_strLastWarning.find(c.warning), std::string::npos) << e.m_strLastWarning;
        else
          EXPECT_EQ(e.m_strLastWarning, "");
      } else {
        EXPECT_FALSE(e.m_pImage);
        EXPECT_EQ(e.m_lastError.code, ErrorCode::Decoder);
        EXPECT_NE(e.m_lastError.text.find(c.warning), std::string::npos) << e.m_lastError.text;
        EXPECT_EQ(e.m_strLastWarning, "");
      }
    }
  }
}

TEST_F(DamagedTest, NextLoadForgetsTheWarningAndFileMembersRefuseToo) {
  CImagingEngine e;
  const Bytes cut = Truncated(), whole = Whole();
  ASSERT_TRUE(ops::LoadFromStream(e, cut.data(), cut.size(), 0, false, false));
  EXPECT_NE(e.m_strLastWarning, "");
  ASSERT_TRUE(ops::LoadFromStream(e, whole.data(), whole.size(), 0, false, false));
  EXPECT_EQ(e.m_strLastWarning, "");

  // Every load obeys fail_on: also the whole-file members and second images.
  test::TempDir dir;
  ASSERT_TRUE(test::WriteFileBytes(dir.File("cut.jpg"), cut));
  SetOption("fail_on", "truncated");
  EXPECT_FALSE(LoadBitmapFromMemory(cut.data(), cut.size()));
  const std::u16string file = ToUtf16(dir.File("cut.jpg"));
  FileTarget target;
  target.strFile = file;
  target.strSaveAs = ToUtf16(dir.File("out.jpg"));
  EXPECT_FALSE(ops::FileResize(e, target, 10, 10));
}

TEST_F(DamagedTest, FailOnIsAnOptionAPolicySettingAndStrictSetsTruncated) {
  EXPECT_EQ(CurrentPolicy()->failOn, Policy::FailOn::None);
  EXPECT_FALSE(PolicySettingValid("fail_on", "sometimes"));
  EXPECT_TRUE(PolicySettingValid("fail_on", "truncated"));
  SetOption("policy", "strict");
  EXPECT_EQ(CurrentPolicy()->failOn, Policy::FailOn::Truncated);
  SetOption("fail_on", "none");
  EXPECT_EQ(CurrentPolicy()->failOn, Policy::FailOn::None);
  test::TempDir dir;
  ASSERT_TRUE(test::WriteFileBytes(
      dir.File("p.policy"), Bytes{'f', 'a', 'i', 'l', '_', 'o', 'n', '=', 'w', 'a', 'r', 'n', 'i', 'n', 'g', '\n'}));
  ClearOption("fail_on");
  SetOption("policy", dir.File("p.policy"));
  EXPECT_EQ(CurrentPolicy()->failOn, Policy::FailOn::Warning);
  EXPECT_TRUE(CurrentPolicy()->problems.empty());
}

TEST(DecoderWarningsText, TruncationIsToldApart) {
  EXPECT_TRUE(WarningIsTruncation("Premature end of JPEG file"));
  EXPECT_FALSE(WarningIsTruncation("Corrupt JPEG data: 4 extraneous bytes before marker 0xd9"));
  EXPECT_EQ(WarningRefusal("Corrupt JPEG data", Policy::FailOn::Truncated), "");
  EXPECT_EQ(WarningRefusal("", Policy::FailOn::Warning), "");
}

}  // namespace
}  // namespace pixavon
