// Decoder guards: what every path that decodes outside bytes checks before a
// decoder sees them (loading, file examination, EXIF from a file, second
// images and the File* members all go through GuardDecoderInput).
//
// FreeImage's decoders trust their headers: some write past their buffers or
// through a null pointer on a forged field, some loop forever on a truncated
// file, and some allocate what the header declares (gigabytes for a file of a
// few bytes) before finding the data missing. So, per format, the header is
// read here first: the declared size must have sides of 1 to 65536 pixels,
// at most the policy's max_input_pixels pixels, and fit in memory; the fields
// a decoder trusts must be consistent with the bytes there are. Each guard in
// guards.cpp names the fault it prevents and the test that shows it.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "platform/http.h"

namespace pixavon {

// Checks `size` bytes about to be decoded as `format` (format table value)
// with FreeImage format `fif` and load flags `flags`. False, with the reason
// in `why` (Policy, TooLarge, OutOfMemory or Decoder), when they must not be
// decoded. Formats the guards do not know are checked by a header-only load
// where FreeImage offers one.
bool GuardDecoderInput(int format, FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, LastError& why);

// The reason of a failed download as a failure of the member.
void DownloadFailureReason(const DownloadFailure& failure, LastError& why);

// A download for a member under the policy's limits, of at most the first
// `mostBytes` bytes when it needs no more (0: the whole body): false, with the
// reason noted (NoteFailure: the policy's refusal named as such, a time-out,
// a body too large, a network failure), when it fails or the body is empty.
bool DownloadNoted(std::u16string_view url, std::vector<uint8_t>& body, uint64_t mostBytes = 0);

// The check of a decoded (or header-only) image's size: sides of 1 to 65536
// and at most the policy's max_input_pixels. False with the reason in `why`.
bool GuardDecodedSize(uint64_t width, uint64_t height, LastError& why);

// Reads `n` bytes at `offset` of a source into `buffer`; false when the
// source holds fewer.
using SourceReader = std::function<bool(uint64_t offset, uint8_t* buffer, size_t n)>;

// The structure checks of Photoshop, icon and JPEG files (part of
// GuardDecoderInput): false when a Photoshop or icon file describes pixel
// data that its bytes do not hold or that cannot be decoded into the rows it
// declares, or a JPEG file's Exif block declares a directory larger than the
// block. Every other format gives true.
bool DecoderInputIntact(FREE_IMAGE_FORMAT fif, const SourceReader& read, uint64_t size);

// The TIFF structure of an Exif block: every directory's entry table must lie
// inside the block.
bool ExifDirectoriesFit(const uint8_t* tiff, size_t n);

}  // namespace pixavon
