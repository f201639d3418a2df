// bench_png_write: our PNG writer beside FreeImage's, in one process.
//
//   bench_png_write table [--runs N] FILE...
//       For each picture (any format FreeImage reads; 32-bit pictures keep
//       their alpha, others become 24-bit): the median time of FreeImage's
//       writer and of ours at the default thread count and at one thread, the
//       sizes, and the ratios. Every run writes into memory.
//   bench_png_write jpeg [--runs N] FILE...
//       FreeImage's JPEG writer (quality 90, 4:2:0, as bench_jpeg_roundtrip
//       saves) beside TurboJPEG's compressor on the same pixels: times, and
//       where the bytes first differ.
//   bench_png_write save [--freeimage] IN OUT
//       Load IN and write it as PNG to OUT with our writer (or FreeImage's):
//       one side of a whole-command comparison with `vips copy IN OUT.png`.
#include <FreeImage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "engine/bitmaps.h"
#include "io/png_writer.h"
#include "platform/options.h"
#include "platform/thread_pool.h"

namespace {

using pixavon::BitmapPtr;

BitmapPtr LoadPicture(const char* path) {
  const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path, 0);
  if (fif == FIF_UNKNOWN) return nullptr;
  BitmapPtr b(FreeImage_Load(fif, path, fif == FIF_JPEG ? JPEG_ACCURATE : 0));
  if (!b) return nullptr;
  const unsigned bpp = FreeImage_GetBPP(b.get());
  if (bpp != 32 && bpp != 24 && bpp > 8) b.reset(FreeImage_ConvertTo24Bits(b.get()));
  return b;
}

std::vector<uint8_t> FreeImageBytes(FIBITMAP* b) {
  std::vector<uint8_t> out;
  FIMEMORY* m = FreeImage_OpenMemory();
  if (FreeImage_SaveToMemory(FIF_PNG, b, m, 0)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m, &data, &size);
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(m);
  return out;
}

template <typename F>
double MedianMs(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

int Table(int runs, const std::vector<const char*>& files) {
  std::printf("%-28s %11s %9s %9s %9s %7s %7s %10s %10s %7s\n", "picture", "size", "FreeImage", "ours", "ours 1t", "x",
              "x 1t", "bytes FI", "bytes ours", "size");
  for (const char* file : files) {
    BitmapPtr b = LoadPicture(file);
    if (!b) {
      std::fprintf(stderr, "bench_png_write: cannot read %s\n", file);
      return 1;
    }
    std::vector<uint8_t> fi, ours;
    const double tFI = MedianMs(runs, [&] { fi = FreeImageBytes(b.get()); });
    pixavon::ClearOption("threads");
    const double tOurs = MedianMs(runs, [&] { pixavon::WritePng(b.get(), 0, ours); });
    pixavon::SetOption("threads", "1");
    const double tOne = MedianMs(runs, [&] { pixavon::WritePng(b.get(), 0, ours); });
    pixavon::ClearOption("threads");
    const char* name = std::strrchr(file, '/') ? std::strrchr(file, '/') + 1 : file;
    char dims[32];
    std::snprintf(dims, sizeof dims, "%ux%ux%u", FreeImage_GetWidth(b.get()), FreeImage_GetHeight(b.get()),
                  FreeImage_GetBPP(b.get()));
    std::printf("%-28.28s %11s %7.1f ms %6.1f ms %6.1f ms %6.2fx %6.2fx %10zu %10zu %+6.2f%%\n", name, dims, tFI, tOurs,
                tOne, tFI / tOurs, tFI / tOne, fi.size(), ours.size(),
                100.0 * (double(ours.size()) / double(fi.size()) - 1));
  }
  std::printf("(median of %d runs each; default threads: %u)\n", runs, pixavon::ThreadCount());
  return 0;
}

int Jpeg(int runs, const std::vector<const char*>& files) {
  for (const char* file : files) {
    BitmapPtr b = LoadPicture(file);
    if (!b) return 1;
    if (FreeImage_GetBPP(b.get()) != 24) b.reset(FreeImage_ConvertTo24Bits(b.get()));
    std::vector<uint8_t> fi;
    const double tFI = MedianMs(runs, [&] {
      fi.clear();
      FIMEMORY* m = FreeImage_OpenMemory();
      if (FreeImage_SaveToMemory(FIF_JPEG, b.get(), m, 90)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(m, &data, &size);
        fi.assign(data, data + size);
      }
      FreeImage_CloseMemory(m);
    });
    tjhandle tj = tjInitCompress();
    std::vector<uint8_t> tjBytes;
    const int w = int(FreeImage_GetWidth(b.get())), h = int(FreeImage_GetHeight(b.get()));
    const double tTJ = MedianMs(runs, [&] {
      unsigned char* out = nullptr;
      unsigned long size = 0;
      if (tjCompress2(tj, FreeImage_GetBits(b.get()), w, int(FreeImage_GetPitch(b.get())), h, TJPF_BGR, &out, &size,
                      TJSAMP_420, 90, TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) == 0)
        tjBytes.assign(out, out + size);
      tjFree(out);
    });
    tjDestroy(tj);
    // The first difference, and whether the data after the first quantisation
    // table (tables, frame, scans) is the same.
    size_t first = 0;
    while (first < fi.size() && first < tjBytes.size() && fi[first] == tjBytes[first]) ++first;
    auto fromDQT = [](const std::vector<uint8_t>& v) {
      for (size_t i = 2; i + 1 < v.size(); ++i)
        if (v[i] == 0xFF && v[i + 1] == 0xDB) return std::vector<uint8_t>(v.begin() + long(i), v.end());
      return std::vector<uint8_t>();
    };
    const bool sameAfterHeader = !fi.empty() && fromDQT(fi) == fromDQT(tjBytes);
    const char* name = std::strrchr(file, '/') ? std::strrchr(file, '/') + 1 : file;
    std::printf(
        "%-24.24s FreeImage %7.1f ms %9zu B   TurboJPEG %7.1f ms %9zu B   ratio %.2f   %s at byte %zu; "
        "from the tables on: %s\n",
        name, tFI, fi.size(), tTJ, tjBytes.size(), tTJ / tFI, fi == tjBytes ? "identical" : "first difference", first,
        sameAfterHeader ? "identical" : "different");
  }
  return 0;
}

int Save(bool freeImage, const char* in, const char* out) {
  BitmapPtr b = LoadPicture(in);
  if (!b) return 1;
  std::vector<uint8_t> bytes;
  if (freeImage)
    bytes = FreeImageBytes(b.get());
  else if (!pixavon::WritePng(b.get(), 0, bytes))
    return 1;
  FILE* f = std::fopen(out, "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  FreeImage_Initialise(TRUE);
  int rc = 2;
  if (argc >= 3 && std::strcmp(argv[1], "table") == 0) {
    int runs = 5, i = 2;
    if (argc >= 5 && std::strcmp(argv[2], "--runs") == 0) runs = std::max(1, std::atoi(argv[3])), i = 4;
    rc = Table(runs, std::vector<const char*>(argv + i, argv + argc));
  } else if (argc >= 3 && std::strcmp(argv[1], "jpeg") == 0) {
    int runs = 5, i = 2;
    if (argc >= 5 && std::strcmp(argv[2], "--runs") == 0) runs = std::max(1, std::atoi(argv[3])), i = 4;
    rc = Jpeg(runs, std::vector<const char*>(argv + i, argv + argc));
  } else if (argc == 4 && std::strcmp(argv[1], "save") == 0) {
    rc = Save(false, argv[2], argv[3]);
  } else if (argc == 5 && std::strcmp(argv[1], "save") == 0 && std::strcmp(argv[2], "--freeimage") == 0) {
    rc = Save(true, argv[3], argv[4]);
  } else {
    std::fprintf(stderr, "usage: bench_png_write table|jpeg [--runs N] FILE... | save [--freeimage] IN OUT\n");
  }
  FreeImage_DeInitialise();
  return rc;
}
