// The resource and network policy: presets, files, single settings, the
// address ranges a download may reach, and the per-call deadline.
#include "platform/policy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <tuple>

#include "component/frame.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"
#include "platform/deadline.h"
#include "platform/options.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

bool Allowed(const Policy& p, const char* address) {
  sockaddr_in6 a6{};
  sockaddr_in a4{};
  if (inet_pton(AF_INET, address, &a4.sin_addr) == 1) {
    a4.sin_family = AF_INET;
    return p.AddressAllowed(reinterpret_cast<sockaddr*>(&a4), sizeof a4);
  }
  EXPECT_EQ(inet_pton(AF_INET6, address, &a6.sin6_addr), 1) << address;
  a6.sin6_family = AF_INET6;
  return p.AddressAllowed(reinterpret_cast<sockaddr*>(&a6), sizeof a6);
}

TEST(PolicyTest, DefaultsKeepTodaysBehaviourExceptUnsafeAddresses) {
  Policy p = BuildPolicy("", {});
  EXPECT_EQ(p.maxInputPixels, 268402689u);
  EXPECT_EQ(p.maxOutputPixels, 268402689u);  // plain argument mistakes cannot take gigabytes
  EXPECT_EQ(p.maxPathPoints, 0u);
  EXPECT_TRUE(p.proxy.empty());
  EXPECT_TRUE(p.problems.empty());
  EXPECT_EQ(p.maxCallSeconds, 0);
  EXPECT_TRUE(p.DecoderAllowed("tiff"));
  EXPECT_TRUE(p.SchemeAllowed("https"));
  EXPECT_FALSE(p.SchemeAllowed("ftp"));
  EXPECT_EQ(p.maxDownloadBytes, 256ull << 20);
  EXPECT_EQ(p.downloadTimeoutSeconds, 120);
  for (const char* blocked : {"169.254.169.254", "169.254.0.1", "0.0.0.0", "0.1.2.3", "::", "fe80::1",
                              "::ffff:169.254.169.254", "::ffff:0.0.0.0", "64:ff9b::a9fe:a9fe"})
    EXPECT_FALSE(Allowed(p, blocked)) << blocked;
  for (const char* open : {"127.0.0.1", "::1", "10.0.0.1", "192.168.1.1", "8.8.8.8", "2001:db8::1"})
    EXPECT_TRUE(Allowed(p, open)) << open;
}

TEST(PolicyTest, StrictPresetBlocksInternalAddressesInEverySpelling) {
  Policy p = BuildPolicy("strict", {});
  EXPECT_TRUE(p.strict);
  EXPECT_EQ(p.maxDownloadBytes, 100000000u);
  EXPECT_EQ(p.downloadTimeoutSeconds, 10);
  EXPECT_EQ(p.maxCallSeconds, 30);
  EXPECT_EQ(p.maxInputPixels, 50000000u);
  EXPECT_EQ(p.maxOutputPixels, 50000000u);
  EXPECT_EQ(p.maxPathPoints, 100000u);
  EXPECT_TRUE(p.DecoderAllowed("JPEG"));
  EXPECT_FALSE(p.DecoderAllowed("tiff"));
  for (const char* blocked :
       {"127.0.0.1", "127.255.0.1", "::1", "::ffff:127.0.0.1", "::127.0.0.1", "10.1.2.3", "172.16.0.1",
        "172.31.255.255", "192.168.0.1", "100.64.0.1", "fc00::1", "fd12:3456::1", "fe80::1", "169.254.169.254",
        "::ffff:10.0.0.1", "64:ff9b::a00:1", "224.0.0.1", "ff02::1"})
    EXPECT_FALSE(Allowed(p, blocked)) << blocked;
  for (const char* open : {"8.8.8.8", "172.32.0.1", "100.128.0.1", "2001:4860::8888", "::ffff:8.8.8.8"})
    EXPECT_TRUE(Allowed(p, open)) << open;
}

TEST(PolicyTest, FilesAndSettingsOverThePreset) {
  test::TempDir dir;
  const std::string path = dir.File("policy.conf");
  std::ofstream(path) << "# a host's policy\npolicy = strict\nmax_input_pixels = 1000000  # 1 MP\n"
                      << "blocked_addresses = 203.0.113.0/24, linklocal\nnot a line\nbogus = 1\n";
  Policy p = BuildPolicy(path, {{"decoders", "png"}, {"max_call_seconds", "2.5"}, {"connect_timeout", "x"}});
  EXPECT_EQ(p.source, path);
  EXPECT_EQ(p.maxInputPixels, 1000000u);
  EXPECT_EQ(p.maxCallSeconds, 2.5);
  EXPECT_EQ(p.maxDownloadBytes, 100000000u);  // from the preset
  EXPECT_TRUE(p.DecoderAllowed("png"));
  EXPECT_FALSE(p.DecoderAllowed("jpeg"));
  EXPECT_FALSE(Allowed(p, "203.0.113.9"));
  EXPECT_FALSE(Allowed(p, "169.254.1.1"));
  EXPECT_TRUE(Allowed(p, "127.0.0.1"));  // the file's list replaced the preset's
  ASSERT_EQ(p.problems.size(), 3u);      // "not a line", "bogus = 1", "connect_timeout = x"
  EXPECT_NE(p.problems[0].find("\"not a line\" is not a setting (" + path + " line 5)"), std::string::npos);
  EXPECT_NE(p.problems[1].find("bogus = 1"), std::string::npos);
  EXPECT_NE(p.problems[1].find(path + " line 6"), std::string::npos);
  EXPECT_NE(p.problems[2].find("connect_timeout = x"), std::string::npos);
  EXPECT_EQ(p.connectTimeoutSeconds, 10);
  // Above 65536 x 65536 the pixel limit stops at 65536 x 65536.
  EXPECT_EQ(BuildPolicy("", {{"max_input_pixels", "99999999999"}}).maxInputPixels, 65536ull * 65536);
  std::vector<AddressRange> ranges;
  EXPECT_FALSE(ParseAddressRanges("10.0.0.0/33", ranges));
  EXPECT_FALSE(ParseAddressRanges("nowhere", ranges));
}

TEST(PolicyTest, OptionsChangeThePolicyInForce) {
  EXPECT_EQ(CurrentPolicy()->maxInputPixels, 268402689u);
  ASSERT_TRUE(SetOption("max_input_pixels", "500"));
  EXPECT_EQ(CurrentPolicy()->maxInputPixels, 500u);
  ASSERT_TRUE(SetOption("policy", "strict"));
  EXPECT_TRUE(CurrentPolicy()->strict);
  EXPECT_EQ(CurrentPolicy()->maxInputPixels, 500u);
  ClearOption("policy");
  ClearOption("max_input_pixels");
  EXPECT_FALSE(CurrentPolicy()->strict);
  EXPECT_NE(CurrentPolicy()->Describe().find("blocked_addresses = linklocal,wildcard"), std::string::npos);
}

// Every way a policy can fail to read, and what the problem names.
TEST(PolicyTest, WhatDoesNotReadIsNamed) {
  test::TempDir dir;
  const std::string missing = dir.File("absent.conf");
  const struct {
    std::string preset;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string named;
  } cases[] = {
      {"stirct", {}, "policy = stirct: not a preset"},
      {missing, {}, "policy = " + missing},
      {dir.path().string(), {}, "policy = " + dir.path().string()},  // a folder reads as nothing
      {"", {{"max_input_pixels", "lots"}}, "max_input_pixels = lots"},
      {"", {{"isolate_decoding", "maybe"}}, "isolate_decoding = maybe"},
      {"", {{"proxy", "ftp://x"}}, "proxy = ftp://x"},
      {"", {{"max_path_points", "-1"}}, "max_path_points = -1"},
      {"strict", {{"blocked_addresses", "nowhere"}}, "blocked_addresses = nowhere"},
  };
  for (const auto& c : cases) {
    Policy p = BuildPolicy(c.preset, c.settings, "PIXAVON_ variables");
    ASSERT_FALSE(p.problems.empty()) << c.named;
    EXPECT_NE(p.problems[0].find(c.named), std::string::npos) << p.problems[0];
    EXPECT_NE(p.Describe().find("# error: " + c.named), std::string::npos) << c.named;
  }
  EXPECT_TRUE(BuildPolicy("", {{"proxy", "http://127.0.0.1:3128"}}).problems.empty());
  EXPECT_TRUE(BuildPolicy("DEFAULT", {{"proxy", "none"}}).problems.empty());
}

// A policy that does not read stops every member, getters included, with the
// setting in the reason; set right, the same object works again.
TEST(PolicyTest, EveryCallFailsClosedUntilThePolicyReads) {
  for (const auto& [variable, value, named] :
       {std::tuple<const char*, const char*, const char*>{"PIXAVON_POLICY", "stirct", "policy = stirct"},
        {"PIXAVON_MAX_CALL_SECONDS", "soon", "max_call_seconds = soon"}}) {
    CPixavonImaging o;
    VARIANT_BOOL r = 0;
    Variant miss = Missing();
    ASSERT_EQ(setenv(variable, value, 1), 0);
    ClearOption("policy");  // the environment is read again when the options move
    o.Create(8, 8, miss, miss, miss, miss, &r);
    EXPECT_EQ(r, PX_VARIANT_FALSE);
    EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::Policy);
    EXPECT_NE(o.Engine()->m_lastError.text.find(named), std::string::npos) << o.Engine()->m_lastError.text;
    uint32_t width = 1;
    o.get_Width(&width);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::Policy);
    EXPECT_EQ(pxSetOption(variable + 8 == std::string("POLICY") ? "policy" : "max_call_seconds", value),
              PX_E_INVALIDARG);  // refused as an option too
    unsetenv(variable);
    ClearOption("policy");
    o.Create(8, 8, miss, miss, miss, miss, &r);
    EXPECT_EQ(r, PX_VARIANT_TRUE);
  }
}

// Images members make are judged before they are allocated, and paths before
// they are built: plain argument mistakes answer false "too large" at once.
TEST(PolicyTest, MadeImagesAndPathsAreBoundedBeforeTheWork) {
  auto timed = [](auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  CPixavonImaging o;
  VARIANT_BOOL r = 0;
  Variant miss = Missing();
  o.Create(64, 48, miss, miss, miss, miss, &r);
  ASSERT_EQ(r, PX_VARIANT_TRUE);
  // Resize(-1, -1): the unsigned rule makes it 65536 x 65536.
  EXPECT_LT(timed([&] { o.Resize(uint32_t(-1), uint32_t(-1), miss, miss, &r); }), 0.5);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::TooLarge);
  EXPECT_EQ(o.Engine()->m_lastError.text,
            "Resize: an image of 65536 x 65536 pixels exceeds max_output_pixels (268402689)");

  ASSERT_TRUE(SetOption("policy", "strict"));
  ASSERT_TRUE(SetOption("max_call_seconds", "2"));
  EXPECT_LT(timed([&] { o.Resize(40000, 40000, miss, miss, &r); }), 0.5);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o.Engine()->m_lastError.text,
            "Resize: an image of 40000 x 40000 pixels exceeds max_output_pixels (50000000)");
  o.Expand(8000, 8000, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::TooLarge);
  o.Create(8000, 8000, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::TooLarge);
  o.Create(64, 48, miss, miss, miss, miss, &r);  // (a failed Create leaves no image)
  Variant chart;
  EXPECT_LT(timed([&] {
              o.SaveHistogramToStream(Variant(int32_t(20000)), Variant(int32_t(20000)), miss, miss, miss, miss, miss,
                                      miss, miss, &chart);
            }),
            0.5);
  EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::TooLarge);

  // A million points: refused by max_path_points before any is drawn.
  std::string points;
  points.reserve(12 << 20);
  char piece[32];
  for (int64_t i = 0; i < 1000000; ++i) {
    const int n = std::snprintf(piece, sizeof piece, "%d,%d;", int(i * 7919 % 64), int(i * 104729 % 48));
    points.append(piece, size_t(n));
  }
  const Bstr text(points.c_str());
  EXPECT_LT(timed([&] { o.DrawPolygon(text, Variant(int32_t(0xFF0000)), miss, miss, miss, miss, miss, miss, &r); }),
            2.5);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(o.Engine()->m_lastError.text, "DrawPolygon: a path of 1000000 points exceeds max_path_points (100000)");
  o.Resize(32, 24, miss, miss, &r);  // the object goes on
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  ClearOption("max_call_seconds");
  ClearOption("policy");
}

TEST(DeadlineTest, PassesOnlyWithALimitAndMarksTheCall) {
  {
    CallDeadline none(0);
    EXPECT_FALSE(CurrentDeadline().Passed());
    EXPECT_FALSE(none.Expired());
  }
  CallDeadline call(0.02);
  const Deadline d = CurrentDeadline();
  EXPECT_TRUE(d.Limited());
  {
    CallDeadline inner(100);  // a call inside a call keeps the outer limit
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    std::thread worker([d] { EXPECT_TRUE(d.Passed()); });  // a copy works on another thread
    worker.join();
    EXPECT_TRUE(inner.Expired());
  }
  EXPECT_TRUE(call.Expired());
}

}  // namespace
}  // namespace pixavon
