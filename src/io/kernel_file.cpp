/*
 * Parses 54-byte big-endian convolution kernel files read from a regular file's head or a
 * download; both paths hand the bytes to ParseKernelFile.
 */
#include "io/kernel_file.h"

#include <vector>

#include "engine/error.h"
#include "io/guards.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/text.h"

namespace pixavon {

bool ParseKernelFile(const uint8_t* b, size_t size, Kernel5& kernel, int32_t& scale, int32_t& offset) {
  if (!b || size < kKernelFileSize) return false;
  // Going through int16_t gives signed values: bytes 0xFF 0xFE read as -2.
  auto be16 = [&](size_t at) { return int32_t(int16_t(uint16_t(b[at] << 8 | b[at + 1]))); };
  for (size_t r = 0; r < 5; ++r)
    for (size_t c = 0; c < 5; ++c) kernel[5 * r + c] = be16(10 * r + 2 * c);
  scale = be16(50);
  offset = be16(52);
  return true;
}

bool ReadKernelFile(std::u16string_view path, KernelFile& out) {
  if (path.empty()) return false;
  std::vector<unsigned char> bytes;
  if (!ReadRegularFileHead(ToUtf8(path), kKernelFileSize, bytes)) return false;
  return ParseKernelFile(bytes.data(), bytes.size(), out.kernel, out.scale, out.offset);
}

bool DownloadKernelFile(std::u16string_view url, KernelFile& out) {
  std::vector<uint8_t> body;
  // The transfer stops one byte past the kernel's: enough to tell a body of
  // exactly 54 bytes from a longer one.
  if (!DownloadNoted(url, body, kKernelFileSize + 1)) return false;
  // A 55-byte body, the most the transfer fetches, means the file is longer than 54 bytes.
  if (body.size() != kKernelFileSize)
    return NoteFailure(ErrorCode::BadArgument,
                       "the kernel file holds " + std::to_string(body.size()) + " bytes, not 54");
  return ParseKernelFile(body.data(), body.size(), out.kernel, out.scale, out.offset);
}

}  // namespace pixavon
