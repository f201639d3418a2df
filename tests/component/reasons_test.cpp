// Failure reasons: what the frame records, how it names the member, and the
// C interface's pxLastError; the working image replaced through every family
// with drawing afterwards; one object called from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "component/frame.h"
#include "core/surface.h"
#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"
#include "platform/options.h"
#include "platform/raster.h"
#include "support/test_support.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

// Holds a copy of the engine's last error, so later calls on the object cannot change a reason
// already read.
struct Reason {
  ErrorCode code;
  std::string text;
};

// Reads the reason at the moment of the call; tests call it straight after the member whose reason
// they check.
Reason Last(CPixavonImaging& o) { return {o.Engine()->m_lastError.code, o.Engine()->m_lastError.text}; }

// A small JPEG file of w x h made through the object itself.
std::string MakeJpeg(const TempDir& dir, const std::string& name, unsigned w, unsigned h) {
  // A separate object writes the file, so the object under test starts with no image and no
  // recorded reason.
  CPixavonImaging o;
  VARIANT_BOOL r = 0;
  Variant miss = Missing();
  o.Create(w, h, miss, Variant(int32_t(0x336699)), miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  std::string path = dir.File(name);
  // SaveToFile picks the format from the file name, as the unknown-extension case below shows, so
  // the .jpg name yields a JPEG.
  o.SaveToFile(Variant(path.c_str()), miss, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  return path;
}

}  // namespace

TEST(MemberName, FromTheCallingMethod) {
  struct Case {
    const char* function;
    const char* name;
  } cases[] = {
      {"HRESULT pixavon::CPixavonImaging::Resize(unsigned int, unsigned int, const VARIANT&, const VARIANT&, "
       "VARIANT_BOOL*)",
       "Resize"},
      {"HRESULT pixavon::CPixavonImaging::get_Width(unsigned int*)", "Width"},
      {"HRESULT pixavon::CPixavonImaging::put_JPEGQuality(unsigned int)", "JPEGQuality"},
      {"pixavon::CPixavonImaging::Serialize(const VARIANT&, const VARIANT&, const VARIANT&, const VARIANT&, "
       "VARIANT*)::<lambda(pixavon::CImagingEngine&, std::vector<unsigned char>&)>",
       "Serialize"},
      {"HRESULT pixavon::{anonymous}::Lossless(pixavon::CPixavonImaging&, BSTR)", "Lossless"},
      {"", "member"},
  };
  // The name is the word before the parameter list of the text it is given. get_ and put_ are
  // stripped, a lambda is named by its enclosing method, and empty text gives "member".
  for (const Case& c : cases) EXPECT_EQ(MemberNameOf(c.function), c.name) << c.function;
  // Through Invoke a shared helper is named by the member dispatched.
  InvokedMember invoked("LosslessRotate");
  EXPECT_EQ(MemberNameOf("HRESULT pixavon::{anonymous}::Lossless(pixavon::CPixavonImaging&, BSTR)"), "LosslessRotate");
  EXPECT_EQ(MemberNameOf("HRESULT pixavon::CPixavonImaging::get_Width(unsigned int*)"), "Width");
}

TEST(FailureReasons, EachKindNamesTheMemberAndTheCause) {
  TempDir dir;
  const std::string jpeg = MakeJpeg(dir, "in.jpg", 40, 30);
  const std::string text = dir.File("notes.txt");
  {
    FILE* f = std::fopen(text.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("not an image at all", f);
    std::fclose(f);
  }
  const std::string missing = dir.File("none.jpg");
  Variant miss = Missing();
  VARIANT_BOOL r = 0;

  // Each case pairs a call with the code and exact text it must leave. The text is the member
  // name, a colon and the cause, with paths shown as passed.
  struct Case {
    const char* what;
    std::function<void(CPixavonImaging&)> call;
    ErrorCode code;
    std::string text;
  } cases[] = {
      {"missing file", [&](CPixavonImaging& o) { o.LoadFromFile(Bstr(missing.c_str()), miss, miss, miss, &r); },
       ErrorCode::Io, "LoadFromFile: no such file: " + missing},
      {"folder", [&](CPixavonImaging& o) { o.LoadFromFile(Bstr(dir.path().string().c_str()), miss, miss, miss, &r); },
       ErrorCode::Io, "LoadFromFile: not a regular file: " + dir.path().string()},
      {"empty name", [&](CPixavonImaging& o) { o.LoadFromFile(Bstr(""), miss, miss, miss, &r); },
       ErrorCode::BadArgument, "LoadFromFile: strFile is empty"},
      {"unknown format", [&](CPixavonImaging& o) { o.LoadFromFile(Bstr(text.c_str()), miss, miss, miss, &r); },
       ErrorCode::UnsupportedFormat, "LoadFromFile: unknown image format"},
      {"empty Base64", [&](CPixavonImaging& o) { o.LoadFromBase64(Bstr(""), miss, miss, miss, &r); },
       ErrorCode::BadArgument, "LoadFromBase64: the Base64 text is empty"},
      {"Base64 of no image",
       [&](CPixavonImaging& o) { o.LoadFromBase64(Bstr("aGVsbG8gd29ybGQ="), miss, miss, miss, &r); },
       ErrorCode::UnsupportedFormat, "LoadFromBase64: unknown image format"},
      {"web filter",
       [&](CPixavonImaging& o) {
         // A BMP file refused by the web filter.
         CPixavonImaging maker;
         // The .bmp name makes maker write a BMP file, and true in LoadFromFile's third place
         // switches on the filter that refuses it.
         maker.Create(4, 4, miss, miss, miss, miss, &r);
         std::string bmp = dir.File("web.bmp");
         maker.SaveToFile(Variant(bmp.c_str()), miss, miss, miss, miss, miss, miss, &r);
         o.LoadFromFile(Bstr(bmp.c_str()), miss, Variant(true), miss, &r);
       },
       ErrorCode::UnsupportedFormat, "LoadFromFile: BITMAP is refused by the web filter (JPEG, PNG and GIF only)"},
      {"no image", [&](CPixavonImaging& o) { o.Resize(10, 10, miss, miss, &r); }, ErrorCode::NoImage,
       "Resize: no image"},
      {"no image (draw)", [&](CPixavonImaging& o) { o.DrawLine(0, 0, 5, 5, miss, miss, miss, miss, miss, &r); },
       ErrorCode::NoImage, "DrawLine: no image"},
      {"create too large", [&](CPixavonImaging& o) { o.Create(70000, 10, miss, miss, miss, miss, &r); },
       ErrorCode::TooLarge, "Create: 70000 x 10 exceeds 65536 pixels a side"},
      {"create empty", [&](CPixavonImaging& o) { o.Create(0, 10, miss, miss, miss, miss, &r); }, ErrorCode::BadArgument,
       "Create: nWidth and nHeight must be 1 or more (0 x 10)"},
      {"resize both zero",
       [&](CPixavonImaging& o) {
         // Each resize, expand and save case loads an image first, so the failure comes from the
         // arguments and not from "no image".
         o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
         o.Resize(0, 0, miss, miss, &r);
       },
       ErrorCode::BadArgument, "Resize: nWidth and nHeight are both 0"},
      {"resize to the same size",
       [&](CPixavonImaging& o) {
         o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
         // The loaded file is 40 x 30, so resizing to 40 x 30 is refused as no change.
         o.Resize(40, 30, Variant(int32_t(0)), miss, &r);
       },
       ErrorCode::BadArgument, "Resize: the image is already 40 x 30"},
      {"expand too large",
       [&](CPixavonImaging& o) {
         o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
         // Expand checks the 65536-per-side limit just as Create does.
         o.Expand(70000, 10, miss, miss, miss, &r);
       },
       ErrorCode::TooLarge, "Expand: 70000 x 10 exceeds 65536 pixels a side"},
      {"save unknown extension",
       [&](CPixavonImaging& o) {
         o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
         o.SaveToFile(Variant(dir.File("out.unknownext").c_str()), miss, miss, miss, miss, miss, miss, &r);
       },
       ErrorCode::UnsupportedFormat, "SaveToFile: no writable format for the file name " + dir.File("out.unknownext")},
      {"save into a missing folder",
       [&](CPixavonImaging& o) {
         o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
         o.SaveToFile(Variant(dir.File("no/such/out.png").c_str()), miss, miss, miss, miss, miss, miss, &r);
       },
       ErrorCode::Io, "SaveToFile: cannot write " + dir.File("no/such/out.png") + ": No such file or directory"},
      {"examine a missing file", [&](CPixavonImaging& o) { o.GetInfoFromFile(Bstr(missing.c_str()), miss, &r); },
       ErrorCode::Io, "GetInfoFromFile: no such file: " + missing},
      {"stream argument", [&](CPixavonImaging& o) { o.LoadFromStream(Variant(int32_t(5)), miss, miss, miss, &r); },
       ErrorCode::BadArgument,
       "LoadFromStream: the stream must be a one-dimensional byte array (VT_ARRAY | VT_UI1) from index 0 with at "
       "least two bytes"},
  };
  // Each case gets a fresh object so no image or reason carries over. r is set to true first, so a
  // call that never writes r fails the false check.
  for (const Case& c : cases) {
    CPixavonImaging o;
    r = PX_VARIANT_TRUE;
    c.call(o);
    EXPECT_EQ(r, PX_VARIANT_FALSE) << c.what;
    Reason last = Last(o);
    // On a mismatch the recorded text is printed to show what was actually recorded.
    EXPECT_EQ(last.code, c.code) << c.what << ": " << last.text;
    EXPECT_EQ(last.text, c.text) << c.what;
  }
}

TEST(FailureReasons, ThePolicyLimitsTheImagesMembersMake) {
  // With a limit of 1000 pixels, 40 x 30 = 1200 is refused and 30 x 30 = 900 passes.
  ASSERT_TRUE(SetOption("max_output_pixels", "1000"));
  Variant miss = Missing();
  VARIANT_BOOL r = 0;
  CPixavonImaging o;
  o.Create(40, 30, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(Last(o).code, ErrorCode::TooLarge);
  EXPECT_EQ(Last(o).text, "Create: an image of 40 x 30 pixels exceeds max_output_pixels (1000)");
  o.Create(30, 30, miss, miss, miss, miss, &r);
  ASSERT_EQ(r, PX_VARIANT_TRUE);
  // Resize asks before FreeImage allocates; the image stays as it was.
  o.Resize(40, 30, Variant(int32_t(0)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(Last(o).code, ErrorCode::TooLarge);
  EXPECT_EQ(Last(o).text, "Resize: an image of 40 x 30 pixels exceeds max_output_pixels (1000)");
  // 60000 x 2 = 120000 pixels is refused even though each side is within 65536.
  o.Resize(60000, 2, Variant(int32_t(0)), miss, &r);
  EXPECT_EQ(Last(o).text, "Resize: an image of 60000 x 2 pixels exceeds max_output_pixels (1000)");
  // The width is still 30, so the refused resizes left the image as it was.
  EXPECT_EQ(FreeImage_GetWidth(o.Engine()->m_pImage.get()), 30u);
  // 20 x 20 = 400 is within the limit.
  o.Resize(20, 20, Variant(int32_t(0)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  // Clears the limit so later tests run without it.
  ClearOption("max_output_pixels");
}

TEST(FailureReasons, UnexplainedFailureAndSuccessClear) {
  CPixavonImaging o;
  Variant miss = Missing();
  VARIANT_BOOL r = 0;
  ASSERT_EQ(o.Create(20, 10, miss, miss, miss, miss, &r), PX_S_OK);
  // A successful call leaves the code at None.
  EXPECT_EQ(Last(o).code, ErrorCode::None);
  // A success after a failure clears the reason.
  o.Resize(0, 0, miss, miss, &r);
  EXPECT_EQ(Last(o).code, ErrorCode::BadArgument);
  o.Resize(10, 5, Variant(int32_t(0)), miss, &r);
  EXPECT_EQ(r, PX_VARIANT_TRUE);
  EXPECT_EQ(Last(o).code, ErrorCode::None);
  EXPECT_EQ(Last(o).text, "");
  // A getter's 0 is an answer, not a failure.
  o.Reset();
  // width starts at 7, so the 0 read afterwards is the getter's answer for an object with no
  // image.
  unsigned width = 7;
  EXPECT_EQ(o.get_Width(&width), PX_S_OK);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(Last(o).code, ErrorCode::None);
  VARIANT_BOOL loaded = PX_VARIANT_TRUE;
  EXPECT_EQ(o.get_IsLoaded(&loaded), PX_S_OK);
  EXPECT_EQ(loaded, PX_VARIANT_FALSE);
  EXPECT_EQ(Last(o).code, ErrorCode::None);
  // A drawing without a working renderer says so.
  CPixavonImaging p;
  p.Create(20, 10, miss, miss, miss, miss, &r);
  // The flag is forced off so the drawing call fails the renderer check even though a 24- or
  // 32-bit image exists.
  p.Engine()->m_bRendererReady = false;
  p.DrawLine(0, 0, 5, 5, miss, miss, miss, miss, miss, &r);
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(Last(p).code, ErrorCode::Renderer);
  EXPECT_EQ(Last(p).text,
            "DrawLine: the image cannot be drawn on (24 or 32 bits per pixel and a working renderer needed)");
  // ErrorCodeName gives the lower-case name of a code.
  EXPECT_STREQ(ErrorCodeName(ErrorCode::Failed), "failed");
}

TEST(FailureReasons, ExceptionsBecomeReasons) {
  CPixavonImaging o;
  VARIANT_BOOL r = 0;
  // DoBool runs the lambda on the engine and turns a std::exception into Internal, with the text
  // "exception: " followed by what().
  DoBool(o, &r, [](CImagingEngine&) -> bool { throw std::runtime_error("boom"); });
  EXPECT_EQ(r, PX_VARIANT_FALSE);
  EXPECT_EQ(Last(o).code, ErrorCode::Internal);
  EXPECT_NE(Last(o).text.find("exception: boom"), std::string::npos) << Last(o).text;
  unsigned v = 1;
  // DoValue writes 0 on failure (v started at 1), and std::bad_alloc becomes OutOfMemory.
  DoValue(o, &v, [](CImagingEngine&) -> unsigned { throw std::bad_alloc(); });
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(Last(o).code, ErrorCode::OutOfMemory);
  EXPECT_NE(Last(o).text.find(": out of memory"), std::string::npos) << Last(o).text;
}

TEST(FailureReasons, ThroughTheCInterface) {
  PxObject* obj = nullptr;
  ASSERT_EQ(pxCreateInstance("Pixavon.Imaging", nullptr, &obj), PX_S_OK);
  // Resolves the name and invokes it as a method with positional arguments. Invoke itself must
  // answer S_OK even when the member fails, because failure travels in the boolean result.
  auto call = [&](const char* name, std::vector<Variant> args) {
    int32_t id = -1;
    EXPECT_EQ(pxGetIDsOfNames(name, &id), PX_S_OK);
    Variant result;
    EXPECT_EQ(pxInvoke(obj, id, PX_DISPATCH_METHOD, args.data(), uint32_t(args.size()), nullptr, 0, &result), PX_S_OK);
    return result;
  };
  const char* text = nullptr;
  // A new object reports no error and an empty text.
  EXPECT_EQ(pxLastError(obj, &text), PX_ERR_NONE);
  EXPECT_STREQ(text, "");

  Variant r = call("LoadFromFile", {Variant("/nonexistent/in.jpg")});
  EXPECT_EQ(r.u.boolVal, PX_VARIANT_FALSE);
  EXPECT_EQ(pxLastError(obj, &text), PX_ERR_IO);
  EXPECT_STREQ(text, "LoadFromFile: no such file: /nonexistent/in.jpg");
  // The code is still answered when no text pointer is given.
  EXPECT_EQ(pxLastError(obj, nullptr), PX_ERR_IO);

  // A helper shared by several members is named by the member invoked.
  r = call("LosslessRotateLeft", {Variant("/nonexistent/in.jpg")});
  EXPECT_EQ(r.u.boolVal, PX_VARIANT_FALSE);
  EXPECT_NE(pxLastError(obj, &text), PX_ERR_NONE);
  // rfind with start 0 answers 0 only when the text begins with the prefix.
  EXPECT_EQ(std::string(text).rfind("LosslessRotateLeft: ", 0), 0u) << text;

  // The optional arguments are left out entirely. A success clears the reason, so the code is NONE
  // and the text empty again.
  r = call("Create", {Variant(int32_t(8)), Variant(int32_t(8))});
  EXPECT_EQ(r.u.boolVal, PX_VARIANT_TRUE);
  EXPECT_EQ(pxLastError(obj, &text), PX_ERR_NONE);
  EXPECT_STREQ(text, "");

  // A null object answers BAD_ARGUMENT.
  EXPECT_EQ(pxLastError(nullptr, &text), PX_ERR_BAD_ARGUMENT);
  // The C interface's codes are the same numbers as ErrorCode.
  EXPECT_EQ(PX_ERR_FAILED, int32_t(ErrorCode::Failed));
  pxRelease(obj);
}

// Every family that replaces the working image, each followed by a drawing
// call: no drawing surface may outlive or point past its bitmap (run under
// AddressSanitizer by the sanitizer build).
TEST(ImageReplacement, EveryFamilyThenDraw) {
  TempDir dir;
  const std::string jpeg = MakeJpeg(dir, "in.jpg", 64, 48);
  CPixavonImaging o;
  Variant miss = Missing();
  VARIANT_BOOL r = 0;
  int draws = 0;
  // After each step, draw checks that the surface points at the current bitmap and has its width;
  // a surface kept from an earlier image would fail here.
  auto draw = [&](const char* after) {
    VARIANT_BOOL d = 0;
    o.DrawLine(0, 0, 30, 20, Variant(int32_t(0x0000FF)), miss, miss, Variant(int32_t(3)), miss, &d);
    EXPECT_EQ(d, PX_VARIANT_TRUE) << "draw after " << after;
    // Read before the ASSERT, which returns from the lambda early without counting the draw.
    CDrawingSurface* s = o.Engine()->m_pSurface.get();
    ASSERT_NE(s, nullptr) << after;
    EXPECT_EQ(s->Image(), o.Engine()->m_pImage.get()) << after;
    EXPECT_EQ(s->Width(), FreeImage_GetWidth(o.Engine()->m_pImage.get())) << after;
    ++draws;
  };
  auto ok = [&](const char* what) { EXPECT_EQ(r, PX_VARIANT_TRUE) << what << ": " << Last(o).text; };

  // The comma operator runs the call, the check and the draw in that order on one line.
  o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r), ok("load"), draw("load");
  o.Create(50, 40, Variant(true), miss, miss, miss, &r), ok("Create"), draw("Create");
  o.Resize(80, 60, Variant(int32_t(0)), miss, &r), ok("Resize"), draw("Resize");
  o.Crop(5, 5, Variant(int32_t(40)), Variant(int32_t(30)), &r), ok("Crop"), draw("Crop");
  o.Expand(60, 50, miss, miss, miss, &r), ok("Expand"), draw("Expand");
  o.Rotate(Variant(int32_t(30)), miss, miss, miss, &r), ok("Rotate"), draw("Rotate");
  o.RotateLeft(&r), ok("RotateLeft"), draw("RotateLeft");
  o.Thumbnail(30, miss, miss, miss, miss, &r), ok("Thumbnail"), draw("Thumbnail");
  o.SetTransparency(0, miss, &r), ok("SetTransparency"), draw("SetTransparency");
  o.SetTransparency(1, miss, &r), ok("SetTransparency on"), draw("SetTransparency on");
  // The result file goes to its own path, so the source JPEG stays intact for InsertFromFile
  // below.
  o.FileResize(Bstr(jpeg.c_str()), 20, 10, miss, Variant(dir.File("small.jpg").c_str()), miss, &r), ok("FileResize");
  draw("FileResize");
  o.EffectShadow(Variant(int32_t(4)), Variant(int32_t(2)), miss, miss, miss, miss, &r), ok("EffectShadow");
  draw("EffectShadow");
  o.Mask(miss, miss, miss, miss, miss, miss, miss, &r), ok("Mask"), draw("Mask");
  o.InsertFromFile(Bstr(jpeg.c_str()), 2, 2, miss, miss, miss, miss, miss, miss, miss, miss, miss, &r), ok("Insert");
  draw("Insert");
  Variant stream;
  // The stream holds the image as it is now; the resize then changes it, so the load below truly
  // replaces the working image.
  o.Serialize(miss, miss, miss, miss, &stream);
  ASSERT_GT(o.Engine()->m_pImage ? 1 : 0, 0);
  o.Resize(20, 20, Variant(int32_t(0)), miss, &r), ok("Resize before stream"), draw("Resize before stream");
  o.LoadFromSerializedStream(stream, &r), ok("LoadFromSerializedStream"), draw("LoadFromSerializedStream");
  o.Reset();
  // Reset drops the surface and zeroes its recorded width.
  EXPECT_EQ(o.Engine()->m_pSurface, nullptr);
  EXPECT_EQ(o.Engine()->m_nSurfaceWidth, 0u);
  o.Create(10, 10, miss, miss, miss, miss, &r), ok("Create after Reset"), draw("Create after Reset");
  // One count for each successful draw above, 17 in all, so a draw cut short by its ASSERT shows
  // up here.
  EXPECT_EQ(draws, 17);
}

TEST(ImageReplacement, ReplaceImageReleasesTheSurface) {
  CImagingEngine e;
  // ReplaceImage takes over an 8 x 8, 24-bit bitmap; the next AcquireSurface builds a surface for
  // it and records its width.
  e.ReplaceImage(MakeBitmap(8, 8, 24));
  ASSERT_NE(AcquireSurface(e), nullptr);
  EXPECT_EQ(e.m_nSurfaceWidth, 8u);
  // A failed edit puts the image back, also when it throws.
  FIBITMAP* before = e.m_pImage.get();
  // The exception reaches the caller, yet the image pointer is put back and the surface dropped.
  EXPECT_THROW(e.EditImage([](BitmapPtr&) -> bool { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(e.m_pImage.get(), before);
  EXPECT_EQ(e.m_pSurface, nullptr);
  EXPECT_EQ(e.m_nSurfaceWidth, 0u);
  // The next drawing call makes a surface for the image as it now is.
  ASSERT_NE(AcquireSurface(e), nullptr);
  // The new surface is built on the restored 24-bit image, so it is not 32-bit.
  EXPECT_EQ(e.m_pSurface->Image(), before);
  EXPECT_FALSE(e.m_pSurface->Is32Bit());
  // Replacing the image drops the surface, and the next one follows the 32-bit bitmap.
  e.ReplaceImage(MakeBitmap(8, 8, 32));
  EXPECT_EQ(e.m_pSurface, nullptr);
  ASSERT_NE(AcquireSurface(e), nullptr);
  EXPECT_TRUE(e.m_pSurface->Is32Bit());
  // DropImage clears both the image and the surface.
  e.DropImage();
  EXPECT_EQ(e.m_pImage, nullptr);
  EXPECT_EQ(e.m_pSurface, nullptr);
}

// Two threads on one object: the object's call lock runs their calls one after
// another (under AddressSanitizer too).
TEST(OneCallerAtATime, TwoThreadsOnOneObject) {
  TempDir dir;
  const std::string jpeg = MakeJpeg(dir, "in.jpg", 64, 48);
  CPixavonImaging o;
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  // Each loop pass makes five calls on the shared object. Each thread writes to its own output
  // file and resizes to a different width (32 or 33), so each thread's calls differ.
  auto work = [&](int id) {
    Variant miss = Missing();
    VARIANT_BOOL r = 0;
    const std::string out = dir.File("out" + std::to_string(id) + ".png");
    while (!stop) {
      o.LoadFromFile(Bstr(jpeg.c_str()), miss, miss, miss, &r);
      o.Resize(32 + id, 24, Variant(int32_t(0)), miss, &r);
      o.DrawLine(0, 0, 20, 20, miss, miss, miss, miss, miss, &r);
      o.SaveToFile(Variant(out.c_str()), miss, miss, miss, miss, miss, miss, &r);
      Variant stream;
      o.Serialize(miss, miss, miss, miss, &stream);
      calls += 5;
    }
  };
  std::thread a(work, 0), b(work, 1);
  // Both threads run for about a second before stop is set; the joins wait for each loop to finish
  // its current pass.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stop = true;
  a.join();
  b.join();
  // More than 10 calls means at least three passes in all, since each pass adds 5.
  EXPECT_GT(calls.load(), 10);
  // With every call returned, the depth counter is back to 0.
  EXPECT_EQ(o.Engine()->m_nCallDepth, 0);
}
