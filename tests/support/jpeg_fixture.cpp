/*
 * Builds JPEG test data in memory. MakeJpeg fills a repeating pixel pattern and compresses it with
 * TurboJPEG, and DecodeJpeg turns a JPEG back into packed RGB. The Exif* helpers make
 * little-endian TIFF entries. WriteIfd lays each list out as an IFD whose long values follow the
 * table. BuildExifSegment links a main IFD to an EXIF IFD and wraps both in an APP1 header, and
 * InsertSegment places that header after the JPEG's first two bytes.
 */
#include "support/jpeg_fixture.h"

#include <turbojpeg.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace pixavon::test {

Bytes MakeJpeg(int width, int height, int subsamp, bool progressive, bool cmyk) {
  int channels = cmyk ? 4 : 3;
  // The size is computed in size_t, so width * height * channels is not limited by int range.
  Bytes pixels(size_t(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
      // The uint8_t casts wrap each value modulo 256, giving a fixed pattern that varies from
      // pixel to pixel.
      p[0] = uint8_t(x * 7 + y * 3);
      p[1] = uint8_t((x ^ y) * 5);
      p[2] = uint8_t(y * 11 + (x / 4) * 13);
      if (cmyk) p[3] = uint8_t(x + y);
    }
  tjhandle h = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
  // CMYK always uses 4:4:4 whatever subsamp says, quality is fixed at 90, and pitch 0 means
  // tightly packed rows.
  int rc = tjCompress2(h, pixels.data(), width, 0, height, cmyk ? TJPF_CMYK : TJPF_RGB, &out, &size,
                       cmyk ? TJSAMP_444 : subsamp, 90, flags);
  Bytes result;
  // When compression fails the result stays empty.
  if (rc == 0) result.assign(out, out + size);
  tjFree(out);
  tjDestroy(h);
  return result;
}

bool DecodeJpeg(const Bytes& jpeg, int& width, int& height, Bytes& rgb) {
  tjhandle h = tjInitDecompress();
  int subsamp = 0, colorspace = 0;
  bool ok = tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &width, &height, &subsamp, &colorspace) == 0;
  if (ok) {
    // The buffer is sized from the header's dimensions at 3 bytes a pixel before decoding into it.
    rgb.resize(size_t(width) * height * 3);
    ok = tjDecompress2(h, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0) == 0;
  }
  tjDestroy(h);
  return ok;
}

namespace {
// Writes low byte first, so 0x0112 becomes 12 01.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Overwrites four bytes in place, so at + 3 must already lie inside b.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Writes an IFD at the end of `tiff` (offsets count from the TIFF header);
// returns the position of the entry whose value is to be patched later (the
// EXIF pointer), or 0.
size_t WriteIfd(Bytes& tiff, const std::vector<ExifEntry>& entries, bool withExifPointer) {
  // Each entry takes 12 bytes. Values start after the count (2 bytes), the table and the next-IFD
  // offset (4 bytes). For an IFD at 8 with 2 entries: 8 + 2 + 24 + 4 = 38.
  size_t count = entries.size() + (withExifPointer ? 1 : 0);
  size_t start = tiff.size();
  size_t dataAt = start + 2 + count * 12 + 4;
  Bytes data;
  Put16(tiff, uint16_t(count));
  size_t pointerAt = 0;
  auto entry = [&](const ExifEntry& e) {
    Put16(tiff, e.tag);
    Put16(tiff, e.type);
    Put32(tiff, e.count);
    // Values of up to 4 bytes sit in the entry, zero-padded. Longer ones go to the data area by
    // offset, and each is padded to an even length.
    if (e.value.size() <= 4) {
      Bytes v = e.value;
      v.resize(4, 0);
      tiff.insert(tiff.end(), v.begin(), v.end());
    } else {
      Put32(tiff, uint32_t(dataAt + data.size()));
      data.insert(data.end(), e.value.begin(), e.value.end());
      if (data.size() % 2) data.push_back(0);
    }
  };
  bool pointerWritten = false;
  for (const ExifEntry& e : entries) {
    // Placing the EXIF pointer (0x8769) before the first larger tag keeps ascending input
    // ascending.
    if (withExifPointer && !pointerWritten && e.tag > 0x8769) {
      // The value field lies 8 bytes into the entry, after tag, type and count.
      pointerAt = tiff.size() + 8;
      entry(ExifEntry{0x8769, 4, 1, Bytes(4, 0)});
      pointerWritten = true;
    }
    entry(e);
  }
  // When every tag is below 0x8769, the pointer entry goes last.
  if (withExifPointer && !pointerWritten) {
    pointerAt = tiff.size() + 8;
    entry(ExifEntry{0x8769, 4, 1, Bytes(4, 0)});
  }
  // A zero next-IFD offset ends the chain. The data area follows at exactly the dataAt computed
  // above.
  Put32(tiff, 0);  // no next IFD
  tiff.insert(tiff.end(), data.begin(), data.end());
  return pointerAt;
}
}  // namespace

ExifEntry ExifAscii(uint16_t tag, const std::string& text) {
  Bytes v(text.begin(), text.end());
  // The count includes the terminating NUL, so "PixCam" has count 7 and is stored out of line.
  v.push_back(0);
  return ExifEntry{tag, 2, uint32_t(v.size()), v};
}
ExifEntry ExifShort(uint16_t tag, uint16_t value) {
  Bytes v;
  Put16(v, value);
  return ExifEntry{tag, 3, 1, v};
}
ExifEntry ExifRational(uint16_t tag, uint32_t num, uint32_t den) {
  Bytes v;
  Put32(v, num);
  Put32(v, den);
  return ExifEntry{tag, 5, 1, v};
}
ExifEntry ExifUndefined(uint16_t tag, const std::string& bytes) {
  return ExifEntry{tag, 7, uint32_t(bytes.size()), Bytes(bytes.begin(), bytes.end())};
}

Bytes BuildExifSegment(const std::vector<ExifEntry>& main, const std::vector<ExifEntry>& exif) {
  // "II" marks little-endian, 42 is the TIFF magic, and the first IFD starts at offset 8, right
  // after this header.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  size_t pointerAt = WriteIfd(tiff, main, !exif.empty());
  if (!exif.empty()) {
    // The EXIF IFD starts at an even offset, which is then patched into the pointer entry's value.
    if (tiff.size() % 2) tiff.push_back(0);
    Set32(tiff, pointerAt, uint32_t(tiff.size()));
    WriteIfd(tiff, exif, false);
  }
  // The two zero bytes after the marker are the length, filled in below.
  static const uint8_t kHeader[] = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  Bytes segment(sizeof kHeader + tiff.size());
  std::memcpy(segment.data(), kHeader, sizeof kHeader);
  std::memcpy(segment.data() + sizeof kHeader, tiff.data(), tiff.size());
  // The big-endian APP1 length counts itself but not the marker. A 100-byte TIFF gives a 110-byte
  // segment with length 108.
  size_t length = segment.size() - 2;
  segment[2] = uint8_t(length >> 8);
  segment[3] = uint8_t(length);
  return segment;
}

Bytes InsertSegment(const Bytes& jpeg, const Bytes& segment) {
  // The first two bytes are taken as the start-of-image marker without checking them.
  if (jpeg.size() < 2) return jpeg;
  Bytes out(jpeg.size() + segment.size());
  std::memcpy(out.data(), jpeg.data(), 2);
  std::memcpy(out.data() + 2, segment.data(), segment.size());
  std::memcpy(out.data() + 2 + segment.size(), jpeg.data() + 2, jpeg.size() - 2);
  return out;
}

Bytes CameraExifSegment() {
  // Tags in each list are ascending, and all main tags are below 0x8769, so the EXIF pointer lands
  // last.
  return BuildExifSegment({ExifAscii(0x010F, "PixCam"), ExifAscii(0x0110, "PX-100"), ExifShort(0x0112, 6),
                           ExifAscii(0x0132, "2021:06:15 14:30:05"), ExifAscii(0x8298, "Test Shots")},
                          {ExifRational(0x829A, 1, 250), ExifRational(0x829D, 28, 10), ExifShort(0x8827, 200),
                           ExifUndefined(0x9000, "0231"), ExifShort(0x9209, 16), ExifRational(0x920A, 50, 1)});
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // False when the file could not be opened or written.
  return bool(f);
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A missing or unreadable file gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace pixavon::test
