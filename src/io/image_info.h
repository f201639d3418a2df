// File information: facts about an image file (or a URL's image) read without
// making it the working image.
//
// CImageInfo is the record of one examined file. GetInfoFromFile and
// GetInfoFromURL replace the engine's record (m_pInfo) and the *FromInfo
// properties read it; ResetState (Reset and every load) destroys it. The
// Get*FromFile members fill a temporary record and keep only their answer.
//
// The numbers are those FreeImage reports for the decoded file, without the
// normalisation a load does (a palette GIF reports 8 bits, a CMYK JPEG 32).
// The record keeps the decoded image so that its EXIF can be read later.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

class CImageInfo {
 public:
  // Clears the record: no image, no texts, every number and flag 0.
  void Clear();
  // Clears the record, then fills it from a path or (when the path is empty)
  // a URL. With bWebFilter only JPEG, PNG and GIF files are accepted. False on
  // failure, with the record left cleared (and, when a guard refused the
  // input, the reason in `why`).
  bool Fill(std::u16string_view path, std::u16string_view url, bool bWebFilter, LastError* why = nullptr);

  BitmapPtr m_pImage;
  ResultText m_strFilePath;  // the path given; empty for a URL
  ResultText m_strExif;      // result text of the EXIF members that read the record
  int32_t m_nFormat = 0;
  uint32_t m_nWidth = 0, m_nHeight = 0, m_nBitsPerPixel = 0, m_nFrames = 0;
  bool m_bIsCMYK = false, m_bIsAnimated = false, m_bHasMultipleFrames = false;
};

namespace ops {

// Replace the engine's record with a new one filled from the file or URL;
// even a failed call leaves an (empty) record.
bool GetInfoFromFile(CImagingEngine& e, std::u16string_view strFile, bool bWebFilter);
bool GetInfoFromURL(CImagingEngine& e, std::u16string_view strURL, bool bWebFilter);

// The record's facts: 0, false or no text without a record.
int FormatFromInfo(const CImagingEngine& e);
unsigned WidthFromInfo(const CImagingEngine& e);
unsigned HeightFromInfo(const CImagingEngine& e);
unsigned BitsPerPixelFromInfo(const CImagingEngine& e);
unsigned FramesFromInfo(const CImagingEngine& e);
float MegaPixelsFromInfo(const CImagingEngine& e);
bool IsCMYKFromInfo(const CImagingEngine& e);
bool IsAnimatedFromInfo(const CImagingEngine& e);
bool HasMultipleFramesFromInfo(const CImagingEngine& e);
// The record's format is writable with the engine's web filter.
bool IsSupportedFromInfo(const CImagingEngine& e);
const char16_t* FormatAsStringFromInfo(CImagingEngine& e);
const char16_t* MIMEFromInfo(CImagingEngine& e);
const char16_t* FilePathFromInfo(CImagingEngine& e);
const char16_t* FileFolderFromInfo(CImagingEngine& e);
const char16_t* FileNameFromInfo(CImagingEngine& e);
const char16_t* FileExtensionFromInfo(CImagingEngine& e);
const char16_t* FileWithoutFolderFromInfo(CImagingEngine& e);

// One-shot questions about a file (a temporary record); 0 or false when the
// file cannot be examined.
unsigned GetWidthFromFile(std::u16string_view strFile, bool bWebFilter);
unsigned GetHeightFromFile(std::u16string_view strFile, bool bWebFilter);
unsigned GetBitsPerPixelFromFile(std::u16string_view strFile, bool bWebFilter);
unsigned GetFramesFromFile(std::u16string_view strFile, bool bWebFilter);
float GetMegaPixelsFromFile(std::u16string_view strFile, bool bWebFilter);
bool GetIsCMYKFromFile(std::u16string_view strFile, bool bWebFilter);
bool GetIsAnimatedFromFile(std::u16string_view strFile, bool bWebFilter);
bool GetHasMultipleFramesFromFile(std::u16string_view strFile, bool bWebFilter);
// The file's format is writable with the engine's web filter.
bool GetIsSupportedFromFile(const CImagingEngine& e, std::u16string_view strFile, bool bWebFilter);

}  // namespace ops
}  // namespace pixavon
