// The per-call time limit through the call frame: a long loop stops between
// rows and the member answers false with the reason "time limit".
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "pixavon/imaging.hpp"
#include "platform/options.h"

namespace pixavon {
namespace {

TEST(CallTimeLimit, LongLoopsStopAndRecordTheReason) {
  CPixavonImaging* o = nullptr;
  ASSERT_EQ(CreateInstance("Pixavon.Imaging", nullptr, &o), PX_S_OK);
  VARIANT_BOOL r = 0;
  const Variant m = Missing();
  o->Create(1600, 1200, m, m, m, m, &r);
  ASSERT_EQ(r, PX_VARIANT_TRUE);
  ASSERT_TRUE(SetOption("max_call_seconds", "0.001"));
  // Radius 15 over 2 MP takes seconds; the limit stops it after a row or two.
  o->FilterOilPaint(Variant(int32_t(15)), m, m, m, m, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o->Engine()->m_lastError.code, ErrorCode::TimeLimit);
  EXPECT_NE(o->Engine()->m_lastError.text.find("time limit"), std::string::npos);
  ClearOption("max_call_seconds");
  o->Engine()->m_lastError.Clear();
  o->FilterOilPaint(Variant(int32_t(1)), m, m, m, m, &r);  // without a limit it runs to the end
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  o->Release();
}

}  // namespace
}  // namespace pixavon
