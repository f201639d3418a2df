// Whole-file reads and writes on regular files.
//
// Reads and replacements touch regular files only: a folder, a pipe or a
// device is refused without reading or writing, so that a call can neither
// block nor run forever. A replacement never leaves a half-written file
// behind: the bytes go to a temporary file in the destination's folder,
// which is renamed over the destination once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixavon {

// A path as the operating system takes it: UTF-8. False for a path with an
// embedded NUL (which would name another file) or an unpaired surrogate
// (which has no UTF-8 form).
bool ToSystemPath(std::u16string_view path, std::string& out);

// The whole content of a regular file (at least one byte). False for
// anything else, an empty file, or a read error; `error` (when given) then
// receives why: "no such file: PATH", "not a regular file: PATH", "empty
// file: PATH" or "cannot read PATH: <the system's error text>".
bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& out, std::string* error = nullptr);

// The first bytes (at most `max`, at least one) of a regular file, read
// without blocking: false for a pipe, a device, a folder or an empty file.
bool ReadRegularFileHead(const std::string& path, size_t max, std::vector<unsigned char>& out);

// Whether `path` names a regular file (checked through an open that cannot
// block, so a pipe is refused rather than waited on).
bool IsRegularFile(const std::string& path);

// Whether a replacement waits until the bytes are on the disk (fsync) before
// the rename: files rewritten in place from their own content need it, so
// that a crash cannot lose both the old and the new version.
enum class WriteDurability { kRenameOnly, kSynced };

// Writes `size` bytes to `destination`, replacing it when it exists. An
// existing destination keeps its permissions (and its owner where allowed);
// a symbolic link keeps pointing where it did and the file it names is
// replaced; a new file gets the permissions of the process's umask. False
// (and the destination untouched) when the destination is not a regular
// file, cannot be written, or a write fails. When the destination's folder
// does not allow a temporary file next to it, a writable existing file is
// rewritten in place instead: the new size is reserved in the file first
// (fallocate), so a full disk refuses the write before any old byte is
// overwritten; where no reservation can be made the write is refused.
// Temporary files are created exclusively (O_EXCL: never through a link).
bool ReplaceFile(const std::string& destination, const unsigned char* data, size_t size, WriteDurability durability);

// Tests only: makes the creation of temporary files fail as in a folder that
// takes no new files (EACCES), to reach the in-place rewrite.
void SetTemporaryFileFaultForTesting(bool fail);

}  // namespace pixavon
