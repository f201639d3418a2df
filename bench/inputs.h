// Benchmark inputs: photo-like JPEG files made by our own generator, so that
// every benchmark and every peer comparison works on the same bytes on every
// machine without shipping large files.
//
// The scene (sky with clouds and a sun, hills, a house with brick walls and a
// window, a picket fence, a ploughed field in perspective, a shaded ball and
// its shadow, vignetting and film grain) has smooth gradients, texture at
// several scales, hard edges and per-pixel noise, so that JPEG compression and
// the filters cost what they cost on a camera photo. It is drawn in scene
// coordinates, so both sizes show the same picture.
//
// The generator uses integer hashing and exactly rounded floating-point
// operations only (arithmetic, sqrt, floor; no sin, exp or pow from the maths
// library), so the pixels are the same bytes on every machine; the JPEG bytes
// then depend only on the JPEG encoder.
#pragma once

#include <FreeImage.h>

#include <string>

namespace pxbench {

struct BenchInput {
  const char* name;  // file name inside the input folder
  unsigned width;
  unsigned height;
};

// A 12-megapixel camera photo and a 0.8-megapixel web-sized one.
inline constexpr BenchInput kPhoto12MP{"photo-12mp.jpg", 4000, 3000};
inline constexpr BenchInput kPhoto08MP{"photo-0.8mp.jpg", 1032, 774};
inline constexpr BenchInput kAllInputs[] = {kPhoto12MP, kPhoto08MP};

// JPEG settings of the inputs: quality 90 with 4:2:0 chroma subsampling, as a
// camera writes them.
inline constexpr int kInputJpegFlags = 90 | JPEG_SUBSAMPLING_420;

// The JPEG round trip that the benchmarks and the peer comparison measure:
// loading as the component loads a JPEG (accurate DCT and upsampling, CMYK
// kept for detection) and saving at quality 90 with 4:2:0 subsampling, the
// settings the peers are given too.
inline constexpr int kLoadJpegFlags = JPEG_ACCURATE | JPEG_CMYK;
inline constexpr int kSaveJpegFlags = 90 | JPEG_SUBSAMPLING_420;

// Renders the scene as a 24-bit bitmap of the given size (nullptr if FreeImage
// cannot allocate it). The caller unloads it. FreeImage must be initialised.
FIBITMAP* RenderPhoto(unsigned width, unsigned height);

// Writes every input that is missing from the folder (creating the folder);
// a file that already exists is left alone. Each file is written under a
// temporary name and renamed into place, so a half-written file is never
// taken for an input. Progress and errors go to stderr. FreeImage must be
// initialised. Returns false if any input could not be written.
bool MakeInputs(const std::string& folder);

// The path of an input inside a folder.
std::string InputPath(const std::string& folder, const BenchInput& input);

}  // namespace pxbench
