/*
 * Tests the engine's image-information record. ops::GetInfoFromFile and ops::GetInfoFromURL fill
 * one record held by the engine, the *FromInfo accessors read it back, and the Get*FromFile
 * one-shot functions answer the same questions without using it. Before each test, the fixture
 * writes six small images into a temporary folder, and BodyServer serves fixed bytes over loopback
 * HTTP for the URL lookups. The tests check several things: that a failed lookup, a load or a
 * reset leaves an empty record; that a web-filter argument or the engine's own web filter rejects
 * formats outside the web set; and that the scripting object exposes the same calls, including by
 * name.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/properties.h"
#include "io/exif.h"
#include "io/image_info.h"
#include "io/load.h"
#include "pixavon/imaging.hpp"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

std::u16string U(const std::string& s) { return ToUtf16(s); }
// A null answer becomes an empty string, so the tests can compare results without dereferencing
// null.
std::string T(const char16_t* s) { return s ? ToUtf8(s) : std::string(); }

// Writes a file of several frames through FreeImage's multi-page calls.
void WriteFrames(FREE_IMAGE_FORMAT fif, const std::string& path, const std::vector<BitmapPtr>& frames) {
  // The file is opened with create_new on and read_only off, so a new file is written. The pages
  // reach disk when the bitmap is closed, which is why the close result is asserted.
  FIMULTIBITMAP* m = FreeImage_OpenMultiBitmap(fif, path.c_str(), TRUE, FALSE, FALSE, 0);
  ASSERT_NE(m, nullptr);
  for (const BitmapPtr& f : frames) FreeImage_AppendPage(m, f.get());
  ASSERT_TRUE(FreeImage_CloseMultiBitmap(m, 0));
}

// Colour quantization returns a new 8-bit palette bitmap, which the GIF writer needs. This is why
// the record reports 8 bits for the GIF. The 24-bit source is freed when b leaves scope.
BitmapPtr Palette8(unsigned w, unsigned h, uint32_t color) {
  BitmapPtr b = MakeBitmap(w, h, 24, color);
  return BitmapPtr(FreeImage_ColorQuantize(b.get(), FIQ_WUQUANT));
}

// The 40x30 size here is the width and height the tests expect for both the TIFF and the PNG.
void Save(FREE_IMAGE_FORMAT fif, const std::string& path, unsigned bpp = 24) {
  BitmapPtr b = MakeBitmap(40, 30, bpp, 0x204080);
  ASSERT_TRUE(FreeImage_Save(fif, b.get(), path.c_str(), 0)) << path;
}

// Files every test here reads: a JPEG with camera EXIF, a CMYK JPEG, a
// 3-frame GIF, a 2-image icon, a TIFF and a PNG.
class InfoFiles : public ::testing::Test {
 protected:
  // The sizes written here are the ones the case table expects: a 48x32 JPEG, a 16x24 CMYK JPEG,
  // three 20x10 GIF frames, and icons of 16 and 32 pixels, of which the record reports the first.
  // The camera EXIF segment is what later yields Make "PixCam" from the URL lookup.
  void SetUp() override {
    EnsureFreeImage();
    ASSERT_TRUE(WriteFileBytes(jpeg, InsertSegment(MakeJpeg(48, 32, TJSAMP_420), CameraExifSegment())));
    ASSERT_TRUE(WriteFileBytes(cmyk, MakeJpeg(16, 24, TJSAMP_444, false, true)));
    std::vector<BitmapPtr> gifFrames;
    for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u}) gifFrames.push_back(Palette8(20, 10, c));
    WriteFrames(FIF_GIF, gif, gifFrames);
    std::vector<BitmapPtr> icons;
    icons.push_back(MakeBitmap(16, 16, 32, 0x123456));
    icons.push_back(MakeBitmap(32, 32, 32, 0x654321));
    WriteFrames(FIF_ICO, ico, icons);
    Save(FIF_TIFF, tiff);
    Save(FIF_PNG, png);
  }

  // dir is declared before the path strings, so it is constructed before their initializers call
  // dir.File.
  TempDir dir;
  std::string jpeg = dir.File("camera.jpg"), cmyk = dir.File("cmyk.jpg"), gif = dir.File("three.gif"),
              ico = dir.File("two.ico"), tiff = dir.File("picture.tif"), png = dir.File("single.png");
  CImagingEngine e;
};

// A one-thread HTTP/1.0 server on 127.0.0.1 that answers every request with
// the same body, until it is destroyed.
class BodyServer {
 public:
  // sin_port stays 0, so the kernel chooses a free port and getsockname reads it back. If any step
  // fails, no thread starts and m_port stays 0, so requests to Url() fail instead of hanging.
  explicit BodyServer(Bytes body) : m_body(std::move(body)) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(m_fd, 4) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  // m_stop is set first, and shutting down the listening socket makes a blocked accept4 fail, so
  // Serve returns. The join happens before close, so the thread never touches a closed descriptor.
  // If the constructor failed, the thread is not joinable and only the close runs.
  ~BodyServer() {
    m_stop = true;
    shutdown(m_fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    close(m_fd);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  // Clients are handled one at a time. The request content is ignored, and every connection gets
  // the same reply before being closed. Short or failed writes are not checked.
  void Serve() {
    while (!m_stop) {
      int c = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::string request;
      char buf[1024];
      ssize_t n;
      // Reading stops at the blank line that ends the headers, or when the client closes or read
      // fails.
      while (request.find("\r\n\r\n") == std::string::npos && (n = read(c, buf, sizeof buf)) > 0)
        request.append(buf, size_t(n));
      // For the 12-byte "not an image" body, this sends "Content-Length: 12".
      std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n";
      [[maybe_unused]] ssize_t w1 = write(c, head.data(), head.size());
      [[maybe_unused]] ssize_t w2 = write(c, m_body.data(), m_body.size());
      close(c);
    }
  }
  Bytes m_body;
  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace

// Each case fills the record and then asks the one-shot functions, so both paths are held to the
// same expected values. The CMYK JPEG reports 32 bits and the GIF 8, the widths of the files
// themselves.
TEST_F(InfoFiles, RecordHoldsTheFileAsDecoded) {
  struct Case {
    std::string path;
    int format;
    unsigned width, height, bpp, frames;
    bool cmyk, animated, multiple;
    const char *name, *mime;
  } cases[] = {
      {jpeg, 2, 48, 32, 24, 1, false, false, false, "JPEG", "image/jpeg"},
      {cmyk, 2, 16, 24, 32, 1, true, false, false, "JPEG", "image/jpeg"},  // the file's 32 bits
      {gif, 4, 20, 10, 8, 3, false, true, true, "GIF", "image/gif"},       // the file's 8 bits
      {ico, 7, 16, 16, 32, 2, false, false, true, "ICON", "image/vnd.microsoft.icon"},
      {tiff, 5, 40, 30, 24, 1, false, false, false, "TIFF", "image/tiff"},
      {png, 3, 40, 30, 24, 1, false, false, false, "PNG", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(ops::GetInfoFromFile(e, U(c.path), false));
    EXPECT_EQ(ops::FormatFromInfo(e), c.format);
    EXPECT_EQ(ops::WidthFromInfo(e), c.width);
    EXPECT_EQ(ops::HeightFromInfo(e), c.height);
    EXPECT_EQ(ops::BitsPerPixelFromInfo(e), c.bpp);
    EXPECT_EQ(ops::FramesFromInfo(e), c.frames);
    EXPECT_EQ(ops::IsCMYKFromInfo(e), c.cmyk);
    EXPECT_EQ(ops::IsAnimatedFromInfo(e), c.animated);
    EXPECT_EQ(ops::HasMultipleFramesFromInfo(e), c.multiple);
    // The expected value is height times width over one million, for example 32 * 48 / 1000000 =
    // 0.001536 for the camera JPEG.
    EXPECT_FLOAT_EQ(ops::MegaPixelsFromInfo(e), float(c.height) * float(c.width) / 1000000.0f);
    EXPECT_EQ(T(ops::FormatAsStringFromInfo(e)), c.name);
    EXPECT_EQ(T(ops::MIMEFromInfo(e)), c.mime);
    EXPECT_EQ(T(ops::FilePathFromInfo(e)), c.path);
    EXPECT_TRUE(ops::IsSupportedFromInfo(e));

    // The one-shot questions give the same answers.
    std::u16string f = U(c.path);
    EXPECT_EQ(ops::GetWidthFromFile(f, false), c.width);
    EXPECT_EQ(ops::GetHeightFromFile(f, false), c.height);
    EXPECT_EQ(ops::GetBitsPerPixelFromFile(f, false), c.bpp);
    EXPECT_EQ(ops::GetFramesFromFile(f, false), c.frames);
    EXPECT_EQ(ops::GetIsCMYKFromFile(f, false), c.cmyk);
    EXPECT_EQ(ops::GetIsAnimatedFromFile(f, false), c.animated);
    EXPECT_EQ(ops::GetHasMultipleFramesFromFile(f, false), c.multiple);
    EXPECT_FLOAT_EQ(ops::GetMegaPixelsFromFile(f, false), float(c.height) * float(c.width) / 1000000.0f);
  }
  // The path helpers read the record's path.
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(jpeg), false));
  // The folder is expected without a trailing separator, the name without its extension, and the
  // extension with its leading dot.
  EXPECT_EQ(T(ops::FileFolderFromInfo(e)), dir.path().string());
  EXPECT_EQ(T(ops::FileNameFromInfo(e)), "camera");
  EXPECT_EQ(T(ops::FileExtensionFromInfo(e)), ".jpg");
  EXPECT_EQ(T(ops::FileWithoutFolderFromInfo(e)), "camera.jpg");
}

TEST_F(InfoFiles, FailureLeavesAnEmptyRecord) {
  // The format name and MIME type must be null, while FilePath and FileWithoutFolder pass through
  // T, so either null or empty satisfies them.
  auto expectEmpty = [&] {
    EXPECT_EQ(ops::FormatFromInfo(e), 0);
    EXPECT_EQ(ops::WidthFromInfo(e), 0u);
    EXPECT_EQ(ops::HeightFromInfo(e), 0u);
    EXPECT_EQ(ops::BitsPerPixelFromInfo(e), 0u);
    EXPECT_EQ(ops::FramesFromInfo(e), 0u);
    EXPECT_EQ(ops::MegaPixelsFromInfo(e), 0.0f);
    EXPECT_FALSE(ops::IsCMYKFromInfo(e) || ops::IsAnimatedFromInfo(e) || ops::HasMultipleFramesFromInfo(e));
    EXPECT_FALSE(ops::IsSupportedFromInfo(e));
    EXPECT_EQ(ops::FormatAsStringFromInfo(e), nullptr);
    EXPECT_EQ(ops::MIMEFromInfo(e), nullptr);
    EXPECT_EQ(T(ops::FilePathFromInfo(e)), "");
    EXPECT_EQ(T(ops::FileWithoutFolderFromInfo(e)), "");
    EXPECT_EQ(ops::GetExifFromInfo(e, u"Make"), nullptr);
  };
  expectEmpty();  // a new engine has no record

  ASSERT_TRUE(ops::GetInfoFromFile(e, U(gif), false));
  // A TIFF with the web filter argument fails and replaces the record with an empty one.
  EXPECT_FALSE(ops::GetInfoFromFile(e, U(tiff), true));
  expectEmpty();
  // The GIF passes the same filter argument that rejected the TIFF, so the filter separates
  // formats rather than failing every lookup.
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(gif), true));  // a web format passes the filter

  std::string garbage = dir.File("garbage.png");
  ASSERT_TRUE(WriteFileBytes(garbage, Bytes(100, 0x5A)));
  std::filesystem::create_directory(dir.path() / "folder.png");
  // Because nothing writes to the FIFO, the loop only finishes if the lookup refuses it without
  // blocking on a read.
  ASSERT_EQ(mkfifo(dir.File("pipe.png").c_str(), 0600), 0);  // never opened: reading would block
  // The bad inputs are an empty path, a missing file, bytes that are not an image under a .png
  // name, a directory and a FIFO with image extensions, and a path without an extension that was
  // never created.
  for (const std::string& bad : {std::string(), dir.File("missing.png"), garbage, dir.File("folder.png"),
                                 dir.File("pipe.png"), dir.File("noextension")}) {
    SCOPED_TRACE(bad);
    // A good lookup comes first each time, so the following check proves that a failure clears a
    // filled record rather than leaving it unchanged.
    ASSERT_TRUE(ops::GetInfoFromFile(e, U(jpeg), false));
    EXPECT_FALSE(ops::GetInfoFromFile(e, U(bad), false));
    expectEmpty();
    EXPECT_EQ(ops::GetWidthFromFile(U(bad), false), 0u);
    EXPECT_EQ(ops::GetFramesFromFile(U(bad), false), 0u);
    EXPECT_EQ(ops::GetMegaPixelsFromFile(U(bad), false), 0.0f);
    EXPECT_FALSE(ops::GetIsSupportedFromFile(e, U(bad), false));
  }
  // The one-shot questions apply their web filter argument too.
  EXPECT_EQ(ops::GetWidthFromFile(U(tiff), true), 0u);
  EXPECT_EQ(ops::GetWidthFromFile(U(tiff), false), 40u);
}

// Turning on the engine's filter also changes IsSupportedFromInfo for a record filled before it
// was set. So support is judged when asked, not stored at lookup.
TEST_F(InfoFiles, SupportFollowsTheEngineWebFilter) {
  EXPECT_TRUE(ops::GetIsSupportedFromFile(e, U(tiff), false));
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(tiff), false));
  EXPECT_TRUE(ops::IsSupportedFromInfo(e));
  ops::SetWebFilter(e, true);
  EXPECT_FALSE(ops::GetIsSupportedFromFile(e, U(tiff), false));
  EXPECT_FALSE(ops::IsSupportedFromInfo(e));
  EXPECT_TRUE(ops::GetIsSupportedFromFile(e, U(png), false));
  EXPECT_FALSE(ops::GetIsSupportedFromFile(e, U(ico), false));  // writable, but not a web format
}

// A load clears m_pInfo and Reset clears the record too. After each, the accessors return their
// empty values: 0, or null for the path.
TEST_F(InfoFiles, LoadsAndResetDestroyTheRecord) {
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(gif), false));
  ASSERT_TRUE(ops::LoadFromFile(e, U(png), 0, false, false));
  EXPECT_EQ(e.m_pInfo, nullptr);
  EXPECT_EQ(ops::FramesFromInfo(e), 0u);
  EXPECT_EQ(ops::FilePathFromInfo(e), nullptr);
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(gif), false));
  ops::Reset(e);
  EXPECT_EQ(ops::WidthFromInfo(e), 0u);
  // The record is independent of the working image: examining a file keeps the image.
  ASSERT_TRUE(ops::LoadFromFile(e, U(png), 0, false, false));
  // Looking up the 20-pixel GIF after loading the 40-pixel PNG leaves Width at 40, so a lookup
  // never replaces the working image.
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(gif), false));
  EXPECT_EQ(ops::Width(e), 40u);
  EXPECT_EQ(ops::WidthFromInfo(e), 20u);
}

// Each server lives in its own block, so its destructor stops it before the next one starts. A URL
// lookup gives a non-null but empty file path.
TEST_F(InfoFiles, FromURL) {
  Bytes gifBytes = ReadFileBytes(gif), jpegBytes = ReadFileBytes(jpeg);
  {
    BodyServer server(gifBytes);
    ASSERT_TRUE(ops::GetInfoFromURL(e, U(server.Url("/three.gif")), false));
    EXPECT_EQ(ops::FormatFromInfo(e), 4);
    EXPECT_EQ(ops::FramesFromInfo(e), 3u);  // counted from the downloaded bytes
    EXPECT_TRUE(ops::IsAnimatedFromInfo(e));
    EXPECT_EQ(ops::BitsPerPixelFromInfo(e), 8u);
    ASSERT_NE(ops::FilePathFromInfo(e), nullptr);
    EXPECT_EQ(T(ops::FilePathFromInfo(e)), "");
  }
  {
    BodyServer server(jpegBytes);
    ASSERT_TRUE(ops::GetInfoFromURL(e, U(server.Url("/x")), true));
    EXPECT_EQ(ops::FormatFromInfo(e), 2);
    EXPECT_EQ(ops::WidthFromInfo(e), 48u);
    EXPECT_EQ(T(ops::GetExifFromInfo(e, u"Make")), "PixCam");
  }
  {
    BodyServer server(ReadFileBytes(tiff));
    // A rejected URL lookup clears the record, just as a failed file lookup does.
    EXPECT_FALSE(ops::GetInfoFromURL(e, U(server.Url("/t.tif")), true));  // not a web format
    EXPECT_EQ(ops::WidthFromInfo(e), 0u);
    EXPECT_TRUE(ops::GetInfoFromURL(e, U(server.Url("/t.tif")), false));
  }
  {
    BodyServer server(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_FALSE(ops::GetInfoFromURL(e, U(server.Url("/page")), false));
    EXPECT_EQ(ops::FormatFromInfo(e), 0);
  }
  // An empty URL and a file: scheme URL both fail and leave the record empty.
  EXPECT_FALSE(ops::GetInfoFromURL(e, u"", false));
  EXPECT_FALSE(ops::GetInfoFromURL(e, u"file:///etc/passwd", false));
  EXPECT_EQ(ops::WidthFromInfo(e), 0u);
}

// Results come back through out-parameters with PX_S_OK, and success or failure is reported in the
// VARIANT_BOOL. Variant(true) turns the web filter on, and Missing() leaves it off.
TEST_F(InfoFiles, ThroughTheObject) {
  CPixavonImaging o;
  VARIANT_BOOL ok = PX_VARIANT_FALSE;
  ASSERT_EQ(o.GetInfoFromFile(Bstr(tiff.c_str()), Variant(true), &ok), PX_S_OK);
  EXPECT_EQ(ok, PX_VARIANT_FALSE);
  ASSERT_EQ(o.GetInfoFromFile(Bstr(gif.c_str()), Missing(), &ok), PX_S_OK);
  EXPECT_EQ(ok, PX_VARIANT_TRUE);

  unsigned int frames = 0;
  EXPECT_EQ(o.get_FramesFromInfo(&frames), PX_S_OK);
  EXPECT_EQ(frames, 3u);
  Variant mp;
  EXPECT_EQ(o.get_MegaPixelsFromInfo(&mp), PX_S_OK);
  EXPECT_EQ(mp.vt, PX_VT_R4);
  // The GIF is 20 by 10, so 200 pixels give 0.0002 megapixels, returned as a four-byte float
  // variant.
  EXPECT_FLOAT_EQ(mp.u.fltVal, 0.0002f);
  Bstr name;
  EXPECT_EQ(o.get_FormatAsStringFromInfo(&name), PX_S_OK);
  EXPECT_EQ(name.Utf8(), "GIF");
  // A null out-pointer is refused with PX_E_POINTER.
  EXPECT_EQ(o.get_WidthFromInfo(nullptr), PX_E_POINTER);
  EXPECT_EQ(o.get_FilePathFromInfo(nullptr), PX_E_POINTER);

  // width starts at 7, so the check below proves the filtered call writes 0 rather than leaving
  // the value unchanged.
  unsigned int width = 7;
  EXPECT_EQ(o.GetWidthFromFile(Bstr(tiff.c_str()), Variant(int32_t(1)), &width), PX_S_OK);
  EXPECT_EQ(width, 0u);  // a number other than 0 turns the web filter on
  EXPECT_EQ(o.GetWidthFromFile(Bstr(tiff.c_str()), Missing(), &width), PX_S_OK);
  EXPECT_EQ(width, 40u);
  Variant mpFile;
  // A null path still returns PX_S_OK, with a float variant of 0.
  EXPECT_EQ(o.GetMegaPixelsFromFile(nullptr, Missing(), &mpFile), PX_S_OK);
  EXPECT_EQ(mpFile.vt, PX_VT_R4);
  EXPECT_EQ(mpFile.u.fltVal, 0.0f);

  // Late binding by name, in any letter case.
  int32_t id = 0;
  // The name is looked up without regard to case. The method is invoked with only the path,
  // leaving the filter at its default, and returns the GIF's 3 frames as an unsigned four-byte
  // variant.
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"getframesfromfile", &id), PX_S_OK);
  Variant args[] = {Variant(gif.c_str())};
  Variant result;
  ASSERT_EQ(o.Invoke(id, DISPATCH_METHOD, args, 1, nullptr, 0, &result), PX_S_OK);
  EXPECT_EQ(result.vt, PX_VT_UI4);
  EXPECT_EQ(result.u.ulVal, 3u);
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"IsAnimatedFromInfo", &id), PX_S_OK);
  Variant animated;
  // The property get takes no arguments and reads the record filled earlier from the GIF.
  ASSERT_EQ(o.Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &animated), PX_S_OK);
  EXPECT_EQ(animated.vt, PX_VT_BOOL);
  EXPECT_EQ(animated.u.boolVal, PX_VARIANT_TRUE);
}
