// Custom convolution kernel files: 25 big-endian 16-bit kernel values row
// after row, then the scale and the offset (54 bytes; bytes past them are
// ignored). Read here from a file or a URL; the convolution filter
// (filters/convolution.h) only ever sees the parsed kernel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pixavon {

// A 5x5 kernel, element 5r + c at row r, column c.
using Kernel5 = std::array<int32_t, 25>;

inline constexpr size_t kKernelFileSize = 54;

// A kernel file's contents.
struct KernelFile {
  Kernel5 kernel{};
  int32_t scale = 0;
  int32_t offset = 0;
};

// Parses the first 54 bytes; false when there are fewer.
bool ParseKernelFile(const uint8_t* bytes, size_t size, Kernel5& kernel, int32_t& scale, int32_t& offset);

// Reads a kernel file: only a regular file, opened without blocking (a pipe
// would hold the call). False when the path is empty, the file cannot be
// opened or holds fewer than 54 bytes.
bool ReadKernelFile(std::u16string_view path, KernelFile& out);

// Downloads a kernel file; false unless the body is exactly 54 bytes long.
bool DownloadKernelFile(std::u16string_view url, KernelFile& out);

}  // namespace pixavon
