// The image libraries' own messages never reach standard error: saving a
// JPEG with EXIF as TIFF makes libtiff complain about tags it does not know
// (some fifty lines with its default handlers); they go to the host's log
// handler instead, or nowhere.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "io/load.h"
#include "io/save.h"
#include "pixavon/log.h"
#include "platform/text.h"
#include "support/jpeg_fixture.h"
#include "support/test_support.h"

using namespace pixavon;
using namespace pixavon::test;

namespace {

// Everything written to file descriptor 2 while f runs.
template <typename F>
std::string StandardErrorOf(F&& f) {
  std::fflush(stderr);
  FILE* sink = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(sink), 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += char(c);
  std::fclose(sink);
  return text;
}

struct Heard {
  std::vector<std::string> lines;
};

void Listen(void* user, int32_t level, const char* source, const char* text) {
  static_cast<Heard*>(user)->lines.push_back(std::to_string(level) + " " + source + ": " + text);
}

}  // namespace

TEST(LibraryMessages, TiffSaveOfAJpegWithExifKeepsStandardErrorEmpty) {
  TempDir dir;
  const std::string jpeg = dir.File("camera.jpg");
  ASSERT_TRUE(WriteFileBytes(jpeg, InsertSegment(MakeJpeg(64, 48, TJSAMP_420), CameraExifSegment())));
  for (bool withHandler : {false, true}) {
    Heard heard;
    pxSetLogHandler(withHandler ? Listen : nullptr, &heard);
    bool saved = false;
    const std::string err = StandardErrorOf([&] {
      CImagingEngine e;
      ASSERT_TRUE(ops::LoadFromFile(e, ToUtf16(jpeg), 0, false, false));
      saved = ops::SaveToFile(e, ToUtf16(dir.File(withHandler ? "b.tif" : "a.tif")), 0, 0, {});
    });
    pxSetLogHandler(nullptr, nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(err, "") << (withHandler ? "with" : "without") << " a handler";
    if (withHandler) {
      // What used to go to standard error reaches the handler.
      EXPECT_TRUE(std::any_of(heard.lines.begin(), heard.lines.end(),
                              [](const std::string& l) { return l.find("unknown tag") != std::string::npos; }))
          << heard.lines.size() << " messages";
    }
  }
}
