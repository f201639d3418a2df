// Decoding in the isolated helper process: the bitmap and every fact that
// comes back are the bytes the in-process decode gives (a table of formats
// made here, and the shared corpus when present); a helper that crashes,
// hangs, allocates without end, makes a forbidden system call or answers
// garbage gives a clean failure with its reason and the host goes on; the
// reply is checked before use; the strict preset turns isolation on.
#include "io/decode.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "compose/file_ops.h"
#include "core/fill_blend.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "io/load.h"
#include "io/save.h"
#include "io/second_image.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"
#include "platform/deadline.h"
#include "platform/isolate.h"
#include "platform/options.h"
#include "platform/pixel_memory.h"
#include "platform/policy.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

using test::Bytes;

// --- Comparison: every fact a decoder leaves on a bitmap -----------------------

void ExpectSameTags(FIBITMAP* a, FIBITMAP* b) {
  for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    const auto m = FREE_IMAGE_MDMODEL(model);
    ASSERT_EQ(FreeImage_GetMetadataCount(m, a), FreeImage_GetMetadataCount(m, b));
    FITAG* tag = nullptr;
    FIMETADATA* find = FreeImage_FindFirstMetadata(m, a, &tag);
    if (!find) continue;
    do {
      const char* key = FreeImage_GetTagKey(tag);
      SCOPED_TRACE(key);
      FITAG* other = nullptr;
      ASSERT_TRUE(FreeImage_GetMetadata(m, b, key, &other));
      const char* da = FreeImage_GetTagDescription(tag);
      const char* db = FreeImage_GetTagDescription(other);
      EXPECT_EQ(std::string(da ? da : ""), std::string(db ? db : ""));
      EXPECT_EQ(FreeImage_GetTagID(tag), FreeImage_GetTagID(other));
      EXPECT_EQ(FreeImage_GetTagType(tag), FreeImage_GetTagType(other));
      EXPECT_EQ(FreeImage_GetTagCount(tag), FreeImage_GetTagCount(other));
      ASSERT_EQ(FreeImage_GetTagLength(tag), FreeImage_GetTagLength(other));
      const void* va = FreeImage_GetTagValue(tag);
      const void* vb = FreeImage_GetTagValue(other);
      ASSERT_EQ(va == nullptr, vb == nullptr);
      if (va) {
        EXPECT_EQ(std::memcmp(va, vb, FreeImage_GetTagLength(tag)), 0);
      }
      // The text every EXIF member shows (FreeImage keeps it in one buffer).
      const std::string ta = FreeImage_TagToString(m, tag, nullptr);
      EXPECT_EQ(ta, FreeImage_TagToString(m, other, nullptr));
    } while (FreeImage_FindNextMetadata(find, &tag));
    FreeImage_FindCloseMetadata(find);
  }
}

void ExpectSameBitmap(FIBITMAP* a, FIBITMAP* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  EXPECT_EQ(FreeImage_GetImageType(a), FreeImage_GetImageType(b));
  ASSERT_EQ(std::memcmp(FreeImage_GetInfoHeader(a), FreeImage_GetInfoHeader(b), sizeof(BITMAPINFOHEADER)), 0);
  EXPECT_EQ(FreeImage_GetRedMask(a), FreeImage_GetRedMask(b));
  EXPECT_EQ(FreeImage_GetGreenMask(a), FreeImage_GetGreenMask(b));
  EXPECT_EQ(FreeImage_GetBlueMask(a), FreeImage_GetBlueMask(b));
  EXPECT_EQ(FreeImage_GetColorType(a), FreeImage_GetColorType(b));
  ASSERT_EQ(FreeImage_HasPixels(a), FreeImage_HasPixels(b));
  ASSERT_EQ(FreeImage_GetPitch(a), FreeImage_GetPitch(b));
  if (FreeImage_HasPixels(a)) {
    EXPECT_EQ(
        std::memcmp(FreeImage_GetBits(a), FreeImage_GetBits(b), size_t(FreeImage_GetPitch(a)) * FreeImage_GetHeight(a)),
        0);
  }
  const unsigned colors = FreeImage_GetColorsUsed(a);
  ASSERT_EQ(colors, FreeImage_GetColorsUsed(b));
  if (FreeImage_GetPalette(a)) {
    EXPECT_EQ(std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), colors * sizeof(RGBQUAD)), 0);
  }
  EXPECT_EQ(FreeImage_IsTransparent(a), FreeImage_IsTransparent(b));
  ASSERT_EQ(FreeImage_GetTransparencyCount(a), FreeImage_GetTransparencyCount(b));
  EXPECT_EQ(std::memcmp(FreeImage_GetTransparencyTable(a), FreeImage_GetTransparencyTable(b),
                        FreeImage_GetTransparencyCount(a)),
            0);
  EXPECT_EQ(FreeImage_GetTransparentIndex(a), FreeImage_GetTransparentIndex(b));
  RGBQUAD ka{}, kb{};
  EXPECT_EQ(FreeImage_GetBackgroundColor(a, &ka), FreeImage_GetBackgroundColor(b, &kb));
  EXPECT_EQ(std::memcmp(&ka, &kb, sizeof ka), 0);
  const FIICCPROFILE* ia = FreeImage_GetICCProfile(a);
  const FIICCPROFILE* ib = FreeImage_GetICCProfile(b);
  EXPECT_EQ(ia->flags, ib->flags);
  ASSERT_EQ(ia->size, ib->size);
  if (ia->size) {
    EXPECT_EQ(std::memcmp(ia->data, ib->data, ia->size), 0);
  }
  ExpectSameTags(a, b);
  ExpectSameBitmap(FreeImage_GetThumbnail(a), FreeImage_GetThumbnail(b));
}

void ExpectSameLoad(const LoadResult& a, const LoadResult& b) {
  EXPECT_EQ(a.nFormat, b.nFormat);
  EXPECT_EQ(a.nFormatOriginal, b.nFormatOriginal);
  EXPECT_EQ(a.nBitsPerPixel, b.nBitsPerPixel);
  EXPECT_EQ(a.bIsCMYK, b.bIsCMYK);
  EXPECT_EQ(a.bIsAnimated, b.bIsAnimated);
  EXPECT_EQ(a.bHasMultipleFrames, b.bHasMultipleFrames);
  EXPECT_EQ(a.nFrames, b.nFrames);
  EXPECT_EQ(a.nFrame, b.nFrame);
  EXPECT_EQ(a.bTransparent, b.bTransparent);
  EXPECT_EQ(a.nTransparencyColor, b.nTransparencyColor);
  EXPECT_EQ(a.nFileWidth, b.nFileWidth);
  EXPECT_EQ(a.nFileHeight, b.nFileHeight);
  EXPECT_EQ(a.failure.code, b.failure.code);
  ExpectSameBitmap(a.image.get(), b.image.get());
}

// --- Fixtures ------------------------------------------------------------------

Bytes Encode(FIBITMAP* b, FREE_IMAGE_FORMAT fif, int flags = 0) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  Bytes out;
  if (b && FreeImage_SaveToMemory(fif, b, memory, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  return out;
}

BitmapPtr Pattern(unsigned w, unsigned h, unsigned bpp) {
  BitmapPtr b = test::MakeBitmap(w, h, bpp == 32 ? 32 : 24);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      test::SetPixel(b.get(), x, y,
                     test::Pixel{uint8_t(x * 9), uint8_t(y * 13), uint8_t((x + y) * 5), uint8_t(x * 255 / w)});
  return b;
}

// A JPEG with a camera EXIF block (orientation 6), an ICC profile and a comment.
Bytes JpegWithExifAndIcc() {
  Bytes jpeg = test::InsertSegment(test::MakeJpeg(48, 32, 2), test::CameraExifSegment());
  Bytes profile(200);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 7);
  const uint8_t head[] = {0xFF, 0xE2, 0, 0, 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  Bytes icc(sizeof head + profile.size());
  std::memcpy(icc.data(), head, sizeof head);
  std::memcpy(icc.data() + sizeof head, profile.data(), profile.size());
  const size_t length = icc.size() - 2;
  icc[2] = uint8_t(length >> 8);
  icc[3] = uint8_t(length);
  Bytes comment = {0xFF, 0xFE, 0, 9, 'h', 'e', 'l', 'l', 'o', '!', '!'};
  return test::InsertSegment(test::InsertSegment(jpeg, icc), comment);
}

Bytes PaletteWithTransparency(FREE_IMAGE_FORMAT fif) {
  BitmapPtr rgb = Pattern(30, 20, 24);
  BitmapPtr palette(FreeImage_ColorQuantizeEx(rgb.get(), FIQ_WUQUANT, 64));
  BYTE table[64];
  for (int i = 0; i < 64; ++i) table[i] = i == 3 ? 0 : (i == 5 ? 128 : 255);
  FreeImage_SetTransparencyTable(palette.get(), table, 64);
  RGBQUAD background{10, 20, 30, 0};
  FreeImage_SetBackgroundColor(palette.get(), &background);
  return Encode(palette.get(), fif);
}

Bytes Tiff16() {
  BitmapPtr b(FreeImage_AllocateT(FIT_RGB16, 17, 9));
  for (unsigned y = 0; y < 9; ++y) {
    auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(b.get(), int(y)));
    for (unsigned x = 0; x < 17; ++x) row[x] = FIRGB16{WORD(x * 3001), WORD(y * 7001), WORD(x * y * 113)};
  }
  FreeImage_SetDotsPerMeterX(b.get(), 3780);
  FreeImage_SetDotsPerMeterY(b.get(), 2835);
  return Encode(b.get(), FIF_TIFF, TIFF_NONE);
}

Bytes Bmp1Bit() {
  BitmapPtr rgb = Pattern(37, 11, 24);
  BitmapPtr mono(FreeImage_Threshold(rgb.get(), 100));
  FreeImage_SetDotsPerMeterX(mono.get(), 11811);
  FreeImage_SetDotsPerMeterY(mono.get(), 11811);
  return Encode(mono.get(), FIF_BMP);
}

Bytes Hdr() {
  BitmapPtr rgb = Pattern(12, 8, 24);
  BitmapPtr f(FreeImage_ConvertToRGBF(rgb.get()));
  return Encode(f.get(), FIF_HDR);
}

// A multi-page file written through a temporary file (FreeImage's multi-page
// writer works on paths).
Bytes MultiPage(FREE_IMAGE_FORMAT fif, const std::vector<BitmapPtr>& pages) {
  test::TempDir dir;
  const std::string path = dir.File(fif == FIF_GIF ? "m.gif" : "m.ico");
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(fif, path.c_str(), TRUE, FALSE, FALSE, 0);
  if (!multi) return {};
  for (const BitmapPtr& p : pages) FreeImage_AppendPage(multi, p.get());
  FreeImage_CloseMultiBitmap(multi, 0);
  return test::ReadFileBytes(path);
}

Bytes AnimatedGif() {
  std::vector<BitmapPtr> pages;
  for (unsigned i = 0; i < 3; ++i) {
    BitmapPtr rgb = Pattern(20 + i, 10 + i, 24);
    pages.emplace_back(FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
  }
  return MultiPage(FIF_GIF, pages);
}

Bytes Icons() {
  std::vector<BitmapPtr> pages;
  BitmapPtr small = Pattern(16, 16, 24);
  pages.emplace_back(FreeImage_ColorQuantize(small.get(), FIQ_WUQUANT));
  pages.push_back(Pattern(32, 32, 32));
  pages.push_back(Pattern(24, 24, 24));
  return MultiPage(FIF_ICO, pages);
}

struct Fixture {
  const char* name;
  FREE_IMAGE_FORMAT fif;
  int flags;  // as the load routine decodes it
  Bytes bytes;
};

std::vector<Fixture> Fixtures() {
  BitmapPtr alpha = Pattern(25, 14, 32);
  BitmapPtr photo = Pattern(21, 13, 24);
  return {
      {"jpeg-exif-icc", FIF_JPEG, JPEG_ACCURATE | JPEG_CMYK, JpegWithExifAndIcc()},
      {"jpeg-cmyk", FIF_JPEG, JPEG_ACCURATE | JPEG_CMYK, test::MakeJpeg(24, 16, 2, false, true)},
      {"png-alpha", FIF_PNG, 0, Encode(alpha.get(), FIF_PNG)},
      {"png-trns", FIF_PNG, 0, PaletteWithTransparency(FIF_PNG)},
      {"gif-palette", FIF_GIF, 0, PaletteWithTransparency(FIF_GIF)},
      {"gif-animated", FIF_GIF, 0, AnimatedGif()},
      {"ico-sizes", FIF_ICO, ICO_MAKEALPHA, Icons()},
      {"tiff-16bit", FIF_TIFF, TIFF_CMYK, Tiff16()},
      {"tiff-rgb", FIF_TIFF, TIFF_CMYK, Encode(photo.get(), FIF_TIFF)},
      {"bmp-1bit", FIF_BMP, 0, Bmp1Bit()},
      {"bmp-32bit", FIF_BMP, 0, Encode(alpha.get(), FIF_BMP)},
      {"hdr", FIF_HDR, 0, Hdr()},
      {"targa", FIF_TARGA, 0, Encode(alpha.get(), FIF_TARGA)},
  };
}

// Options the tests change, put back whatever happens.
class IsolatedDecoding : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFreeImage(); }
  void TearDown() override {
    for (const char* name :
         {"isolate_decoding", "decoder_helper", "max_decoder_memory", "policy", "max_call_seconds", "decoder_server"})
      ClearOption(name);
  }
  static void Isolate(bool on) { SetOption("isolate_decoding", on ? "1" : "0"); }
  test::TempDir dir;
};

// --- Byte identity ---------------------------------------------------------------

TEST_F(IsolatedDecoding, EveryJobGivesTheSameBitmapAndFacts) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.bytes.empty());
    std::vector<DecodeJob> jobs;
    DecodeJob image;
    image.fif = f.fif;
    image.flags = f.flags;
    jobs.push_back(image);
    DecodeJob header = image;
    header.flags |= FIF_LOAD_NOPIXELS;
    jobs.push_back(header);
    // The guards' header read and the decode in one job: passed, and stopped
    // by the size of the header.
    DecodeJob first = image;
    first.headerFirst = true;
    first.maxPixels = 65536ull * 65536;
    jobs.push_back(first);
    first.maxPixels = 10;
    jobs.push_back(first);
    if (f.fif == FIF_GIF || f.fif == FIF_ICO) {
      for (uint32_t page : {0u, 1u, 2u, 3u, 9u}) {
        DecodeJob frames;
        frames.kind = DecodeJob::Frames;
        frames.fif = f.fif;
        frames.page = page;
        frames.handWidth = 16;
        frames.handDepth = 8;
        jobs.push_back(frames);
      }
      jobs.back().countOnly = true;
    }
    for (const DecodeJob& job : jobs) {
      SCOPED_TRACE("kind " + std::to_string(job.kind) + " flags " + std::to_string(job.flags) + " page " +
                   std::to_string(job.page));
      DecodeOutcome here, there;
      LastError why;
      Isolate(false);
      ASSERT_TRUE(Decode(job, f.bytes.data(), f.bytes.size(), here, why));
      Isolate(true);
      ASSERT_TRUE(Decode(job, f.bytes.data(), f.bytes.size(), there, why)) << why.text;
      EXPECT_EQ(why.code, ErrorCode::None);
      EXPECT_EQ(here.pages, there.pages);
      EXPECT_EQ(here.action, there.action);
      EXPECT_EQ(here.page, there.page);
      EXPECT_EQ(here.hasHeader, there.hasHeader);
      EXPECT_EQ(here.headerWidth, there.headerWidth);
      EXPECT_EQ(here.headerHeight, there.headerHeight);
      if (job.headerFirst && here.hasHeader) {
        EXPECT_EQ(here.image == nullptr, job.maxPixels == 10);
      }
      ExpectSameBitmap(here.image.get(), there.image.get());
    }
  }
}

// With isolation on, a load or a file examination runs one helper job: the
// guards' header read and the decode together. A header beyond the limits
// stops the job before the decode and is refused with the in-process reason.
TEST_F(IsolatedDecoding, OneHelperJobPerLoadAndTheSameRefusals) {
  for (const Fixture& f : Fixtures()) {
    if (f.fif != FIF_JPEG && f.fif != FIF_TIFF) continue;  // the formats with a header-only read
    for (const char* limit : {"", "100"}) {
      SCOPED_TRACE(std::string(f.name) + " max_input_pixels " + limit);
      if (*limit) SetOption("max_input_pixels", limit);
      const std::string path = dir.File(std::string(f.name) + (f.fif == FIF_JPEG ? ".jpg" : ".tif"));
      ASSERT_TRUE(test::WriteFileBytes(path, f.bytes));
      const std::u16string file = ToUtf16(path);
      CImagingEngine here, there;
      NotedFailure().Clear();
      Isolate(false);
      const bool a = ops::LoadFromFile(here, file, 0, false, false);
      const bool infoA = ops::GetInfoFromFile(here, file, false);
      NotedFailure().Clear();
      Isolate(true);
      const uint64_t before = IsolatedJobsRun();
      const bool b = ops::LoadFromFile(there, file, 0, false, false);
      const uint64_t loadJobs = IsolatedJobsRun() - before;
      EXPECT_EQ(a, b);
      EXPECT_EQ(here.m_lastError.code, there.m_lastError.code);
      EXPECT_EQ(here.m_lastError.text, there.m_lastError.text);
      // The guards read a JPEG's size from its frame header themselves; a
      // CMYK JPEG is decoded a second time as RGB.
      const bool sizeRefused = f.fif == FIF_JPEG && *limit;
      EXPECT_EQ(loadJobs, sizeRefused ? 0u : std::string(f.name) == "jpeg-cmyk" ? 2u : 1u);
      NotedFailure().Clear();
      const uint64_t beforeInfo = IsolatedJobsRun();
      EXPECT_EQ(ops::GetInfoFromFile(there, file, false), infoA);
      EXPECT_EQ(IsolatedJobsRun() - beforeInfo, sizeRefused ? 0u : 1u);
      EXPECT_EQ(here.m_lastError.text, there.m_lastError.text);
      if (*limit) {
        EXPECT_FALSE(a);
        EXPECT_EQ(there.m_lastError.code, ErrorCode::TooLarge) << there.m_lastError.text;
      }
      ClearOption("max_input_pixels");
    }
  }
}

// The whole load routine, in process and isolated: the same working image
// and facts (frames picked, CMYK reload, EXIF orientation applied on load).
TEST_F(IsolatedDecoding, LoadRoutineGivesTheSameImage) {
  SetOption("auto_orient", "1");
  for (const Fixture& f : Fixtures()) {
    for (uint32_t page : {0u, 2u}) {
      SCOPED_TRACE(std::string(f.name) + " page " + std::to_string(page));
      LoadRequest rq;
      rq.source = LoadSource::Memory(f.bytes.data(), f.bytes.size());
      rq.nPage = page;
      if (f.fif == FIF_TARGA) continue;  // known by its extension only
      LoadResult here, there;
      Isolate(false);
      const bool a = RunLoad(rq, here);
      Isolate(true);
      const bool b = RunLoad(rq, there);
      ASSERT_EQ(a, b);
      ExpectSameLoad(here, there);
    }
  }
  ClearOption("auto_orient");
}

// The EXIF members read the same texts from an isolated load.
TEST_F(IsolatedDecoding, ExifTextsReadTheSame) {
  const std::string path = dir.File("camera.jpg");
  ASSERT_TRUE(test::WriteFileBytes(path, JpegWithExifAndIcc()));
  for (const char16_t* key : {u"Make", u"Model", u"Orientation", u"ExposureTime", u"FNumber", u"Copyright"}) {
    CImagingEngine e;
    Isolate(false);
    const char16_t* a = ops::GetExifFromFile(e, ToUtf16(path), key, false);
    const std::u16string here = a ? a : u"(none)";
    Isolate(true);
    const char16_t* b = ops::GetExifFromFile(e, ToUtf16(path), key, false);
    const std::u16string there = b ? b : u"(none)";
    EXPECT_EQ(here, there) << ToUtf8(key);
    EXPECT_NE(here, u"(none)") << ToUtf8(key);
  }
}

// Files nobody on the team wrote, when the machine has them: every load
// gives the same answer, reason code and image in both modes.
TEST_F(IsolatedDecoding, SharedCorpusLoadsTheSame) {
  // The shared real-world corpus beside the repository, as scripts/fuzz finds it.
  const char* named = std::getenv("PIXAVON_FUZZ_CORPUS");
  const std::filesystem::path corpus =
      named ? std::filesystem::path(named)
            : std::filesystem::path(PIXAVON_TEST_SOURCE_DIR) / ".." / ".." / "shared" / "corpus";
  std::error_code ec;
  if (!std::filesystem::is_directory(corpus, ec)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0, loaded = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".md" || ext == ".tsv" || ext == ".txt") continue;
    SCOPED_TRACE(path);
    LoadRequest rq;
    const std::u16string file = ToUtf16(path);
    rq.source = LoadSource::File(file);
    LoadResult here, there;
    Isolate(false);
    const bool a = RunLoad(rq, here);
    NotedFailure().Clear();
    Isolate(true);
    const bool b = RunLoad(rq, there);
    NotedFailure().Clear();
    ASSERT_EQ(a, b);
    ExpectSameLoad(here, there);
    ++files;
    loaded += a ? 1 : 0;
  }
  EXPECT_GT(files, 0);
  RecordProperty("files", files);
  RecordProperty("loaded", loaded);
}

// --- Faults ----------------------------------------------------------------------

// In the sanitizer build the sanitizer catches the helper's crash first and
// its report (reading /proc) meets the system-call filter: still a Decoder
// failure, under the filter's signal.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kCrashed =
    "the decoder made a system call its filter forbids (signal 31) in its isolated process";
#else
constexpr const char* kCrashed = "the decoder crashed (signal 11) in its isolated process";
#endif

// The test build of the helper, started under the name of a fault mode.
std::string FaultyHelper(const test::TempDir& dir, const std::string& mode) {
  const std::string link = dir.File(mode);
  std::error_code ec;
  std::filesystem::create_symlink(PIXAVON_TEST_DECODER, link, ec);
  return link;
}

TEST_F(IsolatedDecoding, AHelperFaultIsAFailureWithItsReason) {
  BitmapPtr picture = Pattern(20, 10, 24);
  const std::string path = dir.File("p.png");
  ASSERT_TRUE(test::WriteFileBytes(path, Encode(picture.get(), FIF_PNG)));
  struct Case {
    const char* mode;
    ErrorCode code;
    const char* text;
  };
  const Case cases[] = {
      {"crash", ErrorCode::Decoder, kCrashed},
      // (The frame names a call stopped by its time limit so, whatever stopped.)
      {"hang", ErrorCode::TimeLimit, "LoadFromFile: time limit"},
      {"allocate", ErrorCode::OutOfMemory,
       "LoadFromFile: the decoder ran out of memory (limit 134217728 bytes) in its isolated process"},
      {"socket", ErrorCode::Decoder,
       "LoadFromFile: the decoder made a system call its filter forbids (signal 31) in its isolated process"},
      {"openat", ErrorCode::Decoder,
       "LoadFromFile: the decoder made a system call its filter forbids (signal 31) in its isolated process"},
      {"garbage", ErrorCode::Decoder, "LoadFromFile: the isolated decoder's reply is malformed (truncated)"},
  };
  CPixavonImaging o;
  const Variant miss = Missing();
  Isolate(true);
  SetOption("max_decoder_memory", "134217728");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build's helper has no address-space limit (its shadow
    // memory is mapped before main).
    if (std::string(c.mode) == "allocate") continue;
#endif
    SetOption("decoder_helper", FaultyHelper(dir, c.mode));
    SetOption("max_call_seconds", std::string(c.mode) == "hang" ? "1" : "0");
    VARIANT_BOOL r = PX_VARIANT_TRUE;
    const auto start = std::chrono::steady_clock::now();
    o.LoadFromFile(Bstr(path.c_str()), miss, miss, miss, &r);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r, PX_VARIANT_FALSE);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(o.Engine()->m_lastError.code, c.code);
    EXPECT_EQ(o.Engine()->m_lastError.text, c.text == kCrashed ? "LoadFromFile: " + std::string(kCrashed) : c.text);
    // The object goes on: the real helper loads the same file.
    ClearOption("decoder_helper");
    ClearOption("max_call_seconds");
    o.LoadFromFile(Bstr(path.c_str()), miss, miss, miss, &r);
    EXPECT_EQ(r, PX_VARIANT_TRUE);
    uint32_t w = 0;
    EXPECT_EQ(o.get_Width(&w), PX_S_OK);
    EXPECT_EQ(w, 20u);
  }
}

// Without a call limit the helper still has a CPU limit (the policy's
// max_decode_seconds), so isolation alone stops a decoder that never returns.
TEST_F(IsolatedDecoding, TheHelperAlwaysHasACpuLimit) {
  BitmapPtr picture = Pattern(20, 10, 24);
  const std::string path = dir.File("p.png");
  ASSERT_TRUE(test::WriteFileBytes(path, Encode(picture.get(), FIF_PNG)));
  Isolate(true);
  ClearOption("max_call_seconds");
  SetOption("max_decode_seconds", "1");
  SetOption("decoder_helper", FaultyHelper(dir, "hang"));
  CPixavonImaging o;
  VARIANT_BOOL r = PX_VARIANT_TRUE;
  const auto start = std::chrono::steady_clock::now();
  o.LoadFromFile(Bstr(path.c_str()), Missing(), Missing(), Missing(), &r);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_LT(seconds, 12.0);  // (the host's own wait would end at 2 x 1 + 10 s)
  EXPECT_EQ(o.Engine()->m_lastError.code, ErrorCode::TimeLimit);
  EXPECT_NE(o.Engine()->m_lastError.text.find("CPU time"), std::string::npos) << o.Engine()->m_lastError.text;
  ClearOption("max_decode_seconds");
  ClearOption("decoder_helper");
}

// Every path that decodes goes through the helper: with a crashing one, each
// fails and none takes the host down.
TEST_F(IsolatedDecoding, EveryPathGoesThroughTheHelper) {
  BitmapPtr picture = Pattern(20, 10, 24);
  const Bytes png = Encode(picture.get(), FIF_PNG);
  const std::string path = dir.File("p.png");
  ASSERT_TRUE(test::WriteFileBytes(path, png));
  const std::u16string file = ToUtf16(path);
  Isolate(true);
  SetOption("decoder_helper", FaultyHelper(dir, "crash"));
  CImagingEngine e;
  EXPECT_FALSE(ops::LoadFromFile(e, file, 0, false, false));
  EXPECT_EQ(e.m_lastError.code, ErrorCode::Decoder);
  EXPECT_EQ(e.m_lastError.text, kCrashed);
  e.m_lastError.Clear();
  EXPECT_FALSE(ops::GetInfoFromFile(e, file, false));
  EXPECT_EQ(e.m_lastError.text, kCrashed);
  EXPECT_EQ(ops::GetWidthFromFile(file, false), 0u);
  EXPECT_EQ(ops::GetExifFromFile(e, file, u"Make", false), nullptr);
  EXPECT_FALSE(LoadSecondImage(SecondImageSource::FromFile(file)));
  EXPECT_FALSE(LoadSecondImage(SecondImageSource::FromStream(png.data(), png.size())));
  FileTarget target;
  target.strFile = file;
  const std::u16string out = file + u".bmp";
  target.strSaveAs = out;
  EXPECT_FALSE(ops::FileConvert(e, target));
  // The guards' header-only read of a JPEG goes there too.
  const Bytes jpeg = test::MakeJpeg(16, 16, 2);
  BitmapPtr header;
  LastError why;
  EXPECT_FALSE(DecodeHeaderOnly(FIF_JPEG, JPEG_ACCURATE, jpeg.data(), jpeg.size(), header, why));
  EXPECT_EQ(why.code, ErrorCode::Decoder);
  NotedFailure().Clear();

  // The real helper: every path works again.
  ClearOption("decoder_helper");
  EXPECT_TRUE(ops::LoadFromFile(e, file, 0, false, false));
  EXPECT_EQ(ops::GetWidthFromFile(file, false), 20u);
  EXPECT_TRUE(LoadSecondImage(SecondImageSource::FromFile(file)));
  EXPECT_TRUE(ops::FileConvert(e, target));
}

// Jobs run in children of one server started ahead of need: a crashing child
// leaves it running, a killed server is replaced by the next job, a child
// process of the host starts its own, and without a server (the option
// decoder_server = 0) each job starts the helper.
TEST_F(IsolatedDecoding, TheServerOutlivesItsChildrenAndIsReplaced) {
  const Bytes jpeg = test::MakeJpeg(16, 16, 2);
  DecodeJob job;
  job.fif = FIF_JPEG;
  auto decode = [&](std::string* text = nullptr) {
    DecodeOutcome out;
    LastError why;
    const bool ok = Decode(job, jpeg.data(), jpeg.size(), out, why);
    if (text) *text = why.text;
    return ok && out.image && FreeImage_GetWidth(out.image.get()) == 16;
  };
  Isolate(true);
  SetOption("decoder_helper", FaultyHelper(dir, "crash"));
  std::string text;
  EXPECT_FALSE(decode(&text));
  EXPECT_EQ(text, kCrashed);
  const int crashing = DecoderServerPid();
  ASSERT_GT(crashing, 0);
  EXPECT_FALSE(decode(&text));
  EXPECT_EQ(text, kCrashed);
  EXPECT_EQ(DecoderServerPid(), crashing);

  ClearOption("decoder_helper");
  ASSERT_TRUE(decode());
  const int server = DecoderServerPid();
  ASSERT_GT(server, 0);
  EXPECT_NE(server, crashing);
  ASSERT_TRUE(decode());
  EXPECT_EQ(DecoderServerPid(), server);
  // Killed, before it is reaped or while it is dying: the next job still works.
  ASSERT_EQ(kill(server, SIGKILL), 0);
  ASSERT_TRUE(decode());
  ASSERT_TRUE(decode());
  const int replaced = DecoderServerPid();
  EXPECT_GT(replaced, 0);
  EXPECT_NE(replaced, server);

  const pid_t child = fork();
  if (child == 0) {
    const bool fresh = DecoderServerPid() == 0;
    const bool ok = decode();
    const int own = DecoderServerPid();
    _exit(fresh && ok && own > 0 && own != replaced ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(DecoderServerPid(), replaced);
  ASSERT_TRUE(decode());

  SetOption("decoder_server", "0");
  SetOption("decoder_helper", FaultyHelper(dir, "crash"));
  EXPECT_FALSE(decode(&text));
  EXPECT_EQ(text, kCrashed);
  ClearOption("decoder_server");
}

// On a kernel without pidfd the server waits for its children with SIGCHLD:
// the same image, a crash and the time limit reported as with a pidfd, and
// the same server for every job.
TEST_F(IsolatedDecoding, AServerWithoutPidfdWaitsForItsChildrenAnotherWay) {
  const Bytes jpeg = test::MakeJpeg(16, 16, 2);
  DecodeJob job;
  job.fif = FIF_JPEG;
  Isolate(true);
  struct Case {
    const char* mode;
    bool decoded;
    const char* text;
  };
  const Case cases[] = {
      {"no-pidfd", true, ""},
      {"no-pidfd-crash", false, kCrashed},
      {"no-pidfd-hang", false, "the decoder ran past the call's time limit in its isolated process"},
      {"no-pidfd", true, ""},
  };
  int server = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetOption("decoder_helper", FaultyHelper(dir, c.mode));
    for (int i = 0; i < 2; ++i) {
      // (A limit on every job: a child whose end is missed fails the test.)
      CallDeadline limit(std::string(c.mode) == "no-pidfd-hang" ? 1.0 : 60.0);
      DecodeOutcome out;
      LastError why;
      const bool ok = Decode(job, jpeg.data(), jpeg.size(), out, why);
      EXPECT_EQ(ok && out.image && FreeImage_GetWidth(out.image.get()) == 16, c.decoded);
      EXPECT_EQ(why.text, c.text);
      // One server per helper program: started by the first job of each.
      if (i == 0) server = DecoderServerPid();
      EXPECT_GT(server, 0);
      EXPECT_EQ(DecoderServerPid(), server);
    }
  }
}

// Host threads submit jobs to the one server at once; each gets its own image.
TEST_F(IsolatedDecoding, ThreadsShareTheServer) {
  Isolate(true);
  std::vector<Bytes> inputs;
  for (int t = 0; t < 4; ++t) inputs.push_back(test::MakeJpeg(8 + 4 * t, 8, 2));
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        DecodeJob job;
        job.fif = FIF_JPEG;
        DecodeOutcome out;
        LastError why;
        if (Decode(job, inputs[t].data(), inputs[t].size(), out, why) && out.image &&
            FreeImage_GetWidth(out.image.get()) == unsigned(8 + 4 * t))
          ++good;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(good.load(), 20);
}

// A fork of the host while another thread is inside a submission (holding
// the server's lock): the child's first job still runs, in a server of its
// own. The other thread is held inside by the test hook until the fork has
// begun, so the fork always meets the lock taken.
std::atomic<bool> g_forkArmed{false}, g_forkBegun{false}, g_submitting{false};

TEST_F(IsolatedDecoding, AHostForkDuringASubmissionStartsItsOwnServer) {
  const Bytes jpeg = test::MakeJpeg(16, 16, 2);
  DecodeJob job;
  job.fif = FIF_JPEG;
  auto decode = [&] {
    DecodeOutcome out;
    LastError why;
    return Decode(job, jpeg.data(), jpeg.size(), out, why) && out.image && FreeImage_GetWidth(out.image.get()) == 16;
  };
  Isolate(true);
  ASSERT_TRUE(decode());
  const int server = DecoderServerPid();
  ASSERT_GT(server, 0);
  // Registered after the library's handlers, so it runs before them.
  static const int registered = pthread_atfork([] { g_forkBegun = g_forkArmed.load(); }, nullptr, nullptr);
  ASSERT_EQ(registered, 0);
  g_forkBegun = false;
  g_submitting = false;
  SetSubmissionHookForTests([] {
    g_submitting = true;
    while (!g_forkBegun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  g_forkArmed = true;
  bool otherOk = false;
  std::thread other([&] { otherOk = decode(); });
  while (!g_submitting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t child = fork();
  if (child == 0) {
    SetSubmissionHookForTests(nullptr);
    const bool ok = decode();
    const int own = DecoderServerPid();
    _exit(ok && own > 0 && own != server ? 0 : 1);
  }
  g_forkArmed = false;
  SetSubmissionHookForTests(nullptr);
  ASSERT_GT(child, 0);
  other.join();
  EXPECT_TRUE(otherOk);
  // A child stuck on the lock is killed after a minute: a failure, not a hang.
  int st = 0;
  pid_t ended = 0;
  for (int i = 0; i < 6000 && ended == 0; ++i) {
    ended = waitpid(child, &st, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &st, 0);
    FAIL() << "the forked host's first isolated decode did not end";
  }
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(DecoderServerPid(), server);
  EXPECT_TRUE(decode());
}

// Large pixel rows come back in memory of our own under a FreeImage bitmap:
// the same bitmap and facts as in process, held while the bitmap lives and
// given back when it goes (a depth change, a replaced image, the engine's end);
// a clone, a save and an edit see the same pixels.
TEST_F(IsolatedDecoding, LargeImagesHoldTheirOwnPixelsWhileTheBitmapLives) {
  BitmapPtr rgb16(FreeImage_AllocateT(FIT_RGB16, 420, 420));
  for (unsigned y = 0; y < 420; ++y) {
    auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(rgb16.get(), int(y)));
    for (unsigned x = 0; x < 420; ++x) row[x] = FIRGB16{WORD(x * 151), WORD(y * 157), WORD(x * y * 3)};
  }
  BitmapPtr photo = Pattern(1100, 1000, 24);
  BitmapPtr palette(FreeImage_ColorQuantize(photo.get(), FIQ_WUQUANT));
  BitmapPtr rgbf(FreeImage_ConvertToRGBF(Pattern(300, 300, 24).get()));
  struct Large {
    const char* name;
    FREE_IMAGE_FORMAT fif;
    int flags;
    Bytes bytes;
    uint64_t rowBytes;  // pitch x height
  };
  const Large table[] = {
      {"jpeg 24-bit, padded rows", FIF_JPEG, JPEG_ACCURATE | JPEG_CMYK, test::MakeJpeg(1021, 512, 2), 3064ull * 512},
      {"png 32-bit", FIF_PNG, 0, Encode(Pattern(600, 480, 32).get(), FIF_PNG), 2400ull * 480},
      {"tiff 48-bit", FIF_TIFF, TIFF_CMYK, Encode(rgb16.get(), FIF_TIFF, TIFF_NONE), 2520ull * 420},
      {"bmp palette", FIF_BMP, 0, Encode(palette.get(), FIF_BMP), 1100ull * 1000},
      {"hdr float", FIF_HDR, 0, Encode(rgbf.get(), FIF_HDR), 3600ull * 300},
  };
  const uint64_t buffers = PixelMemoryBuffers(), bytes = PixelMemoryBytes();
  for (const Large& l : table) {
    SCOPED_TRACE(l.name);
    ASSERT_FALSE(l.bytes.empty());
    DecodeJob job;
    job.fif = l.fif;
    job.flags = l.flags;
    DecodeOutcome here, there;
    LastError why;
    Isolate(false);
    ASSERT_TRUE(Decode(job, l.bytes.data(), l.bytes.size(), here, why));
    EXPECT_EQ(PixelMemoryBuffers(), buffers);
    Isolate(true);
    ASSERT_TRUE(Decode(job, l.bytes.data(), l.bytes.size(), there, why)) << why.text;
    ASSERT_TRUE(here.image && there.image);
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
    EXPECT_EQ(PixelMemoryBytes(), bytes + l.rowBytes);
    ExpectSameBitmap(here.image.get(), there.image.get());
    BitmapPtr clone(FreeImage_Clone(there.image.get()));
    ExpectSameBitmap(here.image.get(), clone.get());
    EXPECT_NE(FreeImage_GetBits(clone.get()), FreeImage_GetBits(there.image.get()));
    there.image.reset();
    EXPECT_EQ(PixelMemoryBuffers(), buffers);
    EXPECT_EQ(PixelMemoryBytes(), bytes);
    ExpectSameBitmap(here.image.get(), clone.get());
  }

  // Through the load routine and the members that replace the image.
  const std::string path = dir.File("large.jpg");
  ASSERT_TRUE(test::WriteFileBytes(path, test::MakeJpeg(1024, 512, 2)));
  {
    CImagingEngine here, there;
    Isolate(false);
    ASSERT_TRUE(ops::LoadFromFile(here, ToUtf16(path), 0, false, false));
    Isolate(true);
    ASSERT_TRUE(ops::LoadFromFile(there, ToUtf16(path), 0, false, false)) << there.m_lastError.text;
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
    ExpectSameBitmap(here.m_pImage.get(), there.m_pImage.get());
    std::vector<uint8_t> saved, savedHere;
    ASSERT_TRUE(ops::SaveToStream(here, 3, 24, Region{}, savedHere));
    ASSERT_TRUE(ops::SaveToStream(there, 3, 24, Region{}, saved));
    EXPECT_EQ(saved, savedHere);
    // Written in place, as the members that change pixels do.
    for (CImagingEngine* e : {&here, &there}) std::memset(FreeImage_GetScanLine(e->m_pImage.get(), 7), 0x5A, 3072);
    ExpectSameBitmap(here.m_pImage.get(), there.m_pImage.get());
    // A new depth replaces the bitmap (the old one freed with its pixels).
    for (CImagingEngine* e : {&here, &there})
      ASSERT_TRUE(e->EditImage([](BitmapPtr& b) { return ConvertBitmapDepth(b, true, 0); }));
    EXPECT_EQ(PixelMemoryBuffers(), buffers);
    ExpectSameBitmap(here.m_pImage.get(), there.m_pImage.get());
    ASSERT_TRUE(ops::LoadFromFile(there, ToUtf16(path), 0, false, false));
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
    there.ReplaceImage(BitmapPtr(FreeImage_Clone(there.m_pImage.get())));
    EXPECT_EQ(PixelMemoryBuffers(), buffers);
    ASSERT_TRUE(ops::LoadFromFile(there, ToUtf16(path), 0, false, false));
    EXPECT_EQ(PixelMemoryBuffers(), buffers + 1);
  }
  EXPECT_EQ(PixelMemoryBuffers(), buffers);
  EXPECT_EQ(PixelMemoryBytes(), bytes);
}

TEST_F(IsolatedDecoding, AMissingHelperIsAFailure) {
  Isolate(true);
  SetOption("decoder_helper", dir.File("no-such-helper"));
  const Bytes jpeg = test::MakeJpeg(16, 16, 2);
  DecodeJob job;
  job.fif = FIF_JPEG;
  DecodeOutcome out;
  LastError why;
  EXPECT_FALSE(Decode(job, jpeg.data(), jpeg.size(), out, why));
  EXPECT_EQ(why.code, ErrorCode::Internal);
  EXPECT_NE(why.text.find("no-such-helper"), std::string::npos) << why.text;
}

// --- The reply is checked ------------------------------------------------------

Bytes ReplyOf(const DecodeOutcome& out) {
  const int fd = int(memfd_create("reply", MFD_CLOEXEC));
  std::string why;
  Bytes bytes;
  if (fd >= 0 && WriteDecodeReply(out, fd, why)) {
    bytes.resize(size_t(lseek(fd, 0, SEEK_END)));
    if (pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) bytes.clear();
  }
  if (fd >= 0) close(fd);
  return bytes;
}

TEST_F(IsolatedDecoding, AMalformedReplyIsRefused) {
  const Bytes jpeg = JpegWithExifAndIcc();
  DecodeJob job;
  job.fif = FIF_JPEG;
  job.flags = JPEG_ACCURATE;
  DecodeOutcome decoded;
  DecodeHere(job, jpeg.data(), jpeg.size(), decoded);
  ASSERT_TRUE(decoded.image);
  const Bytes reply = ReplyOf(decoded);
  ASSERT_GT(reply.size(), 48u * 32 * 3);
  DecodeOutcome back;
  std::string why;
  ASSERT_TRUE(ReadDecodeReply(reply.data(), reply.size(), back, why)) << why;
  ExpectSameBitmap(decoded.image.get(), back.image.get());

  // Every truncation, one byte too many.
  for (size_t n = 0; n < reply.size(); n += (n < 4096 ? 1 : 997))
    EXPECT_FALSE(ReadDecodeReply(reply.data(), n, back, why)) << n;
  Bytes longer = reply;
  longer.push_back(0);
  EXPECT_FALSE(ReadDecodeReply(longer.data(), longer.size(), back, why));
  EXPECT_EQ(why, "bytes after the end");

  // Numbers a hostile helper could send: offsets of the header fields.
  struct Poke {
    size_t at;
    uint32_t value;
    const char* why;
  };
  // After magic, version, has header, header width and height, pages,
  // action, page, has image.
  const size_t bitmap = 36;
  const Poke pokes[] = {
      {0, 0x12345678, "not a reply"},
      {8, 2, "bad header fields"},
      {12, 5, "bad header fields"},
      {24, 7, "bad frame fields"},
      {24, 2, "page out of range"},
      {bitmap + 0, 99, "unknown image type"},
      {bitmap + 4, 70000, "size out of range"},
      {bitmap + 8, 0, "size out of range"},
      {bitmap + 12, 12, "depth out of range"},
      {bitmap + 32, 4, "depth or pitch inconsistent"},
      {bitmap + 4, 65536, "depth or pitch inconsistent"},
      {bitmap + 8, 65536, "pixel rows missing"},
      {bitmap + 44, 1000, "palette size inconsistent"},
      {bitmap + 52, 1000, "bad transparency"},
  };
  for (const Poke& p : pokes) {
    SCOPED_TRACE(p.why);
    Bytes bad = reply;
    std::memcpy(bad.data() + p.at, &p.value, 4);
    EXPECT_FALSE(ReadDecodeReply(bad.data(), bad.size(), back, why));
    EXPECT_EQ(why, p.why);
    EXPECT_FALSE(back.image);
  }
}

// --- Where it applies ------------------------------------------------------------

TEST_F(IsolatedDecoding, StrictPresetAndOptionTurnItOn) {
  char text[4096];
  EXPECT_FALSE(DecodingIsolated());
  ASSERT_GT(pxGetOption("policy_in_force", text, sizeof text), 0);
  EXPECT_NE(std::string(text).find("isolate_decoding = 0\n"), std::string::npos);
  ASSERT_EQ(pxSetOption("policy", "strict"), PX_S_OK);
  ASSERT_GT(pxGetOption("policy_in_force", text, sizeof text), 0);
  EXPECT_NE(std::string(text).find("isolate_decoding = 1\n"), std::string::npos);
  EXPECT_TRUE(DecodingIsolated());
  // A setting over the preset wins.
  ASSERT_EQ(pxSetOption("isolate_decoding", "0"), PX_S_OK);
  EXPECT_FALSE(DecodingIsolated());
  ClearOption("policy");
  ASSERT_EQ(pxSetOption("isolate_decoding", "on"), PX_S_OK);
  EXPECT_TRUE(DecodingIsolated());
  EXPECT_EQ(pxSetOption("isolate_decoding", "maybe"), PX_E_INVALIDARG);
  EXPECT_EQ(pxSetOption("max_decoder_memory", "1000"), PX_E_INVALIDARG);  // below what the helper needs to start
}

TEST_F(IsolatedDecoding, TheHelperIsFoundBesideTheCodeOrThroughTheOption) {
  const std::string found = FindHelperProgram("pixavon-decode");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(std::filesystem::path(found).filename(), "pixavon-decode");
  EXPECT_TRUE(std::filesystem::exists(found));
  SetOption("decoder_helper", "/elsewhere/decoder");
  EXPECT_EQ(FindHelperProgram("pixavon-decode"), "/elsewhere/decoder");
  EXPECT_EQ(FindHelperProgram("no-such-program-here"), "/elsewhere/decoder");
  ClearOption("decoder_helper");
  EXPECT_EQ(FindHelperProgram("no-such-program-here"), "");
}

}  // namespace
}  // namespace pixavon
