#include "io/exif.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <thread>

#include "engine/properties.h"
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
// The text of a result, "<none>" for no text.
std::string T(const char16_t* s) { return s ? ToUtf8(s) : std::string("<none>"); }

// FreeImage's readable texts for the camera segment of the fixture; "<none>"
// for the tags it does not hold.
struct Expected {
  ExifField field;
  const char* text;
} kCamera[] = {
    {ExifField::DateTaken, "2021:06:15 14:30:05"},
    {ExifField::Copyright, "Test Shots"},
    {ExifField::HorizontalResolution, "<none>"},
    {ExifField::VerticalResolution, "<none>"},
    {ExifField::Compression, "<none>"},
    {ExifField::ResolutionUnit, "<none>"},
    {ExifField::CompressedBitsPerPixel, "<none>"},
    {ExifField::Orientation, "right side, top"},
    {ExifField::CameraMaker, "PixCam"},
    {ExifField::CameraModel, "PX-100"},
    {ExifField::FStop, "F2.8"},
    {ExifField::ExposureTime, "1/250 sec"},
    {ExifField::ExposureBias, "<none>"},
    {ExifField::ISOSpeed, "200"},
    {ExifField::FocalLength, "50.0 mm"},
    {ExifField::MaxAperture, "<none>"},
    {ExifField::MeteringMode, "<none>"},
    {ExifField::SubjectDistance, "<none>"},
    {ExifField::FlashMode, "Flash did not fire, compulsory flash mode"},
    {ExifField::FlashEnergy, "<none>"},
    {ExifField::LightSource, "<none>"},
    {ExifField::ProgramMode, "<none>"},
    {ExifField::Version, "0231"},
};

class ExifFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFreeImage();
    ASSERT_TRUE(WriteFileBytes(camera, InsertSegment(MakeJpeg(32, 16, TJSAMP_420), CameraExifSegment())));
    ASSERT_TRUE(WriteFileBytes(plain, MakeJpeg(32, 16, TJSAMP_420)));
  }
  TempDir dir;
  std::string camera = dir.File("camera.jpg"), plain = dir.File("plain.jpg");
  CImagingEngine e;
};

}  // namespace

TEST(ExifKeys, TheNamedMembersReadTheseTags) {
  const char* keys[] = {"DateTime",
                        "Copyright",
                        "XResolution",
                        "YResolution",
                        "Compression",
                        "ResolutionUnit",
                        "CompressedBitsPerPixel",
                        "Orientation",
                        "Make",
                        "Model",
                        "FNumber",
                        "ExposureTime",
                        "ExposureBiasValue",
                        "ISOSpeedRatings",
                        "FocalLength",
                        "MaxApertureValue",
                        "MeteringMode",
                        "SubjectDistance",
                        "Flash",
                        "FlashEnergy",
                        "LightSource",
                        "ExposureProgram",
                        "ExifVersion"};
  for (int i = 0; i <= int(ExifField::Version); ++i) EXPECT_EQ(ToUtf8(ExifKey(ExifField(i))), keys[i]) << i;
}

// The same texts from the working image, the record and the file.
TEST_F(ExifFiles, CameraTextsInAllThreeForms) {
  ASSERT_TRUE(ops::LoadFromFile(e, U(camera), 0, false, false));
  for (const Expected& x : kCamera) {
    SCOPED_TRACE(ToUtf8(ExifKey(x.field)));
    EXPECT_EQ(T(ops::Exif(e, x.field)), x.text);
    EXPECT_EQ(T(ops::GetExifFieldFromFile(e, U(camera), x.field, false)), x.text);
  }
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(camera), false));
  for (const Expected& x : kCamera) EXPECT_EQ(T(ops::ExifFromInfo(e, x.field)), x.text) << x.text;

  // Texts go to their buffers: the record's own, or the engine's EXIF buffer.
  const char16_t* fromInfo = ops::ExifFromInfo(e, ExifField::CameraModel);
  ASSERT_NE(fromInfo, nullptr);
  EXPECT_EQ(fromInfo, e.m_pInfo->m_strExif->c_str());
  const char16_t* fromImage = ops::Exif(e, ExifField::CameraMaker);
  ASSERT_NE(fromImage, nullptr);
  EXPECT_EQ(fromImage, e.m_strResultExif->c_str());
  EXPECT_EQ(T(fromInfo), "PX-100");  // the record's text survives the other call

  // The general members take the key from the caller; a web filter passes a JPEG.
  EXPECT_EQ(T(ops::GetExif(e, u"Model")), "PX-100");
  EXPECT_EQ(T(ops::GetExifFromInfo(e, u"ISOSpeedRatings")), "200");
  EXPECT_EQ(T(ops::GetExifFromFile(e, U(camera), u"FNumber", true)), "F2.8");
}

TEST_F(ExifFiles, EmptyTextWhenThereIsNothingToRead) {
  // Nothing loaded, no record.
  EXPECT_EQ(ops::Exif(e, ExifField::CameraMaker), nullptr);
  EXPECT_EQ(ops::ExifFromInfo(e, ExifField::CameraMaker), nullptr);
  // A JPEG without EXIF, and an image made with Create.
  ASSERT_TRUE(ops::LoadFromFile(e, U(plain), 0, false, false));
  EXPECT_EQ(ops::Exif(e, ExifField::CameraMaker), nullptr);
  ASSERT_TRUE(ops::Create(e, 10, 10, true, -1, -1, 0));
  for (const Expected& x : kCamera) EXPECT_EQ(ops::Exif(e, x.field), nullptr);

  ASSERT_TRUE(ops::LoadFromFile(e, U(camera), 0, false, false));
  // Keys that no model holds, the empty key, a key with an embedded null.
  EXPECT_EQ(ops::GetExif(e, u"NoSuchTag"), nullptr);
  EXPECT_EQ(ops::GetExif(e, u""), nullptr);
  EXPECT_EQ(ops::GetExif(e, std::u16string(u"Make\0x", 6)), nullptr);
  EXPECT_EQ(ops::GetExif(e, u"make"), nullptr);  // keys are exact
  // A failed file read clears the buffer: no text from the previous call.
  ASSERT_NE(ops::GetExif(e, u"Make"), nullptr);
  EXPECT_EQ(ops::GetExifFromFile(e, U(dir.File("missing.jpg")), u"Make", false), nullptr);
  EXPECT_EQ(e.m_strResultExif, std::nullopt);
  EXPECT_EQ(ops::GetExifFromFile(e, u"", u"Make", false), nullptr);
  EXPECT_EQ(ops::GetExifFromFile(e, U(camera), u"", false), nullptr);
  // With the web filter argument a TIFF is not even decoded.
  std::string tiff = dir.File("plain.tif");
  BitmapPtr bmp = MakeBitmap(8, 8, 24);
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bmp.get(), tiff.c_str(), 0));
  EXPECT_EQ(ops::GetExifFromFile(e, U(tiff), u"Make", true), nullptr);
  // The record: a failed examination leaves one without an image.
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(camera), false));
  EXPECT_FALSE(ops::GetInfoFromFile(e, U(dir.File("missing.jpg")), false));
  EXPECT_EQ(ops::GetExifFromInfo(e, u"Make"), nullptr);
  // Loading a file destroys the record (and its EXIF) but reads the new image's.
  ASSERT_TRUE(ops::GetInfoFromFile(e, U(camera), false));
  ASSERT_TRUE(ops::LoadFromFile(e, U(plain), 0, false, false));
  EXPECT_EQ(ops::ExifFromInfo(e, ExifField::CameraMaker), nullptr);
}

// Keys are looked up in every metadata model, not only EXIF: a JPEG comment
// is read from the comments model.
TEST_F(ExifFiles, OtherModels) {
  const char comment[] = "taken on a test bench";
  // A COM segment: marker, 16-bit length (itself included), the text.
  std::string segment = std::string("\xFF\xFE\x00", 3) + char(sizeof comment - 1 + 2) + comment;
  Bytes com(segment.begin(), segment.end());
  std::string file = dir.File("comment.jpg");
  ASSERT_TRUE(WriteFileBytes(file, InsertSegment(ReadFileBytes(camera), com)));
  EXPECT_EQ(T(ops::GetExifFromFile(e, U(file), u"Comment", false)), comment);
  EXPECT_EQ(T(ops::GetExifFromFile(e, U(file), u"Make", false)), "PixCam");
}

// FreeImage renders every tag into one process-wide buffer; objects on
// different threads must still each get their own text.
TEST_F(ExifFiles, ObjectsOnSeveralThreads) {
  std::string other = dir.File("other.jpg");
  ASSERT_TRUE(WriteFileBytes(other, InsertSegment(MakeJpeg(16, 16, TJSAMP_444),
                                                  BuildExifSegment({ExifAscii(0x010F, std::string(300, 'Q'))}, {}))));
  auto worker = [](std::string file, std::string expected, int* wrong) {
    CImagingEngine engine;
    if (!ops::GetInfoFromFile(engine, ToUtf16(file), false)) {
      *wrong = -1;
      return;
    }
    for (int i = 0; i < 3000; ++i)
      if (T(ops::ExifFromInfo(engine, ExifField::CameraMaker)) != expected) ++*wrong;
  };
  int wrongA = 0, wrongB = 0;
  std::thread a(worker, camera, "PixCam", &wrongA), b(worker, other, std::string(300, 'Q'), &wrongB);
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
}

TEST_F(ExifFiles, ThroughTheObject) {
  CPixavonImaging o;
  VARIANT_BOOL ok = PX_VARIANT_FALSE;
  Bstr text;
  EXPECT_EQ(o.get_ExifCameraMaker(&text), PX_S_OK);
  EXPECT_TRUE(text.IsNull());
  ASSERT_EQ(o.LoadFromFile(Bstr(camera.c_str()), Missing(), Missing(), Missing(), &ok), PX_S_OK);
  ASSERT_EQ(ok, PX_VARIANT_TRUE);
  EXPECT_EQ(o.get_ExifCameraMaker(&text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "PixCam");
  EXPECT_EQ(o.GetExif(Bstr("ExposureTime"), &text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "1/250 sec");
  EXPECT_EQ(o.GetExif(nullptr, &text), PX_S_OK);
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(o.GetExifFStopFromFile(Bstr(camera.c_str()), Missing(), &text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "F2.8");
  EXPECT_EQ(o.GetExifFromFile(Bstr(camera.c_str()), Bstr("Model"), Variant(false), &text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "PX-100");
  ASSERT_EQ(o.GetInfoFromFile(Bstr(camera.c_str()), Missing(), &ok), PX_S_OK);
  EXPECT_EQ(o.get_ExifDateTakenFromInfo(&text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "2021:06:15 14:30:05");
  EXPECT_EQ(o.GetExifFromInfo(Bstr("Flash"), &text), PX_S_OK);
  EXPECT_EQ(text.Utf8(), "Flash did not fire, compulsory flash mode");
  EXPECT_EQ(o.get_ExifVersion(nullptr), PX_E_POINTER);
  EXPECT_EQ(o.get_ExifVersionFromInfo(nullptr), PX_E_POINTER);

  // Every named member in all three forms is reachable by name.
  for (int i = 0; i <= int(ExifField::Version); ++i) {
    static const char* names[] = {"DateTaken",
                                  "Copyright",
                                  "HorizontalResolution",
                                  "VerticalResolution",
                                  "Compression",
                                  "ResolutionUnit",
                                  "CompressedBitsPerPixel",
                                  "Orientation",
                                  "CameraMaker",
                                  "CameraModel",
                                  "FStop",
                                  "ExposureTime",
                                  "ExposureBias",
                                  "ISOSpeed",
                                  "FocalLength",
                                  "MaxAperture",
                                  "MeteringMode",
                                  "SubjectDistance",
                                  "FlashMode",
                                  "FlashEnergy",
                                  "LightSource",
                                  "ProgramMode",
                                  "Version"};
    std::u16string name = U(names[i]);
    std::string expected = kCamera[i].text;
    // A fresh result for each call: Invoke writes its result without clearing what was there.
    auto invoke = [&](const std::u16string& member, uint16_t kind, const Variant* args, uint32_t count) {
      int32_t id = 0;
      Variant result;
      EXPECT_EQ(CPixavonImaging::GetIDsOfNames(member, &id), PX_S_OK) << names[i];
      EXPECT_EQ(o.Invoke(id, kind, args, count, nullptr, 0, &result), PX_S_OK) << names[i];
      EXPECT_EQ(result.vt, PX_VT_BSTR) << names[i];
      return result.Text().empty() ? std::string("<none>") : result.Text();
    };
    EXPECT_EQ(invoke(u"Exif" + name, DISPATCH_PROPERTYGET, nullptr, 0), expected) << names[i];
    EXPECT_EQ(invoke(u"Exif" + name + u"FromInfo", DISPATCH_PROPERTYGET, nullptr, 0), expected) << names[i];
    Variant args[] = {Variant(camera.c_str())};
    EXPECT_EQ(invoke(u"GetExif" + name + u"FromFile", DISPATCH_METHOD, args, 1), expected) << names[i];
  }
}
