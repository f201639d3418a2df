// Whole-file reads and replacements under faults: pipes never block a path
// member, and a write that cannot finish never damages the old file.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "filters/convolution.h"
#include "platform/text.h"
#include "support/test_support.h"
#include "text/font_collection.h"

namespace pixavon {
namespace {

std::vector<unsigned char> Content(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Every path member opens a pipe without blocking and refuses it (a
// blocking open would wait here for a writer that never comes).
TEST(FilesUnderFaults, PipesAreRefusedWithoutBlocking) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(ReadRegularFile(fifo, bytes));
  EXPECT_FALSE(ReadRegularFileHead(fifo, 10, bytes));
  EXPECT_FALSE(IsRegularFile(fifo));
  EXPECT_FALSE(IsRegularFile(dir.path().string()));

  CImagingEngine e;
  e.m_pImage.reset(FreeImage_Allocate(4, 4, 24));
  EXPECT_FALSE(ops::FilterCustomFromFile(e, ToUtf16(fifo), Region{}));
  EXPECT_FALSE(ops::LoadFont(e, ToUtf16(fifo), FontSettingArgs{}));
}

// The folder takes no temporary file and the disk fills during the write
// (a file-size limit stands in for the full disk): the old file stays whole.
TEST(FilesUnderFaults, FullDiskNeverDamagesTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.File("old.png");
  const std::vector<unsigned char> old(1000, 'A'), next(5000, 'B'), shorter(10, 'C');
  ASSERT_TRUE(ReplaceFile(path, old.data(), old.size(), WriteDurability::kRenameOnly));

  SetTemporaryFileFaultForTesting(true);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = 3000;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool wrote = ReplaceFile(path, next.data(), next.size(), WriteDurability::kRenameOnly);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Content(path), old);

  // With room, the in-place rewrite writes the new bytes, longer or shorter.
  EXPECT_TRUE(ReplaceFile(path, next.data(), next.size(), WriteDurability::kRenameOnly));
  EXPECT_EQ(Content(path), next);
  EXPECT_TRUE(ReplaceFile(path, shorter.data(), shorter.size(), WriteDurability::kRenameOnly));
  EXPECT_EQ(Content(path), shorter);
  SetTemporaryFileFaultForTesting(false);
}

// A link where the destination should be is replaced through, never
// followed by the temporary file; a link to a pipe is refused.
TEST(FilesUnderFaults, LinksToPipesAreRefused) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe"), link = dir.File("link.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  const std::vector<unsigned char> data(10, 'x');
  EXPECT_FALSE(ReplaceFile(link, data.data(), data.size(), WriteDurability::kRenameOnly));
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(ReadRegularFile(link, bytes));
}

}  // namespace
}  // namespace pixavon
