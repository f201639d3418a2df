// What output carries of a picture's metadata: the option metadata (the
// policy's setting; strict turns on private).
//
//   keep       everything the bitmap carries (the default)
//   private    no GPS, maker notes, serial numbers of body and lens, owner
//              name, unique image and document ids, nor the location fields
//              of XMP and IPTC; orientation, dates, copyright and the ICC
//              profile stay
//   strip      only the ICC profile stays
//   strip-all  nothing stays
//
// The writers write what the bitmap they are handed carries, so the level is
// applied to that bitmap (a copy, never the working image) before any
// writer runs (io/save.cpp), and to the bytes of a JPEG the whole-file
// members turn without decoding (compose/file_ops.cpp). The Exif block and
// the XMP packet are read and written again with exiv2.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/policy.h"

namespace pixavon {

// The level in force (the policy's metadata setting).
Policy::Metadata OutputMetadataLevel();

// Applies `level` to the metadata of `bitmap` in place; keep changes nothing.
// Metadata that cannot be read (a damaged Exif block or XMP packet) is
// dropped under private rather than passed on unfiltered.
void ApplyOutputMetadata(FIBITMAP* bitmap, Policy::Metadata level);

// The same for a JPEG file written without decoding: its Exif, XMP, IPTC
// and comment segments are rewritten (the ICC profile is kept but by
// strip-all). False when the file cannot be read or written.
bool ApplyOutputMetadataToJpegFile(const std::string& path, Policy::Metadata level);

}  // namespace pixavon
