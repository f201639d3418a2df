// Writes the seed corpora of the fuzz targets, made by our own code: a small
// picture in every format FreeImage writes, a serialized stream, Base64 text,
// points, kernels and script lines. Usage: make_seeds DIR (one folder a target).
#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/bitmaps.h"
#include "io/serialized.h"

namespace fs = std::filesystem;

namespace {

// The target folder is created first, so every target gets its own folder; a file that cannot be
// opened is skipped without a report.
void Write(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  if (FILE* f = std::fopen((dir / name).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

void WriteText(const fs::path& dir, const std::string& name, const std::string& text) {
  Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// An empty vector means the writer failed; the bytes are copied out before the memory stream is
// closed, because closing it frees the buffer AcquireMemory pointed at.
std::vector<uint8_t> Encode(FIBITMAP* b, FREE_IMAGE_FORMAT fif, int flags = 0) {
  std::vector<uint8_t> out;
  FIMEMORY* m = FreeImage_OpenMemory();
  if (FreeImage_SaveToMemory(fif, b, m, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m, &data, &size);
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(m);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the root folder, is accepted; anything else exits with 2.
  if (argc != 2) return 2;
  const fs::path root = argv[1];
  FreeImage_Initialise(FALSE);
  pixavon::BitmapPtr picture(FreeImage_Allocate(13, 9, 24));
  for (unsigned y = 0; y < 9; ++y) {
    BYTE* p = FreeImage_GetScanLine(picture.get(), int(y));
    // A gradient whose bytes wrap modulo 256, e.g. x = 1, y = 1 gives 17 + 29 = 46.
    for (unsigned x = 0; x < 13 * 3; ++x) p[x] = BYTE(x * 17 + y * 29);
  }
  // The same picture at 32, 8 and float RGB depths, so writers that refuse 24 bits still produce a
  // seed.
  pixavon::BitmapPtr alpha(FreeImage_ConvertTo32Bits(picture.get()));
  pixavon::BitmapPtr grey(FreeImage_ConvertTo8Bits(picture.get()));
  pixavon::BitmapPtr rgbf(FreeImage_ConvertToRGBF(picture.get()));
  std::vector<uint8_t> png, jpeg;
  for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
    const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(i);
    // FreeImage's WebP and JPEG-XR writers free memory they do not own.
    if (!FreeImage_FIFSupportsWriting(fif) || fif == FIF_WEBP || fif == FIF_JXR) continue;
    for (FIBITMAP* b : {picture.get(), alpha.get(), grey.get(), rgbf.get()}) {
      // The float picture only goes to formats that export FIT_RGBF; the other three are standard
      // bitmaps and are tried everywhere.
      if (FreeImage_GetImageType(b) != FIT_BITMAP && !FreeImage_FIFSupportsExportType(fif, FIT_RGBF)) continue;
      std::vector<uint8_t> bytes = Encode(b, fif);
      if (bytes.empty()) continue;
      // The name is the format name and the bit depth, e.g. a 24-bit PNG becomes "PNG-24".
      const std::string name = std::string(FreeImage_GetFormatFromFIF(fif)) + "-" + std::to_string(FreeImage_GetBPP(b));
      // A trailing 0 clears every bit the load target reads from its last byte, so page 0 is used
      // and no extra pass is requested.
      bytes.push_back(0);  // the load target's argument byte
      Write(root / "load", name, bytes);
      bytes.pop_back();
      Write(root / "info", name, bytes);
      // The formats target: the decoder's index in front of the file.
      static constexpr FREE_IMAGE_FORMAT kFormats[] = {FIF_EXR,   FIF_J2K, FIF_JP2, FIF_JXR,   FIF_WEBP, FIF_RAW,
                                                       FIF_MNG,   FIF_JNG, FIF_SGI, FIF_KOALA, FIF_DDS,  FIF_PSD,
                                                       FIF_TARGA, FIF_PCX, FIF_HDR, FIF_FAXG3};
      // The decoder's index is the format's position in kFormats, so only formats listed there get
      // a seed in this folder.
      for (size_t k = 0; k < sizeof kFormats / sizeof kFormats[0]; ++k) {
        if (kFormats[k] != fif) continue;
        std::vector<uint8_t> picked = {uint8_t(k)};
        picked.insert(picked.end(), bytes.begin(), bytes.end());
        Write(root / "formats", name, picked);
      }
      // The first PNG and JPEG written are kept for the histogram, Base64 and lossless seeds
      // below.
      if (fif == FIF_PNG && png.empty()) png = bytes;
      if (fif == FIF_JPEG && jpeg.empty()) jpeg = bytes;
    }
  }
  // Formats FreeImage cannot write, for the formats target: an SGI picture
  // (verbatim, 4 x 4 grey) and a JNG header with its end chunk.
  std::vector<uint8_t> sgi(512 + 16, 0x40);
  // The 512-byte header is zeroed apart from the fields set next; the 16 trailing bytes of 0x40
  // are the pixels.
  std::fill(sgi.begin(), sgi.begin() + 512, 0);
  sgi[0] = 0x01, sgi[1] = 0xDA, sgi[3] = 1, sgi[5] = 2, sgi[7] = 4, sgi[9] = 4, sgi[11] = 1;
  sgi.insert(sgi.begin(), 8);  // FIF_SGI's index
  Write(root / "formats", "sgi", sgi);
  // The leading 7 is FIF_JNG's position in kFormats, ahead of the chunk bytes.
  std::vector<uint8_t> jng = {7, 0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,   0,   0,    16,   'J',  'H', 'D', 'R',
                              0, 0,    0,   4,   0,   0,    0,    4,    8,    8,   0,   0,    0,    0,    0,   0,   0,
                              0, 0,    0,   0,   0,   0,    0,    'I',  'E',  'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  Write(root / "formats", "jng", jng);
  std::vector<uint8_t> serialized;
  // The 24-bit picture in the serialized form that the serialized target reads.
  pixavon::WriteSerializedBitmap(picture.get(), serialized);
  Write(root / "serialized", "picture", serialized);
  // Four leading bytes, then the image, once as a serialized stream and once as the PNG.
  std::vector<uint8_t> histogram = {100, 50, 7, 1};
  histogram.insert(histogram.end(), serialized.begin(), serialized.end());
  Write(root / "histogram", "serialized", histogram);
  histogram = {255, 99, 1, 0};
  histogram.insert(histogram.end(), png.begin(), png.end());
  Write(root / "histogram", "png", histogram);
  // Base64 output is ASCII, so narrowing each UTF-16 unit to a char keeps the text; a failed
  // encoding writes an empty seed.
  std::u16string base64 = pixavon::EncodeBase64(png.data(), png.size()).value_or(u"");
  WriteText(root / "base64", "png", std::string(base64.begin(), base64.end()));
  // One seed per transform: with the top bit clear, the lossless target uses pick % 5, so 0 to 4
  // each reach a different operation.
  for (uint8_t op = 0; op < 5; ++op) {
    std::vector<uint8_t> lossless = {op};
    lossless.insert(lossless.end(), jpeg.begin(), jpeg.end());
    Write(root / "lossless", "op" + std::to_string(op), lossless);
  }
  // 0x89 sets the crop bit; it gives offsets 0x89 & 7 = 1 and (0x89 >> 3) & 7 = 1, and a size of 9
  // + (0x89 & 15) = 18.
  std::vector<uint8_t> crop = {0x89};
  crop.insert(crop.end(), jpeg.begin(), jpeg.end());
  Write(root / "lossless", "crop", crop);
  WriteText(root / "points", "a", "10,10 20,30 40,5");
  WriteText(root / "points", "b", "(1, 2); (3, 4); (-5, 6)");
  std::vector<uint8_t> kernel(54, 0);
  kernel[25] = 1;  // centre 1
  kernel[51] = 1;  // scale 1
  Write(root / "kernel", "identity", kernel);
  // The script target only parses and checks these lines, so the files named by ReadFile and
  // WriteFile need not exist.
  WriteText(root / "script", "a",
            "Create 100, 50\nResize 80, 40, \"Fit\"\nJPEGQuality = 90\ndata = SaveToStream(3)\n"
            "LoadFromStream data\nPrint Width, Height, Len(data)\n' comment\nDrawText \"a\"\"b\", 1, 2\n"
            "FilterBlur(3, , &HFF00)\nx = ReadFile(\"in.png\")\nWriteFile \"o.png\", x\n");
  return 0;
}
