/*
 * Tests the engine's format and file-name operations. A table maps integer format codes to names,
 * MIME types, extensions and library format identifiers. The tests also cover setting the current
 * and default output format, splitting paths, GUID texts, and detecting a file's format from its
 * content and then its extension. Most tests build a CImagingEngine, fake a loaded image with
 * FakeLoad and call the free functions in ops, whose text results point into named result buffers
 * on the engine. The last group calls the same operations through CPixavonImaging, checking
 * argument conversion from Variant and Bstr, status codes, and that each member name resolves to a
 * binding for late-bound calls.
 */
#include "engine/formats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

#include "component/member_index.h"
#include "engine/properties.h"
#include "pixavon/imaging.hpp"
#include "platform/text.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

// A null result becomes "<null>" so that expectations can tell "no result" apart from an empty
// text, such as the empty name of "dir/".
std::string U8(const char16_t* text) { return text ? ToUtf8(text) : std::string("<null>"); }
std::u16string U16(const std::string& s) { return ToUtf16(s); }

// An engine holding a small image as a load would leave it.
void FakeLoad(CImagingEngine& e, int nFormat, int nFormatOriginal, const char16_t* path = nullptr) {
  // Resetting first matters because engines are reused across loop passes: without it a path from
  // an earlier call would survive when path is null, since the path is only assigned when one is
  // given.
  e.ResetState();
  // The format and path getters in these tests treat a non-null m_pImage as a loaded image; the
  // pixel content is not looked at.
  e.m_pImage = test::MakeBitmap(4, 3, 24);
  e.m_nFormat = nFormat;
  // m_nFormatOriginal is the format the image came from and m_nFormat the one it would be written
  // as; the tests check the two separately.
  e.m_nFormatOriginal = nFormatOriginal;
  if (path) e.m_strFilePath = std::u16string(path);
}

// Each row states what every table lookup must return for one code. The codes outside 0..29 all
// get the row of code 0: empty name, octet-stream MIME, no extension, FIF_UNKNOWN, not writable.
TEST(FormatTable, EveryRow) {
  struct Row {
    int value;
    const char* name;
    const char* mime;
    const char* extension;
    FREE_IMAGE_FORMAT fif;
    bool writable;
    bool web;
  } rows[] = {
      {0, "", "application/octet-stream", "", FIF_UNKNOWN, false, false},
      {1, "BITMAP", "image/bmp", ".bmp", FIF_BMP, true, false},
      {2, "JPEG", "image/jpeg", ".jpg", FIF_JPEG, true, true},
      {3, "PNG", "image/png", ".png", FIF_PNG, true, true},
      {4, "GIF", "image/gif", ".gif", FIF_GIF, true, true},
      {5, "TIFF", "image/tiff", ".tif", FIF_TIFF, true, false},
      {6, "HDR", "application/octet-stream", ".hdr", FIF_HDR, true, false},
      {7, "ICON", "image/vnd.microsoft.icon", ".ico", FIF_ICO, true, false},
      {8, "PHOTOSHOP", "image/vnd.adobe.photoshop", ".psd", FIF_PSD, false, false},
      {9, "JNG", "image/x-jng", ".jng", FIF_JNG, false, false},
      {10, "KOALA", "application/octet-stream", ".koa", FIF_KOALA, false, false},
      {11, "IFF", "application/octet-stream", ".iff", FIF_IFF, false, false},
      {12, "MNG", "video/x-mng", ".mng", FIF_MNG, false, false},
      {13, "PBM", "image/x-portable-bitmap", ".pbm", FIF_PBM, true, false},
      {14, "PBMRAW", "image/x-portable-bitmap", ".pbm", FIF_PBMRAW, true, false},
      {15, "PCD", "image/x-photo-cd", ".pcd", FIF_PCD, false, false},
      {16, "PCX", "application/octet-stream", ".pcx", FIF_PCX, false, false},
      {17, "PGM", "image/x-portable-graymap", ".pgm", FIF_PGM, true, false},
      {18, "PGMRAW", "image/x-portable-graymap", ".pgm", FIF_PGMRAW, true, false},
      {19, "PPM", "image/x-portable-pixmap", ".ppm", FIF_PPM, true, false},
      {20, "PPMRAW", "image/x-portable-pixmap", ".ppm", FIF_PPMRAW, true, false},
      {21, "RAS", "image/x-cmu-raster", ".ras", FIF_RAS, false, false},
      {22, "TARGA", "image/x-targa", ".tga", FIF_TARGA, true, false},
      {23, "WBMP", "image/vnd.wap.wbmp", ".wbmp", FIF_WBMP, true, false},
      {24, "CUT", "application/octet-stream", ".cut", FIF_CUT, false, false},
      {25, "XBM", "image/x-xbitmap", ".xbm", FIF_XBM, false, false},
      {26, "XPM", "image/x-xpixmap", ".xpm", FIF_XPM, true, false},
      {27, "DDS", "application/octet-stream", ".dds", FIF_DDS, false, false},
      {28, "FAXG3", "application/octet-stream", ".g3", FIF_FAXG3, false, false},
      {29, "SGI", "image/sgi", ".sgi", FIF_SGI, false, false},
      // Values outside the table.
      {-1, "", "application/octet-stream", "", FIF_UNKNOWN, false, false},
      {30, "", "application/octet-stream", "", FIF_UNKNOWN, false, false},
      {INT32_MIN, "", "application/octet-stream", "", FIF_UNKNOWN, false, false},
      {INT32_MAX, "", "application/octet-stream", "", FIF_UNKNOWN, false, false},
  };
  int writable = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(ToUtf8(ops::FormatName(r.value)), r.name);
    EXPECT_EQ(ToUtf8(ops::FormatMIME(r.value)), r.mime);
    EXPECT_EQ(ToUtf8(ops::FormatExtension(r.value)), r.extension);
    EXPECT_EQ(ops::FormatToFIF(r.value), r.fif);
    // With its second argument set, IsWritableFormat also demands a web format, so only JPEG, PNG
    // and GIF (codes 2 to 4) pass, exactly the rows where IsWebFormat is true.
    EXPECT_EQ(ops::IsWritableFormat(r.value, false), r.writable);
    EXPECT_EQ(ops::IsWritableFormat(r.value, true), r.web);
    EXPECT_EQ(ops::IsWebFormat(r.value), r.web);
    // The reverse lookup is only checked for real library identifiers; the out-of-range codes have
    // no identifier of their own to map back from.
    if (r.fif != FIF_UNKNOWN) {
      EXPECT_EQ(ops::FormatFromFIF(r.fif), r.value);
    }
    writable += r.writable;
  }
  // Sixteen codes are writable: 1 to 7, 13, 14, 17 to 20, 22, 23 and 26.
  EXPECT_EQ(writable, 16);
}

// Library formats that have no row in the table, such as EXR, JPEG 2000 or WebP, must give 0
// rather than some other code.
TEST(FormatTable, LibraryFormatsOutsideTheTableMapToUnknown) {
  for (FREE_IMAGE_FORMAT fif : {FIF_UNKNOWN, FIF_EXR, FIF_J2K, FIF_JP2, FIF_PFM, FIF_PICT, FIF_RAW, FIF_WEBP, FIF_JXR})
    EXPECT_EQ(ops::FormatFromFIF(fif), 0) << fif;
}

// Matching is against the table names, ignoring case but otherwise exact. "JPG" and "Bmp" fail
// because the names are "JPEG" and "BITMAP", and spaces or extra letters are not trimmed.
TEST(FormatTable, FormatFromStringComparesNamesIgnoringCase) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"png", 3},    {"Png", 3},    {"PNG", 3},    {"JPG", 0},     {"jpeg", 2}, {"ICON", 7},
               {"Icon", 7},   {"bitmap", 1}, {"BITMAP", 1}, {"Unknown", 0}, {"", 0},     {"PHOTOSHOP", 8},
               {"faxg3", 28}, {"sgi", 29},   {" PNG", 0},   {"PNG ", 0},    {"PNGX", 0}, {"Bmp", 0}};
  for (const Case& c : cases) EXPECT_EQ(ops::GetFormatFromString(U16(c.text)), c.value) << c.text;
}

// With no image, the text getters return null, the support checks return false, and SetFormat
// refuses even a writable code, leaving m_nFormat at 0.
TEST(FormatMembers, NothingLoaded) {
  CImagingEngine e;
  EXPECT_EQ(ops::FormatAsString(e), nullptr);
  EXPECT_EQ(ops::FormatOriginalAsString(e), nullptr);
  EXPECT_EQ(ops::MIME(e), nullptr);
  EXPECT_FALSE(ops::IsSupported(e));
  EXPECT_FALSE(ops::IsSupportedOriginal(e));
  EXPECT_FALSE(ops::SetFormat(e, 3));
  EXPECT_EQ(e.m_nFormat, 0);
  // The web filter with no image sets Format 2, still nothing is loaded.
  ops::SetWebFilter(e, true);
  // The filter rewrites m_nFormat to JPEG even on an empty engine, yet FormatAsString stays null,
  // so the getters depend on the image and not on m_nFormat.
  EXPECT_EQ(e.m_nFormat, 2);
  EXPECT_EQ(ops::FormatAsString(e), nullptr);
  EXPECT_FALSE(ops::IsSupported(e));
  EXPECT_FALSE(ops::SetFormat(e, 3));
}

TEST(FormatMembers, LoadedImageFormatsAndWritability) {
  CImagingEngine e;
  FakeLoad(e, 5, 8);  // a Photoshop file, written as TIFF
  EXPECT_EQ(U8(ops::FormatAsString(e)), "TIFF");
  EXPECT_EQ(U8(ops::FormatOriginalAsString(e)), "PHOTOSHOP");
  EXPECT_EQ(U8(ops::MIME(e)), "image/tiff");
  // IsSupported asks whether the current format, TIFF, is writable; the original Photoshop format
  // is not, so IsSupportedOriginal is false.
  EXPECT_TRUE(ops::IsSupported(e));
  EXPECT_FALSE(ops::IsSupportedOriginal(e));

  // SetFormat takes writable formats without the web filter, also while it is on.
  e.m_bWebFilter = true;
  // With the web filter on, IsSupported also requires a web format, so TIFF no longer counts.
  EXPECT_FALSE(ops::IsSupported(e));
  EXPECT_TRUE(ops::SetFormat(e, 1));
  EXPECT_EQ(e.m_nFormat, 1);
  EXPECT_TRUE(ops::SetFormat(e, 6));  // HDR
  EXPECT_EQ(e.m_nFormat, 6);
  // Each rejected code leaves m_nFormat at the last accepted value, 6: 0 and the out-of-range
  // codes have no writable row, and 8, 9 and 29 are read-only.
  for (int bad : {0, 8, 9, 29, 30, -1}) {
    EXPECT_FALSE(ops::SetFormat(e, bad)) << bad;
    EXPECT_EQ(e.m_nFormat, 6);
  }
  // Going back to PNG makes the image supported again under the web filter, and MIME follows the
  // new format.
  EXPECT_TRUE(ops::SetFormat(e, 3));
  EXPECT_TRUE(ops::IsSupported(e));
  EXPECT_EQ(U8(ops::MIME(e)), "image/png");
}

// SetFormatDefault checks writability only, ignoring the web filter, and needs no image; a refused
// code keeps the previous default, here 22.
TEST(FormatMembers, SetFormatDefaultNeedsNoImage) {
  CImagingEngine e;
  EXPECT_TRUE(ops::SetFormatDefault(e, 5));
  EXPECT_EQ(e.m_nFormatDefault, 5);
  e.m_bWebFilter = true;  // not applied
  EXPECT_TRUE(ops::SetFormatDefault(e, 22));
  EXPECT_EQ(e.m_nFormatDefault, 22);
  for (int bad : {0, 8, 12, 30, -2}) {
    EXPECT_FALSE(ops::SetFormatDefault(e, bad)) << bad;
    EXPECT_EQ(e.m_nFormatDefault, 22);
  }
}

// Both functions use the given code when it is writable and otherwise the current m_nFormat. With
// TIFF loaded, 29, 0 and 99 all give the TIFF texts; with nothing loaded, the fallback is format
// 0. HDR's own MIME happens to be octet-stream as well.
TEST(FormatMembers, ExtensionAndMimeFromFormatFallBackToTheCurrentFormat) {
  CImagingEngine e;
  // Nothing loaded: a format that cannot be written gives the texts of format 0.
  EXPECT_EQ(U8(ops::GetFileExtensionFromFormat(e, 14)), ".pbm");
  EXPECT_EQ(U8(ops::GetFileExtensionFromFormat(e, 29)), "");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 6)), "application/octet-stream");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 8)), "application/octet-stream");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 2)), "image/jpeg");

  FakeLoad(e, 5, 5);
  e.m_bWebFilter = true;  // not applied
  // BITMAP is accepted although it is not a web format, so the writability test here ignores the
  // filter.
  EXPECT_EQ(U8(ops::GetFileExtensionFromFormat(e, 1)), ".bmp");
  EXPECT_EQ(U8(ops::GetFileExtensionFromFormat(e, 29)), ".tif");
  EXPECT_EQ(U8(ops::GetFileExtensionFromFormat(e, 0)), ".tif");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 8)), "image/tiff");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 99)), "image/tiff");
  EXPECT_EQ(U8(ops::GetMIMEFromFormat(e, 7)), "image/vnd.microsoft.icon");
}

// Both '\\' and '/' count as separators, and the last one splits folder from file. The last dot in
// the file part starts the extension, so a dot in the folder ("a.b") is ignored. For example,
// "C:\\x\\archive.tar.gz" gives folder "C:\\x", name "archive.tar" and extension ".gz". A leading
// "/" leaves an empty folder, and ".hidden" is all extension.
TEST(FileNameHelpers, PathParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
    const char* withoutFolder;
  } cases[] = {
      {"C:\\images\\photo.jpg", "C:\\images", "photo", ".jpg", "photo.jpg"},
      {"C:\\x\\archive.tar.gz", "C:\\x", "archive.tar", ".gz", "archive.tar.gz"},
      {"C:\\a.b\\c", "C:\\a.b", "c", "", "c"},
      {"C:\\a\\photo.JPG", "C:\\a", "photo", ".JPG", "photo.JPG"},
      {"/srv/www/pic.png", "/srv/www", "pic", ".png", "pic.png"},
      {"C:/dir\\sub/file.bmp", "C:/dir\\sub", "file", ".bmp", "file.bmp"},
      {"/srv/a.b/c", "/srv/a.b", "c", "", "c"},
      // No separator: the start of the text counts as one.
      {"photo.jpg", "", "photo", ".jpg", "photo.jpg"},
      {"noext", "", "noext", "", "noext"},
      {".hidden", "", "", ".hidden", ".hidden"},
      {"dir/", "dir", "", "", ""},
      {"/bild-\xC3\xA4.png", "", "bild-\xC3\xA4", ".png", "bild-\xC3\xA4.png"},
  };
  // One engine serves all cases; FakeLoad resets it each pass so that the loaded-path getters see
  // only the current path.
  CImagingEngine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::u16string path = U16(c.path);
    EXPECT_EQ(U8(ops::GetFileFolderFromFile(e, path)), c.folder);
    EXPECT_EQ(U8(ops::GetFileNameFromFile(e, path)), c.name);
    EXPECT_EQ(U8(ops::GetFileExtensionFromFile(e, path)), c.extension);
    EXPECT_EQ(U8(ops::GetFileWithoutFolderFromFile(e, path)), c.withoutFolder);
    // The same helpers over the path of the loaded file.
    FakeLoad(e, 2, 2, path.c_str());
    // The stored path comes back unchanged, mixed separators and UTF-8 included.
    EXPECT_EQ(U8(ops::FilePath(e)), c.path);
    EXPECT_EQ(U8(ops::FileFolder(e)), c.folder);
    EXPECT_EQ(U8(ops::FileName(e)), c.name);
    EXPECT_EQ(U8(ops::FileExtension(e)), c.extension);
    EXPECT_EQ(U8(ops::FileWithoutFolder(e)), c.withoutFolder);
  }
  // An empty path gives null from every helper, not the empty texts a non-empty path like "dir/"
  // can give.
  EXPECT_EQ(U8(ops::GetFileFolderFromFile(e, u"")), "<null>");
  EXPECT_EQ(U8(ops::GetFileNameFromFile(e, u"")), "<null>");
  EXPECT_EQ(U8(ops::GetFileExtensionFromFile(e, u"")), "<null>");
  EXPECT_EQ(U8(ops::GetFileWithoutFolderFromFile(e, u"")), "<null>");
}

// The returned text is the named result buffer of the engine.
void ExpectIn(const char16_t* text, const ResultText& buffer) {
  // An ASSERT stops the helper here, since dereferencing an empty buffer below would be undefined.
  ASSERT_TRUE(buffer.has_value());
  // The pointers are compared, not the texts: the result must be the buffer's own storage.
  EXPECT_EQ(text, buffer->c_str());
}

// Several functions share a buffer, so a later call can overwrite text returned earlier. Examples
// are m_strResultExtension for both extension helpers, m_strResultFormat for both format names,
// and m_strResultFile for GetFileFromFormat and FileWithoutFolderForWeb.
TEST(FileNameHelpers, ResultsLandInTheirBuffers) {
  CImagingEngine e;
  ExpectIn(ops::GetFileFolderFromFile(e, u"a/b.c"), e.m_strResultFolder);
  ExpectIn(ops::GetFileNameFromFile(e, u"a/b.c"), e.m_strResultName);
  ExpectIn(ops::GetFileExtensionFromFile(e, u"a/b.c"), e.m_strResultExtension);
  ExpectIn(ops::GetFileWithoutFolderFromFile(e, u"a/b.c"), e.m_strResultWithoutFolder);
  ExpectIn(ops::GetMIMEFromFormat(e, 3), e.m_strResultMIME);
  ExpectIn(ops::GetFileExtensionFromFormat(e, 3), e.m_strResultExtension);
  ExpectIn(ops::GetFormatAsStringFromFile(e, u"x.png"), e.m_strResultFileFormat);
  ExpectIn(ops::GetMIMEFromFile(e, u"x.png"), e.m_strResultFileMIME);
  ExpectIn(ops::GetGUID(e, true), e.m_strResultGUID);
  ExpectIn(ops::GetFileFromFormat(e, 3), e.m_strResultFile);
  FakeLoad(e, 2, 8, u"/in/a.bmp");
  ExpectIn(ops::FormatAsString(e), e.m_strResultFormat);
  ExpectIn(ops::FormatOriginalAsString(e), e.m_strResultFormat);
  ExpectIn(ops::MIME(e), e.m_strResultMIME);
  ExpectIn(ops::FileFolder(e), e.m_strResultFolder);
  ExpectIn(ops::FileName(e), e.m_strResultName);
  ExpectIn(ops::FileExtension(e), e.m_strResultExtension);
  ExpectIn(ops::FileWithoutFolder(e), e.m_strResultWithoutFolder);
  ExpectIn(ops::FilePathForWeb(e), e.m_strResultPathForWeb);
  ExpectIn(ops::FileWithoutFolderForWeb(e), e.m_strResultFile);
  // FilePath returns the stored path member itself rather than a result buffer.
  ExpectIn(ops::FilePath(e), e.m_strFilePath);
}

// The ForWeb getters take the loaded path and put the extension of m_nFormat in place of its own,
// adding one when there is none. For example, "/srv/x/archive.tar.gz" as GIF gives
// "/srv/x/archive.tar.gif".
TEST(FileNameHelpers, ForWebReplaceTheExtensionWithTheOutputFormat) {
  CImagingEngine e;
  FakeLoad(e, 1, 1, u"C:\\in\\photo.bmp");
  ops::SetWebFilter(e, true);  // BITMAP is not a web format: Format becomes JPEG
  EXPECT_EQ(e.m_nFormat, 2);
  EXPECT_EQ(U8(ops::FilePathForWeb(e)), "C:\\in\\photo.jpg");
  EXPECT_EQ(U8(ops::FileWithoutFolderForWeb(e)), "photo.jpg");

  struct Case {
    const char* path;
    int format;
    const char* pathForWeb;
    const char* withoutFolderForWeb;
  } cases[] = {
      {"/srv/a.b/noext", 3, "/srv/a.b/noext.png", "noext.png"},
      {"/srv/x/archive.tar.gz", 4, "/srv/x/archive.tar.gif", "archive.tar.gif"},
      {"name", 3, "name.png", "name.png"},
      {"name.tif", 5, "name.tif", "name.tif"},
      {"dir\\", 2, "dir\\.jpg", ".jpg"},
      // A format without an extension cuts the old one off.
      {"/a/b.png", 0, "/a/b", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The temporary from U16 lives until the end of this full expression, which covers FakeLoad
    // copying it into m_strFilePath.
    FakeLoad(e, c.format, c.format, U16(c.path).c_str());
    EXPECT_EQ(U8(ops::FilePathForWeb(e)), c.pathForWeb);
    EXPECT_EQ(U8(ops::FileWithoutFolderForWeb(e)), c.withoutFolderForWeb);
  }

  // Without a loaded file every path property is empty.
  e.ResetState();
  EXPECT_EQ(ops::FilePath(e), nullptr);
  EXPECT_EQ(ops::FileFolder(e), nullptr);
  EXPECT_EQ(ops::FileName(e), nullptr);
  EXPECT_EQ(ops::FileExtension(e), nullptr);
  EXPECT_EQ(ops::FileWithoutFolder(e), nullptr);
  EXPECT_EQ(ops::FilePathForWeb(e), nullptr);
  EXPECT_EQ(ops::FileWithoutFolderForWeb(e), nullptr);
}

// Only upper-case letters pass, so a lower-case GUID would fail the test.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The plain form is 32 hex digits; the dashed form is 36 characters with dashes at 8, 13, 18 and
// 23, the 8-4-4-4-12 grouping.
TEST(Guid, TextsAreUpperCaseHexAndNew) {
  CImagingEngine e;
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string plain = U8(ops::GetGUID(e, false));
    ASSERT_EQ(plain.size(), 32u);
    for (char c : plain) EXPECT_TRUE(IsUpperHex(c)) << plain;
    std::string dashed = U8(ops::GetGUID(e, true));
    ASSERT_EQ(dashed.size(), 36u);
    for (size_t k = 0; k < dashed.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23)
        EXPECT_EQ(dashed[k], '-') << dashed;
      else
        EXPECT_TRUE(IsUpperHex(dashed[k])) << dashed;
    }
    seen.insert(plain);
    seen.insert(dashed);
  }
  // Forty distinct texts from twenty rounds means no call repeated a value; the plain and dashed
  // forms cannot collide, as their lengths differ.
  EXPECT_EQ(seen.size(), 40u);
}

// GetFileFromFormat joins a fresh plain GUID with an extension chosen like
// GetFileExtensionFromFormat: the code's own if writable, else the current format's.
TEST(Guid, FileFromFormat) {
  CImagingEngine e;
  std::string png = U8(ops::GetFileFromFormat(e, 3));
  ASSERT_EQ(png.size(), 36u);
  EXPECT_EQ(png.substr(32), ".png");
  // The GUID part also replaced the GUID result.
  EXPECT_EQ(U8(e.m_strResultGUID->c_str()), png.substr(0, 32));
  // Not writable, nothing loaded: no extension.
  EXPECT_EQ(U8(ops::GetFileFromFormat(e, 8)).size(), 32u);
  FakeLoad(e, 22, 22);
  // With TARGA loaded, read-only Photoshop falls back to ".tga", while writable PBMRAW keeps
  // ".pbm".
  EXPECT_EQ(U8(ops::GetFileFromFormat(e, 8)).substr(32), ".tga");
  EXPECT_EQ(U8(ops::GetFileFromFormat(e, 14)).substr(32), ".pbm");
}

// Writes real encoded files into a temporary folder, so that detection reads actual content rather
// than names.
class FormatDetection : public ::testing::Test {
 protected:
  void Write(const std::string& name, FREE_IMAGE_FORMAT fif) {
    BitmapPtr b = test::MakeBitmap(8, 8, 24, 0x336699);
    // An ASSERT inside a helper only returns from Write; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(FreeImage_Save(fif, b.get(), dir.File(name).c_str(), 0));
  }
  std::u16string Path(const std::string& name) { return U16(dir.File(name)); }
  test::TempDir dir;
};

// The first two files carry a misleading extension, so their results show that content decides
// first. The extension only decides when the file is absent or its bytes are not a known image,
// and its match ignores case ("missing.JPG").
TEST_F(FormatDetection, ContentFirstThenExtension) {
  Write("picture.jpg", FIF_PNG);
  Write("photo.png", FIF_JPEG);
  Write("bild-\xC3\xA4\xE2\x82\xAC.dat", FIF_BMP);  // a UTF-8 name reaches the file system as such
  Write("plain.tif", FIF_TIFF);
  { std::ofstream(dir.File("notes.txt")) << "not an image"; }
  { std::ofstream(dir.File("text.gif")) << "not an image"; }

  struct Case {
    std::string name;
    int format;
  } cases[] = {
      {"picture.jpg", 3},  // content wins over the extension
      {"photo.png", 2},    {"bild-\xC3\xA4\xE2\x82\xAC.dat", 1},
      {"plain.tif", 5},    {"missing.gif", 4},  // no file: the extension decides
      {"missing.JPG", 2},  {"missing.psd", 8},
      {"missing.exr", 0},  // a format the table does not list
      {"missing.webp", 0}, {"missing", 0},
      {"missing.zzz", 0},  {"notes.txt", 0},
      {"text.gif", 4},  // unrecognised content: the extension decides
  };
  CImagingEngine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ops::GetFormatFromFile(Path(c.name)), c.format);
    // The name and MIME getters must agree with the table texts of the detected code.
    EXPECT_EQ(U8(ops::GetFormatAsStringFromFile(e, Path(c.name))), ToUtf8(ops::FormatName(c.format)));
    EXPECT_EQ(U8(ops::GetMIMEFromFile(e, Path(c.name))), ToUtf8(ops::FormatMIME(c.format)));
  }
}

TEST_F(FormatDetection, EmptyOddAndSpecialPaths) {
  CImagingEngine e;
  // An empty path gives code 0 and so the texts of row 0.
  EXPECT_EQ(ops::GetFormatFromFile(u""), 0);
  EXPECT_EQ(U8(ops::GetFormatAsStringFromFile(e, u"")), "");
  EXPECT_EQ(U8(ops::GetMIMEFromFile(e, u"")), "application/octet-stream");
  // A text with an embedded null names no file.
  Write("a.png", FIF_PNG);
  // If the text were cut at the null it would name the real PNG and give 3; if judged by its tail
  // it would give GIF. A result of 0 shows it is rejected as a whole.
  std::u16string withNull = Path("a.png") + std::u16string(1, u'\0') + u".gif";
  EXPECT_EQ(ops::GetFormatFromFile(withNull), 0);
  // A folder is not read; its name decides.
  std::filesystem::create_directory(dir.path() / "folder.png");
  EXPECT_EQ(ops::GetFormatFromFile(Path("folder.png")), 3);
  // A pipe is never opened (reading it would block): its name decides.
  ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  EXPECT_EQ(ops::GetFormatFromFile(Path("pipe.bmp")), 1);
}

// --- Through the object: argument conversion and the bindings ---

std::string Text(const Bstr& b) { return b.IsNull() ? std::string("<null>") : b.Utf8(); }

// Format arguments arrive as Variants. A string is matched as a format name ignoring case, a
// number is truncated (14.9 becomes 14), and a missing argument becomes code 0.
TEST(FormatComponent, ConvertsArgumentsAndCallsTheEngine) {
  CPixavonImaging o;
  {
    Bstr r;
    o.GetFileExtensionFromFormat(Variant("png"), &r);
    EXPECT_EQ(Text(r), ".png");
  }
  {
    Bstr r;
    o.GetMIMEFromFormat(Variant("Icon"), &r);  // keyword, not name
    EXPECT_EQ(Text(r), "image/vnd.microsoft.icon");
  }
  {
    Bstr r;
    o.GetFileExtensionFromFormat(Variant(14.9), &r);  // numbers truncate
    EXPECT_EQ(Text(r), ".pbm");
  }
  {
    Bstr r;
    // Code 0 is not writable and nothing is loaded, so the fallback is format 0 and its empty
    // extension.
    o.GetFileExtensionFromFormat(Missing(), &r);
    EXPECT_EQ(Text(r), "");
  }
  {
    Bstr r;
    o.GetGUID(Variant(true), &r);
    EXPECT_EQ(Text(r).size(), 36u);
    // A missing flag counts as false, giving the undashed 32-character form.
    o.GetGUID(Missing(), &r);
    EXPECT_EQ(Text(r).size(), 32u);
  }
  {
    int v = -1;
    o.GetFormatFromString(Bstr("Png"), &v);
    EXPECT_EQ(v, 3);
    o.GetFormatFromString(Bstr("JPG"), &v);
    EXPECT_EQ(v, 0);
    // A null Bstr gives code 0 rather than an error.
    o.GetFormatFromString(nullptr, &v);
    EXPECT_EQ(v, 0);
  }
  {
    VARIANT_BOOL ok = PX_VARIANT_TRUE;
    o.SetFormat(Variant("TIFF"), &ok);  // nothing loaded
    EXPECT_EQ(ok, PX_VARIANT_FALSE);
    // SetFormatDefault needs no image, so the same text succeeds here, and reading the default
    // back gives 5, the TIFF code.
    o.SetFormatDefault(Variant("TIFF"), &ok);
    EXPECT_EQ(ok, PX_VARIANT_TRUE);
    int f = 0;
    o.get_FormatDefault(&f);
    EXPECT_EQ(f, 5);
    o.SetFormatDefault(Variant("Photoshop"), &ok);
    EXPECT_EQ(ok, PX_VARIANT_FALSE);
  }
  {
    Bstr r;
    EXPECT_EQ(o.get_FormatAsString(nullptr), PX_E_POINTER);
    EXPECT_EQ(o.get_FormatAsString(&r), PX_S_OK);
    EXPECT_EQ(Text(r), "<null>");  // nothing loaded: the null text
    // Unlike the property getter above, this method accepts a null output pointer and still
    // reports PX_S_OK.
    EXPECT_EQ(o.GetFileNameFromFile(Bstr("C:\\x\\archive.tar.gz"), nullptr), PX_S_OK);
    o.GetFileNameFromFile(Bstr("C:\\x\\archive.tar.gz"), &r);
    EXPECT_EQ(Text(r), "archive.tar");
  }
}

// Each member of the family needs both an entry in the member index and a binding for its dispatch
// id, or a late-bound call by that name has nothing to run.
TEST(FormatComponent, EveryMemberOfTheFamilyIsBound) {
  for (const char* name : {"FormatAsString",
                           "FormatOriginalAsString",
                           "MIME",
                           "SetFormat",
                           "SetFormatDefault",
                           "IsSupported",
                           "IsSupportedOriginal",
                           "GetFormatFromString",
                           "GetFileExtensionFromFormat",
                           "GetMIMEFromFormat",
                           "GetFormatFromFile",
                           "GetFormatAsStringFromFile",
                           "GetMIMEFromFile",
                           "GetGUID",
                           "GetFileFromFormat",
                           "GetFileFolderFromFile",
                           "GetFileNameFromFile",
                           "GetFileExtensionFromFile",
                           "GetFileWithoutFolderFromFile",
                           "FilePath",
                           "FileFolder",
                           "FileName",
                           "FileExtension",
                           "FileWithoutFolder",
                           "FilePathForWeb",
                           "FileWithoutFolderForWeb"}) {
    const MemberInfo* info = FindMember(std::string_view(name));
    ASSERT_NE(info, nullptr) << name;
    EXPECT_NE(FindBinding(info->dispid), nullptr) << name;
  }
}

TEST(FormatComponent, LateBoundCallByName) {
  CPixavonImaging o;
  int32_t id = 0;
  // The name is given in lower case, so the lookup ignores case.
  ASSERT_EQ(CPixavonImaging::GetIDsOfNames(u"getmimefromfile", &id), PX_S_OK);
  Variant args[] = {Variant("missing.gif")};  // bWebFilter left out
  Variant result;
  // Only one argument is passed and the call still succeeds; as the file does not exist, its
  // ".gif" extension decides the MIME.
  ASSERT_EQ(o.Invoke(id, DISPATCH_METHOD, args, 1, nullptr, 0, &result), PX_S_OK);
  EXPECT_EQ(result.Text(), "image/gif");
}

}  // namespace
}  // namespace pixavon
