#include "io/guards.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "io/decode.h"
#include "io/jpeg_segments.h"
#include "platform/memory.h"
#include "platform/policy.h"
#include "platform/text.h"

namespace pixavon {

namespace {

uint32_t BE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t BE32(const uint8_t* p) { return BE16(p) << 16 | BE16(p + 2); }
uint32_t LE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One run-length (PackBits) row of `packed` bytes must give exactly `rowBytes`.
bool PackBitsRowFits(const uint8_t* packed, size_t n, uint64_t rowBytes) {
  uint64_t out = 0;
  size_t i = 0;
  while (i < n) {
    const int8_t head = int8_t(packed[i++]);
    if (head >= 0) {
      const size_t literal = size_t(head) + 1;
      if (n - i < literal) return false;
      i += literal;
      out += literal;
    } else if (head != -128) {
      if (i >= n) return false;
      ++i;
      out += uint64_t(1 - head);
    }
    if (out > rowBytes) return false;
  }
  return out == rowBytes;
}

// Photoshop: FreeImage's reader trusts the row-length table of packed
// (PackBits) channels and the section lengths, and writes past its scan
// lines when a row unpacks to more than its width or the file ends early.
// Tests: LoadTest.BrokenPhotoshopAndIconDataIsRefusedBeforeDecoding.
bool PsdIntact(const SourceReader& read, uint64_t size) {
  uint8_t h[26];
  if (!read(0, h, sizeof h) || std::memcmp(h, "8BPS", 4) != 0) return false;
  const uint32_t version = BE16(h + 4);
  if (version != 1 && version != 2) return false;
  const uint64_t channels = BE16(h + 12), rows = BE32(h + 14), cols = BE32(h + 18), depth = BE16(h + 22);
  if (channels == 0 || rows == 0 || cols == 0 || depth == 0) return false;
  // Other depths make the reader size its rows one way and fill them another.
  if (depth != 1 && depth != 8 && depth != 16 && depth != 32) return false;
  // Colour mode data, image resources, layer and mask information.
  uint64_t at = 26;
  uint8_t len[8];
  for (int section = 0; section < 3; ++section) {
    const bool wide = section == 2 && version == 2;
    if (!read(at, len, wide ? 8 : 4)) return false;
    const uint64_t n = wide ? uint64_t(BE32(len)) << 32 | BE32(len + 4) : BE32(len);
    at += (wide ? 8 : 4);
    if (n > size - std::min(size, at)) return false;
    at += n;
  }
  uint8_t c[2];
  if (!read(at, c, 2)) return false;
  at += 2;
  const uint64_t rowBytes = (cols * depth + 7) / 8, lines = channels * rows;
  const uint64_t left = size - std::min(size, at);
  switch (BE16(c)) {
    case 0:  // raw rows
      return rowBytes <= left && lines <= left / rowBytes;
    case 1: {  // a table of packed row lengths, then the packed rows
      const uint64_t entry = version == 2 ? 4 : 2;
      if (lines > left / entry) return false;
      uint64_t data = at + lines * entry;
      std::vector<uint8_t> table(size_t(lines * entry)), row;
      if (!read(at, table.data(), table.size())) return false;
      for (uint64_t i = 0; i < lines; ++i) {
        const uint8_t* e = &table[size_t(i * entry)];
        const uint64_t n = entry == 4 ? BE32(e) : BE16(e);
        if (n > size - std::min(size, data)) return false;
        row.resize(size_t(n));
        if (n && !read(data, row.data(), row.size())) return false;
        if (!PackBitsRowFits(row.data(), row.size(), rowBytes)) return false;
        data += n;
      }
      return true;
    }
    default:  // compressions FreeImage refuses by itself
      return true;
  }
}

// Icons: FreeImage's reader trusts each entry's offset, size, depth and
// palette, and reads and writes past its buffers for an entry that does not
// fit. Tests: LoadTest.BrokenPhotoshopAndIconDataIsRefusedBeforeDecoding.
bool IcoIntact(const SourceReader& read, uint64_t size) {
  uint8_t h[6];
  if (!read(0, h, sizeof h)) return false;
  const uint32_t count = LE16(h + 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t d[16];
    if (!read(6 + 16 * uint64_t(i), d, sizeof d)) return false;
    const uint64_t bytes = ReadLE32(d + 8), offset = ReadLE32(d + 12);
    if (offset >= size || bytes > size - offset) return false;
    uint8_t b[40];
    if (bytes < 8 || !read(offset, b, 8)) return false;
    if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) continue;  // decoded by the PNG reader
    if (bytes < sizeof b || !read(offset, b, sizeof b)) return false;
    const uint32_t headerSize = ReadLE32(b), bpp = LE16(b + 14), colours = ReadLE32(b + 32);
    const int32_t width = int32_t(ReadLE32(b + 4)), height = int32_t(ReadLE32(b + 8));
    if (headerSize < 40 || width <= 0 || height <= 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (bpp <= 8 && colours > (1u << bpp)) return false;
    // The colour rows and the mask rows of the upper half of the height.
    const uint64_t w = uint64_t(width), rowsHigh = uint64_t(height) / 2 ? uint64_t(height) / 2 : 1;
    const uint64_t palette = bpp <= 8 ? uint64_t(colours ? colours : 1u << bpp) * 4 : 0;
    const uint64_t xorBytes = (w * bpp + 31) / 32 * 4 * rowsHigh;
    if (40 + palette + xorBytes > bytes) return false;
  }
  return true;
}

constexpr uint64_t kMaxSide = 65536;

bool Refuse(LastError& why, ErrorCode code, std::string text) {
  if (why.code == ErrorCode::None) {
    why.code = code;
    why.text = std::move(text);
  }
  return false;
}

// The declared size: sides of 1 to 65536, at most the policy's pixels, and
// a 32-bit bitmap of it must fit in memory (the load ends at 24 or 32 bits).
bool SizeAllowed(uint64_t w, uint64_t h, LastError& why) {
  const std::string size = std::to_string(w) + " x " + std::to_string(h);
  if (w == 0 || h == 0) return Refuse(why, ErrorCode::Decoder, "the header declares an empty image (" + size + ")");
  if (w > kMaxSide || h > kMaxSide) return Refuse(why, ErrorCode::TooLarge, size + " exceeds 65536 pixels a side");
  const uint64_t most = CurrentPolicy()->maxInputPixels;
  if (w * h > most)
    return Refuse(why, ErrorCode::TooLarge, size + " exceeds the policy's " + std::to_string(most) + " pixels");
  if (!MemoryCanHold(w * 4 * h))
    return Refuse(why, ErrorCode::OutOfMemory, size + " does not fit in the memory available");
  return true;
}

bool Damaged(LastError& why, const char* what) { return Refuse(why, ErrorCode::Decoder, what); }

// Sides of 1 to 65536 (the arithmetic of the data checks below stays in 64
// bits) and pixels within the policy: when not, SizeAllowed says why. The
// memory check of SizeAllowed follows the data check, so that a file that
// lacks its data is refused as such whatever memory the machine has.
bool SidesSane(uint64_t w, uint64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= CurrentPolicy()->maxInputPixels;
}

// Missing pixel data. FreeImage's readers allocate the whole image from the
// header and leave what the file does not hold as it was allocated, so a
// 154-byte bitmap declaring 16383 x 16383 loaded as 800 MB of grey and the
// load answered true. The line: an uncompressed file must hold every byte
// of every row its header declares (the last row without its padding); a
// compressed one at least what its coding needs at its best ratio. A file
// cut short by even one row is refused: a caller cannot tell a grey band
// from the picture, and a partial image reported as a success is the fault
// being mended. `need` and `have` are bytes.
bool DataHeld(uint64_t need, uint64_t have, LastError& why, const char* format) {
  if (need <= have) return true;
  return Refuse(why, ErrorCode::Decoder,
                std::string("the ") + format + " file holds " + std::to_string(have) +
                    " bytes of pixel data where its header needs " + std::to_string(need));
}

std::string_view Text(const uint8_t* data, size_t size, size_t max) {
  return std::string_view(reinterpret_cast<const char*>(data), std::min(size, max));
}

// Windows bitmaps: the pixel array is allocated from the header's size before
// the rows are read, so a 154-byte file declaring 60000 x 60000 took 10 GB.
// Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardBmp(const uint8_t* d, size_t n, LastError& why) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return true;  // the decoder refuses it
  const uint32_t header = ReadLE32(d + 14);
  uint64_t w = 0, h = 0, bpp = 0, compression = 0;
  if (header == 12) {
    w = LE16(d + 18), h = LE16(d + 20);
    if (!SidesSane(w, h)) return SizeAllowed(w, h, why);
    bpp = LE16(d + 24);
  } else {
    const int32_t sw = int32_t(ReadLE32(d + 18)), sh = int32_t(ReadLE32(d + 22));
    if (sw <= 0 || sh == 0 || sh == INT32_MIN) return Damaged(why, "the bitmap header declares an impossible size");
    w = uint64_t(sw), h = uint64_t(sh < 0 ? -int64_t(sh) : sh);
    if (!SidesSane(w, h)) return SizeAllowed(w, h, why);
    if (n < 34) return Damaged(why, "the bitmap header is truncated");
    bpp = LE16(d + 28), compression = ReadLE32(d + 30);
  }
  // Uncompressed rows (plain or with bit fields): every row from the pixel
  // offset. Run-length data may skip any part of the image by its escapes, so
  // it has no least size.
  const bool rows = compression == 0 || compression == 3 || compression == 6;
  if (rows && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) {
    const uint64_t offset = ReadLE32(d + 10), pitch = (w * bpp + 31) / 32 * 4;
    if (!DataHeld(pitch * (h - 1) + (w * bpp + 7) / 8, n > offset ? n - offset : 0, why, "bitmap")) return false;
  }
  return SizeAllowed(w, h, why);
}

// PNG: the decoder allocates every row from IHDR before decompressing, so a
// 1.5 MB file declaring 20000 x 20000 took 1.6 GB. Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardPng(const uint8_t* d, size_t n, LastError& why) {
  if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return Damaged(why, "the PNG file has no header");
  const uint64_t w = BE32(d + 16), h = BE32(d + 20);
  if (!SidesSane(w, h) || n < 26) return SizeAllowed(w, h, why);
  // Deflate gives at most 1032 bytes a byte (258 from a two-bit code): the
  // filtered rows cannot come from fewer bytes than that.
  static constexpr uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const uint64_t channels = d[25] < 7 ? kChannels[d[25]] : 0, depth = d[24];
  const uint64_t raw = h * (1 + (w * channels * depth + 7) / 8);
  if (channels != 0 && depth != 0 && depth <= 16 && !DataHeld(raw, n * 1032 + 1032, why, "PNG")) return false;
  return SizeAllowed(w, h, why);
}

// GIF: the frame is allocated from the image descriptor before the data is
// read; a 35-byte file took 541 MB before failing. The descriptor's size must
// be allowed and within what the LZW data left in the file can fill (a code
// of at least 3 bits gives at most 4096 pixels). Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardGif(const uint8_t* d, size_t n, LastError& why) {
  if (n < 13) return Damaged(why, "the GIF file is truncated");
  size_t at = 13, frames = 0;
  if (d[10] & 0x80) at += 3u * (2u << (d[10] & 7));
  auto skipBlocks = [&] {
    while (at < n && d[at] != 0) at += 1 + size_t(d[at]);
    ++at;
  };
  while (at < n) {
    if (d[at] == 0x21) {  // extension: label, then sub-blocks
      at += 2;
      skipBlocks();
    } else if (d[at] == 0x2C) {  // every frame: FreeImage allocates each page from its descriptor
      if (at + 10 > n) return frames ? true : Damaged(why, "the GIF image descriptor is truncated");
      const uint64_t w = LE16(d + at + 5), h = LE16(d + at + 7);
      if (!SizeAllowed(w, h, why)) return false;
      const uint64_t left = n - at, most = left * 8 / 3 * 4096 + 4096;
      if (w * h > most) return Damaged(why, "the GIF file holds too little data for the frame it declares");
      ++frames;
      const uint8_t packed = d[at + 9];
      at += 10;
      if (packed & 0x80) at += 3u * (2u << (packed & 7));
      ++at;  // LZW minimum code size
      skipBlocks();
    } else {
      break;
    }
  }
  return frames ? true : Damaged(why, "the GIF file has no image");
}

// Targa: a bits-per-pixel byte of 15 sends the decoder's 16-bit path past the
// end of its rows (heap corruption). Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardTga(const uint8_t* d, size_t n, LastError& why) {
  if (n < 18) return Damaged(why, "the Targa header is truncated");
  const unsigned bpp = d[16];
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Damaged(why, "the Targa depth is not 8, 16, 24 or 32");
  const uint64_t w = LE16(d + 12), h = LE16(d + 14);
  if (w == 0 || h == 0) return SizeAllowed(w, h, why);
  // The decoder allocates and fills the whole image whatever the file holds
  // (fuzz_load: 23 bytes declaring 4351 x 12833 took 15 s): a run-length
  // packet of 1 + depth bytes gives at most 128 pixels.
  if (w * h * (bpp / 8) > uint64_t(n - 18) * 128)
    return Damaged(why, "the Targa file holds too little data for the size it declares");
  const unsigned type = d[2];
  if (type == 1 || type == 2 || type == 3) {  // uncompressed: every pixel after the id and the colour map
    const uint64_t start = 18 + uint64_t(d[0]) + (d[1] ? uint64_t(LE16(d + 5)) * ((d[7] + 7u) / 8u) : 0);
    if (!DataHeld(w * h * (bpp / 8), n > start ? n - start : 0, why, "Targa")) return false;
  }
  return SizeAllowed(w, h, why);
}

// Sun raster: a height of 0xFFFFFFFF (one changed byte) overflows the
// decoder's row arithmetic and corrupts the heap. Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardRas(const uint8_t* d, size_t n, LastError& why) {
  if (n < 32 || BE32(d) != 0x59A66A95u) return Damaged(why, "the raster header is truncated");
  const uint32_t depth = BE32(d + 12), mapLength = BE32(d + 28);
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return Damaged(why, "the raster depth is not supported");
  if (mapLength > n - 32) return Damaged(why, "the raster colour map runs past the file");
  const uint64_t w = BE32(d + 4), h = BE32(d + 8);
  if (!SidesSane(w, h)) return SizeAllowed(w, h, why);
  const uint64_t rows = (w * depth + 15) / 16 * 2 * h, have = n - 32 - mapLength;
  // Run-length data: a run of at most 256 bytes takes 3 bytes.
  if (!DataHeld(BE32(d + 20) == 2 ? (rows + 255) / 256 * 3 : rows, have, why, "raster")) return false;
  return SizeAllowed(w, h, why);
}

// DDS: the decoder always decodes everything and trusts the header's sides;
// a width of 0xFFFFFFFF corrupted the heap. Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardDds(const uint8_t* d, size_t n, LastError& why) {
  if (n < 20 || std::memcmp(d, "DDS ", 4) != 0) return Damaged(why, "the DDS header is truncated");
  return SizeAllowed(ReadLE32(d + 16), ReadLE32(d + 12), why);
}

// Radiance HDR: a negative height ("-Y -5 +X 10") reaches the decoder's
// allocation as a huge size and its rows write through a bad pointer.
// Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardHdr(const uint8_t* d, size_t n, LastError& why) {
  std::string_view t = Text(d, n, 65536);
  size_t blank = t.find("\n\n");
  if (blank == std::string_view::npos) return Damaged(why, "the HDR header has no resolution line");
  std::string_view line = t.substr(blank + 2);
  line = line.substr(0, line.find('\n'));
  int64_t values[2] = {0, 0};
  size_t i = 0;
  for (int k = 0; k < 2; ++k) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i + 2 > line.size() || (line[i] != '-' && line[i] != '+') || (line[i + 1] != 'X' && line[i + 1] != 'Y'))
      return Damaged(why, "the HDR resolution line is malformed");
    i += 2;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return Damaged(why, "the HDR resolution is not positive");
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && values[k] <= int64_t(kMaxSide))
      values[k] = values[k] * 10 + (line[i++] - '0');
  }
  return SizeAllowed(uint64_t(values[1]), uint64_t(values[0]), why);
}

// The value of the first "#define <name><suffix> <number>" in an XBM text, or
// 0 when there is none (or it is not a plain decimal number).
uint64_t XbmDefine(std::string_view text, std::string_view suffix) {
  size_t at = 0;
  while ((at = text.find("#define", at)) != std::string_view::npos) {
    at += 7;
    size_t nameStart = text.find_first_not_of(" \t", at);
    if (nameStart == std::string_view::npos) return 0;
    size_t nameEnd = text.find_first_of(" \t\r\n", nameStart);
    if (nameEnd == std::string_view::npos) return 0;
    std::string_view name = text.substr(nameStart, nameEnd - nameStart);
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
    size_t digits = text.find_first_not_of(" \t", nameEnd);
    uint64_t value = 0;
    for (size_t i = digits; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + uint64_t(text[i] - '0');
      if (value > 0xFFFFFFFFull) break;
    }
    return value;
  }
  return 0;
}

// X bitmaps: the decoder reads one hex value per 8 pixels and never stops at
// the end of the file, so a truncated file (138 bytes) or one declaring a huge
// size hung forever. The data must hold every value the size needs.
// Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardXbm(const uint8_t* d, size_t n, LastError& why) {
  std::string_view t = Text(d, n, n);
  const uint64_t w = XbmDefine(t.substr(0, 4096), "_width"), h = XbmDefine(t.substr(0, 4096), "_height");
  if (!SizeAllowed(w, h, why)) return false;
  const size_t open = t.find('{');
  if (open == std::string_view::npos) return Damaged(why, "the XBM file has no data");
  const uint64_t unit = t.substr(0, open).find("short") != std::string_view::npos ? 16 : 8;
  const uint64_t needed = (w + unit - 1) / unit * h;
  uint64_t values = 0;
  for (size_t at = open; values < needed && (at = t.find("0x", at)) != std::string_view::npos; at += 2) ++values;
  if (values < needed) return Damaged(why, "the XBM file holds fewer values than its size needs");
  return true;
}

// X pixmaps: a declared 65535 x 65535 made the decoder's allocation fail and
// it wrote through the null pointer; a colour entry of 64 characters or more
// overflows the decoder's colour-name buffer on the stack (found by
// fuzz_load); a missing or malformed string makes it leak the strings read
// so far (fuzz_info). Tests: DecoderGuards.EveryPathRefusesEveryReproducer,
// DecoderGuards.FuzzFindings.
bool GuardXpm(const uint8_t* d, size_t n, LastError& why) {
  std::string_view t = Text(d, n, n);
  size_t open = t.find('{');
  size_t quote = open == std::string_view::npos ? open : t.find('"', open);
  if (quote == std::string_view::npos) return Damaged(why, "the XPM file has no values line");
  uint64_t v[4] = {0, 0, 0, 0};
  size_t i = quote + 1;
  for (int k = 0; k < 4; ++k) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return Damaged(why, "the XPM values line is malformed");
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v[k] <= 0xFFFFFFFFull)
      v[k] = v[k] * 10 + uint64_t(t[i++] - '0');
  }
  if (v[3] == 0 || v[3] > 8 || v[2] == 0 || v[2] > n / (v[3] + 3))
    return Damaged(why, "the XPM colour table does not fit in the file");
  if (!SizeAllowed(v[0], v[1], why)) return false;
  // The colour entries and pixel rows: the strings after the values line.
  // The decoder leaks the strings read so far when one is missing or
  // malformed, so the whole table is checked here.
  std::vector<std::string_view> strings;
  size_t at = t.find('"', i);
  while (at != std::string_view::npos && strings.size() < v[2] + v[1]) {
    const size_t start = t.find('"', at + 1);
    if (start == std::string_view::npos) break;
    const size_t end = t.find('"', start + 1);
    if (end == std::string_view::npos) break;
    strings.push_back(t.substr(start + 1, end - start - 1));
    at = end;
  }
  if (strings.size() < v[2] + v[1]) return Damaged(why, "the XPM file holds fewer strings than it declares");
  const size_t cpp = size_t(v[3]);
  std::unordered_set<std::string_view> keys;
  for (uint64_t c = 0; c < v[2]; ++c) {
    const std::string_view entry = strings[size_t(c)];
    if (entry.size() < cpp + 3) return Damaged(why, "an XPM colour entry is malformed");
    const std::string_view rest = entry.substr(cpp);
    size_t visible = 0;
    for (char ch : rest) visible += ch != ' ';
    if (visible > 60) return Damaged(why, "an XPM colour entry is longer than the decoder takes");
    const size_t key = rest.find("c ");
    if (key == std::string_view::npos || (key > 0 && rest[key - 1] != ' ' && rest[key - 1] != '\t') ||
        rest.find_first_not_of(" \t", key + 2) == std::string_view::npos)
      return Damaged(why, "an XPM colour entry has no colour");
    keys.insert(entry.substr(0, cpp));
  }
  const uint64_t rowChars = v[0] * v[3];
  for (uint64_t y = 0; y < v[1]; ++y) {
    const std::string_view row = strings[size_t(v[2] + y)];
    if (row.size() < rowChars) return Damaged(why, "an XPM pixel row is shorter than its width");
    for (size_t x = 0; x < rowChars; x += cpp)
      if (!keys.count(row.substr(x, cpp))) return Damaged(why, "an XPM pixel names no colour of the table");
  }
  return true;
}

// IFF: the decoder walks chunks by their declared sizes and unpacks rows
// until they are full, reading nothing forever once the file ends: a
// truncated 46-byte file hung. Every chunk must lie in the file, and the
// BODY must hold every row the header declares, each run-length row
// unpacking to exactly its length. Tests: DecoderGuards.EveryPathRefusesEveryReproducer.
bool GuardIff(const uint8_t* d, size_t n, LastError& why) {
  if (n < 12 || std::memcmp(d, "FORM", 4) != 0) return Damaged(why, "the IFF file is truncated");
  const bool chunky = std::memcmp(d + 8, "PBM ", 4) == 0;
  const uint8_t* header = nullptr;
  const uint8_t* body = nullptr;
  uint64_t bodySize = 0;
  uint64_t at = 12;
  while (at + 8 <= n) {
    const uint64_t length = BE32(d + at + 4);
    if (length > n - at - 8) return Damaged(why, "an IFF chunk runs past the end of the file");
    if (std::memcmp(d + at, "BMHD", 4) == 0 && length >= 20) header = d + at + 8;
    if (std::memcmp(d + at, "BODY", 4) == 0) {
      body = d + at + 8;
      bodySize = length;
    }
    at += 8 + length + (length & 1);
  }
  if (!header || !body) return Damaged(why, "the IFF file lacks its header or its pixels");
  const uint64_t w = BE16(header), h = BE16(header + 2), planes = header[8], masking = header[9], packing = header[10];
  if (!SizeAllowed(w, h, why)) return false;
  if (planes == 0 || planes > 32) return Damaged(why, "the IFF depth is not supported");
  if (packing > 1) return Damaged(why, "the IFF compression is not supported");
  const uint64_t rowBytes = chunky ? (w + 1) / 2 * 2 : (w + 15) / 16 * 2;
  const uint64_t rows = h * (chunky ? 1 : planes + (masking == 1 ? 1 : 0));
  if (packing == 0) {
    if (rowBytes * rows > bodySize) return Damaged(why, "the IFF pixels are truncated");
    return true;
  }
  uint64_t i = 0;
  for (uint64_t r = 0; r < rows; ++r) {
    uint64_t out = 0;
    while (out < rowBytes) {
      if (i >= bodySize) return Damaged(why, "the IFF pixels are truncated");
      const int8_t head = int8_t(body[i++]);
      if (head >= 0) {
        out += uint64_t(head) + 1;
        i += uint64_t(head) + 1;
      } else if (head != -128) {
        out += uint64_t(1 - head);
        ++i;
      }
      if (i > bodySize) return Damaged(why, "the IFF pixels are truncated");
    }
    if (out != rowBytes) return Damaged(why, "an IFF row unpacks past its width");
  }
  return true;
}

// JNG and MNG: the reader allocates each chunk's declared length before
// reading it (fuzz_load: a 194-byte JNG asked for gigabytes). Every chunk
// must lie in the file; the header's size must be allowed.
// Tests: DecoderGuards.FuzzFindings.
bool GuardJngMng(const uint8_t* d, size_t n, LastError& why) {
  uint64_t at = 8;
  // The reader skips chunks it does not know until it meets its end chunk,
  // and once the file ends it reads nothing forever: the signature and 125
  // zero bytes (chunks of length 0 named "\0\0\0\0") never returned. So the
  // header chunk comes first, every chunk is named in letters, and the end
  // chunk is there.
  if (n < 16 || (std::memcmp(d + 12, "JHDR", 4) != 0 && std::memcmp(d + 12, "MHDR", 4) != 0))
    return Damaged(why, "the JNG or MNG file does not start with its header chunk");
  while (at + 8 <= n) {
    const uint64_t length = BE32(d + at);
    if (length > n - at - 8 || n - at - 8 - length < 4) return Damaged(why, "a JNG or MNG chunk runs past the file");
    const uint8_t* type = d + at + 4;
    for (int k = 0; k < 4; ++k)
      if (!((type[k] >= 'A' && type[k] <= 'Z') || (type[k] >= 'a' && type[k] <= 'z')))
        return Damaged(why, "a JNG or MNG chunk has no name");
    if ((std::memcmp(type, "JHDR", 4) == 0 || std::memcmp(type, "MHDR", 4) == 0) && length >= 8 &&
        !SizeAllowed(BE32(type + 4), BE32(type + 8), why))
      return false;
    if (std::memcmp(type, "IEND", 4) == 0 || std::memcmp(type, "MEND", 4) == 0) return true;
    at += 12 + length;
  }
  return Damaged(why, "the JNG or MNG file ends before its end chunk");
}

// TIFF strips: the reader allocates the page from its tags and leaves the
// rows no strip fills as allocated. The first page's strips (the part of
// each inside the file) must hold its rows: uncompressed, every byte; packed
// (PackBits, LZW, Deflate), what the coding gives at its best ratio. Tiled
// pages and other codings (fax, JPEG) are left to the decoder.
bool GuardTiff(const uint8_t* d, size_t n, LastError& why) {
  if (n < 8) return true;  // the decoder refuses it
  const bool little = d[0] == 'I';
  if (!little && d[0] != 'M') return true;
  auto u16 = [&](uint64_t at) { return little ? LE16(d + at) : BE16(d + at); };
  auto u32 = [&](uint64_t at) { return little ? ReadLE32(d + at) : BE32(d + at); };
  if (u16(2) != 42) return true;  // BigTIFF and others: the decoder's own checks
  const uint64_t ifd = u32(4);
  if (ifd + 2 > n) return true;
  const uint64_t count = u16(ifd);
  if (ifd + 2 + 12 * count > n) return true;
  uint64_t width = 0, height = 0, bits = 1, samples = 1, compression = 1, planar = 1;
  uint64_t offsetsEntry = 0, countsEntry = 0;
  bool tiled = false;
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t e = ifd + 2 + 12 * k;
    const uint32_t tag = u16(e), type = u16(e + 2);
    const uint64_t value = type == 3 ? u16(e + 8) : u32(e + 8);
    switch (tag) {
      case 256: width = value; break;
      case 257: height = value; break;
      case 258:  // one value per sample: inline up to two
        bits = u32(e + 4) <= 2 ? value : (u32(e + 8) + 2 <= n ? u16(u32(e + 8)) : 0);
        break;
      case 259: compression = value; break;
      case 277: samples = value; break;
      case 284: planar = value; break;
      case 273: offsetsEntry = e; break;
      case 279: countsEntry = e; break;
      case 322:
      case 323: tiled = true; break;
      default: break;
    }
  }
  if (tiled || !offsetsEntry || !countsEntry || width == 0 || height == 0 || bits == 0 || samples == 0) return true;
  if (width > kMaxSide || height > kMaxSide || bits > 64 || samples > 16) return true;  // SizeAllowed's turn, after
  uint64_t ratio = 0;
  if (compression == 1)
    ratio = 1;
  else if (compression == 32773)
    ratio = 64;  // two bytes give at most 128
  else if (compression == 8 || compression == 32946)
    ratio = 1032;  // deflate's best
  else if (compression == 5)
    ratio = 3641;  // a 9-bit code gives at most 4096 bytes
  else
    return true;
  auto values = [&](uint64_t e, uint64_t i) -> uint64_t {
    const uint32_t type = u16(e + 2);
    const uint64_t size = type == 3 ? 2 : 4, total = u32(e + 4);
    if (i >= total) return 0;
    const uint64_t at = total * size <= 4 ? e + 8 + i * size : u32(e + 8) + i * size;
    if (at + size > n) return 0;
    return size == 2 ? u16(at) : u32(at);
  };
  const uint64_t strips = u32(offsetsEntry + 4);
  if (strips != u32(countsEntry + 4) || strips > n) return true;  // the decoder refuses a torn table
  uint64_t have = 0;
  for (uint64_t i = 0; i < strips; ++i) {
    const uint64_t at = values(offsetsEntry, i), length = values(countsEntry, i);
    if (at < n) have += std::min(length, n - at);
  }
  const uint64_t rowBytes = planar == 2 ? (width * bits + 7) / 8 * samples : (width * bits * samples + 7) / 8;
  const uint64_t need = rowBytes * height;
  if (ratio == 1) return DataHeld(need, have, why, "TIFF");
  return DataHeld(need, have * ratio + ratio, why, "TIFF");
}

// OpenEXR: the header reader (reached already by the header-only read) reads
// attribute names and values by what the file says and, at the end of the
// bytes, keeps going: an attribute whose size field is huge, or whose name
// never ends, ran for minutes. Every header (several in a multi-part file)
// must be a list of attributes, each a name and a type of at most 255
// characters ended by a zero, a size of 0 to what is left, and its value,
// the list ended by a zero byte, all inside the file.
bool GuardExr(const uint8_t* d, size_t n, LastError& why) {
  if (n < 8 || ReadLE32(d) != 20000630u) return Damaged(why, "the OpenEXR file has no signature");
  const uint32_t version = ReadLE32(d + 4);
  const bool multipart = (version & 0x1000) != 0;
  const size_t longest = (version & 0x400) ? 255 : 31;
  uint64_t at = 8;
  auto word = [&](size_t most) -> bool {  // a zero-ended text of 1 to `most` characters
    const uint64_t start = at;
    while (at < n && d[at] != 0 && at - start <= most) ++at;
    if (at >= n || d[at] != 0 || at == start || at - start > most) return false;
    ++at;
    return true;
  };
  for (int header = 0; header < 1024; ++header) {
    if (at >= n) return Damaged(why, "an OpenEXR header runs past the file");
    if (d[at] == 0) {  // an empty header ends a multi-part file's list
      if (header == 0) return Damaged(why, "the OpenEXR file has an empty header");
      return true;
    }
    for (int attribute = 0;; ++attribute) {
      if (at >= n) return Damaged(why, "an OpenEXR header runs past the file");
      if (d[at] == 0) {
        ++at;
        break;
      }
      if (attribute >= 4096) return Damaged(why, "an OpenEXR header has too many attributes");
      if (!word(longest) || !word(longest)) return Damaged(why, "an OpenEXR attribute's name or type does not end");
      if (at + 4 > n) return Damaged(why, "an OpenEXR header runs past the file");
      const int32_t size = int32_t(ReadLE32(d + at));
      at += 4;
      if (size < 0 || uint64_t(size) > n - at) return Damaged(why, "an OpenEXR attribute's size runs past the file");
      at += uint64_t(size);
    }
    if (!multipart) return true;
  }
  return Damaged(why, "the OpenEXR file has too many parts");
}

// PCX: the decoder allocates from the window fields before reading.
bool GuardPcx(const uint8_t* d, size_t n, LastError& why) {
  if (n < 128) return Damaged(why, "the PCX header is truncated");
  const int32_t x0 = int32_t(LE16(d + 4)), y0 = int32_t(LE16(d + 6)), x1 = int32_t(LE16(d + 8)),
                y1 = int32_t(LE16(d + 10));
  if (x1 < x0 || y1 < y0) return Damaged(why, "the PCX window is inverted");
  return SizeAllowed(uint64_t(x1 - x0 + 1), uint64_t(y1 - y0 + 1), why);
}

// Portable any-maps: the decoder allocates from the header's size.
bool GuardPnm(const uint8_t* d, size_t n, LastError& why) {
  if (n < 3) return Damaged(why, "the any-map header is malformed");
  const char kind = char(d[1]);
  const bool bitmap = kind == '1' || kind == '4';
  const int values = bitmap ? 2 : 3;
  uint64_t v[3] = {0, 0, 0};
  size_t i = 2;
  for (int k = 0; k < values; ++k) {
    while (i < n) {
      if (d[i] == '#') {
        while (i < n && d[i] != '\n') ++i;
      } else if (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n') {
        ++i;
      } else {
        break;
      }
    }
    if (i >= n || d[i] < '0' || d[i] > '9') return Damaged(why, "the any-map header is malformed");
    while (i < n && d[i] >= '0' && d[i] <= '9' && v[k] <= 0xFFFFFFFFull) v[k] = v[k] * 10 + uint64_t(d[i++] - '0');
    if (k == 1 && !SidesSane(v[0], v[1])) return SizeAllowed(v[0], v[1], why);
  }
  // The samples: raw ones after the one white-space byte that ends the
  // header; in the text kinds at least one character a sample (a bit of P1)
  // or a digit and a separator (P2, P3).
  const uint64_t pixels = v[0] * v[1], wide = v[2] > 255 ? 2 : 1, have = n > i + 1 ? n - i - 1 : 0;
  uint64_t need = 0;
  switch (kind) {
    case '1': need = pixels; break;
    case '2': need = pixels * 2 - 1; break;
    case '3': need = pixels * 6 - 1; break;
    case '4': need = (v[0] + 7) / 8 * v[1]; break;
    case '5': need = pixels * wide; break;
    case '6': need = pixels * 3 * wide; break;
    default: break;
  }
  if (!DataHeld(need, have, why, "any-map")) return false;
  return SizeAllowed(v[0], v[1], why);
}

// SGI: the decoder allocates from the header's size.
bool GuardSgi(const uint8_t* d, size_t n, LastError& why) {
  if (n < 12) return Damaged(why, "the SGI header is truncated");
  const uint64_t w = BE16(d + 6), h = BE16(d + 8);
  if (!SidesSane(w, h)) return SizeAllowed(w, h, why);
  const uint64_t dimension = BE16(d + 4), channels = dimension < 3 ? 1 : std::max<uint64_t>(BE16(d + 10), 1);
  const uint64_t bytes = d[3] == 2 ? 2 : 1, rows = (dimension == 1 ? 1 : h) * channels;
  const uint64_t have = n > 512 ? n - 512 : 0;
  // Verbatim: every sample after the 512-byte header; run-length: the two
  // tables of row offsets and lengths (rows may share their data).
  if (!DataHeld(d[2] == 0 ? w * rows * bytes : rows * 8, have, why, "SGI")) return false;
  return SizeAllowed(w, h, why);
}

// Photoshop: the declared rows and columns (up to 300000 in version 2).
bool GuardPsdSize(const uint8_t* d, size_t n, LastError& why) {
  if (n < 26) return Damaged(why, "the Photoshop header is truncated");
  return SizeAllowed(BE32(d + 18), BE32(d + 14), why);
}

// Icons: a PNG entry is decoded by the PNG reader with the PNG's own size.
bool GuardIcoPngSizes(const uint8_t* d, size_t n, LastError& why) {
  if (n < 6) return true;
  const uint32_t count = LE16(d + 4);
  for (uint32_t i = 0; i < count && 6 + 16 * uint64_t(i + 1) <= n; ++i) {
    const uint64_t offset = ReadLE32(d + 6 + 16 * i + 12);
    if (offset + 24 <= n && std::memcmp(d + offset, "\x89PNG\r\n\x1a\n", 8) == 0 &&
        !GuardPng(d + offset, size_t(n - offset), why))
      return false;
  }
  return true;
}

// JPEG: the frame header's size (libjpeg allocates its buffers from it).
bool GuardJpegSize(const uint8_t* d, size_t n, LastError& why) {
  // libjpeg skips garbage up to the next marker: so does the guard.
  bool allowed = true;
  WalkJpegSegments(d, n, true, [&](const JpegSegment& s) {
    if (!IsJpegFrameMarker(s.marker) || s.at + 9 > n) return true;
    allowed = SizeAllowed(BE16(d + s.at + 7), BE16(d + s.at + 5), why);
    return false;
  });
  return allowed;  // no frame header: the decoder refuses the file itself
}

// JPEG scans: a progressive file may repeat a scan any number of times, and
// the decoder reworks its coefficients on every one: 20 000 copies of one AC
// scan (714 KB) took 54 s. Real encoders write at most a few dozen scans
// (libjpeg's fullest script has 10 for three components; successive
// approximation to the last bit stays well below 100); more than kMostScans
// is refused before decoding. Entropy-coded data is skipped to the next
// marker that is neither a stuffed byte nor a restart.
constexpr unsigned kMostJpegScans = 256;
bool GuardJpegScans(const uint8_t* d, size_t n, LastError& why) {
  size_t at = 2;
  unsigned scans = 0;
  while (at + 4 <= n) {
    if (d[at] != 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = d[at + 1];
    if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) break;
    at += 2 + size_t(BE16(d + at + 2));
    if (marker != 0xDA) continue;
    if (++scans > kMostJpegScans)
      return Refuse(why, ErrorCode::Decoder,
                    "the JPEG file has more than " + std::to_string(kMostJpegScans) + " scans");
    // The scan's data, up to the next real marker.
    while (at + 1 < n &&
           !(d[at] == 0xFF && d[at + 1] != 0x00 && d[at + 1] != 0xFF && (d[at + 1] < 0xD0 || d[at + 1] > 0xD7)))
      ++at;
  }
  return true;
}

// The policy's allow-list of decoders: the format's name or its extension.
bool DecoderAllowed(int format, LastError& why) {
  auto policy = CurrentPolicy();
  if (policy->decoders.empty()) return true;
  std::string name, ext;
  for (char16_t c : ops::FormatName(format)) name += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  for (char16_t c : ops::FormatExtension(format))
    if (c != u'.') ext += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  if (policy->DecoderAllowed(name) || (!ext.empty() && policy->DecoderAllowed(ext))) return true;
  return Refuse(why, ErrorCode::Policy, "the policy does not allow the " + name + " decoder");
}
}  // namespace

namespace {

// Bytes of one value of each TIFF type (1 BYTE ... 13 IFD); 0 for a type
// that does not exist.
uint32_t TiffTypeSize(uint32_t type) {
  static constexpr uint8_t kSize[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? kSize[type] : 0;
}

// The makers whose maker notes FreeImage's Exif reader parses as directories.
bool ParsedMakerNote(std::string_view make) {
  for (std::string_view maker : {"Canon",   "CASIO", "Casio", "FUJIFILM", "Fujifilm", "KONICA",    "Konica", "MINOLTA",
                                 "Minolta", "NIKON", "Nikon", "OLYMPUS",  "Olympus",  "Panasonic", "PENTAX", "Pentax",
                                 "Asahi",   "ASAHI", "SIGMA", "Sigma",    "SONY",     "Sony"})
    if (make.substr(0, maker.size()) == maker) return true;
  return false;
}

// A maker note's directory: where it starts, the offset its values are
// counted from, and its byte order, by the header the makers write.
struct MakerDirectory {
  uint64_t ifd = 0, base = 0;
  bool little = true;
};
MakerDirectory LocateMakerDirectory(const uint8_t* t, size_t n, uint64_t note, bool little) {
  auto starts = [&](std::string_view head) {
    return note + head.size() <= n && std::memcmp(t + note, head.data(), head.size()) == 0;
  };
  MakerDirectory d{note, 0, little};
  if (starts(std::string_view("Nikon\0\x02", 7)) && note + 18 <= n) {
    // Its own TIFF header ten bytes in: offsets count from there.
    d.base = note + 10;
    d.little = t[d.base] == 'I';
    d.ifd = d.base + (d.little ? (LE16(t + d.base + 4) | LE16(t + d.base + 6) << 16) : BE32(t + d.base + 4));
  } else if (starts("FUJIFILM") && note + 12 <= n) {
    d.base = note;
    d.little = true;
    d.ifd = note + (LE16(t + note + 8) | LE16(t + note + 10) << 16);
  } else if (starts("OLYMPUS") || starts("Panasonic") || starts("SONY")) {
    d.ifd = note + 12;
  } else if (starts("SIGMA") || starts("FOVEON")) {
    d.ifd = note + 10;
  } else if (starts("Nikon") || starts("OLYMP") || starts("EPSON")) {
    d.ifd = note + 8;
  } else if (starts(std::string_view("AOC\0", 4)) || starts(std::string_view("QVC\0", 4))) {
    d.ifd = note + 6;
  }
  return d;
}

// A directory whose entries all lie in the block, each of a type that
// exists and with its values (beyond four bytes) inside the block.
bool DirectoryValuesFit(const uint8_t* t, size_t n, const MakerDirectory& d) {
  auto u16 = [&](uint64_t at) { return d.little ? LE16(t + at) : BE16(t + at); };
  auto u32 = [&](uint64_t at) { return d.little ? (LE16(t + at) | LE16(t + at + 2) << 16) : BE32(t + at); };
  if (d.ifd + 2 > n) return false;
  const uint64_t count = u16(d.ifd);
  if (d.ifd + 2 + 12 * count > n) return false;
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t entry = d.ifd + 2 + 12 * k;
    const uint64_t bytes = uint64_t(TiffTypeSize(u16(entry + 2))) * u32(entry + 4);
    if (bytes == 0 && u32(entry + 4) != 0) return false;
    if (bytes > 4 && d.base + u32(entry + 8) + bytes > n) return false;
  }
  return true;
}

}  // namespace

// The TIFF structure of an Exif block: every directory's entry table (the
// first directory, the thumbnail's, and the Exif, GPS and interoperability
// directories they point to) must lie inside the block. FreeImage's Exif
// reader takes a directory's entry count as given and reads past the block.
// So it does in the maker notes it parses (of the makers ParsedMakerNote
// names), where it also trusts value offsets and types: their directory
// must hold entries of existing types whose values lie inside the block.
static bool JpegExifIntactAt(const SourceReader& read, uint64_t size, int depth);

static bool ExifDirectoriesFitAt(const uint8_t* t, size_t n, int depth) {
  if (n < 8) return false;
  const bool little = t[0] == 'I' && t[1] == 'I';
  if (!little && !(t[0] == 'M' && t[1] == 'M')) return false;
  auto u16 = [&](size_t at) { return little ? LE16(t + at) : BE16(t + at); };
  auto u32 = [&](size_t at) { return little ? (LE16(t + at) | LE16(t + at + 2) << 16) : BE32(t + at); };
  // The first directory follows the header; FreeImage reads one at offset 0
  // too (the header's bytes taken as its entry count).
  if (u32(4) < 8) return false;
  std::vector<uint64_t> pending{u32(4)}, seen;
  std::string make;
  uint64_t note = 0, noteSize = 0;
  while (!pending.empty()) {
    const uint64_t at = pending.back();
    pending.pop_back();
    if (at == 0 || std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
    if (seen.size() >= 16) return false;  // more directories than an Exif block has
    seen.push_back(at);
    if (at + 2 > n) return false;
    const uint64_t count = u16(size_t(at));
    const uint64_t end = at + 2 + 12 * count;
    if (end > n) return false;
    uint64_t thumbnail = 0, thumbnailSize = 0;
    for (uint64_t k = 0; k < count; ++k) {
      const size_t entry = size_t(at + 2 + 12 * k);
      const uint32_t tag = u16(entry);
      // Exif, GPS and interoperability directories.
      if (tag == 0x8769 || tag == 0x8825 || tag == 0xA005) pending.push_back(u32(entry + 8));
      // The thumbnail JPEG, which FreeImage copies out and decodes.
      if (tag == 0x0201 || tag == 0x0202)
        (tag == 0x0201 ? thumbnail : thumbnailSize) = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
      const uint64_t length = u32(entry + 4);
      if (tag == 0x010F && u16(entry + 2) == 2 && length > 4 && u32(entry + 8) + length <= n)
        make.assign(reinterpret_cast<const char*>(t + u32(entry + 8)), size_t(std::min<uint64_t>(length, 32)));
      if (tag == 0x927C && length > 4 && u32(entry + 8) + length <= n) note = u32(entry + 8), noteSize = length;
    }
    if (thumbnail && thumbnailSize) {
      if (thumbnail + thumbnailSize > n) return false;
      const uint8_t* jpeg = t + thumbnail;
      const SourceReader read = [&](uint64_t offset, uint8_t* buffer, size_t size) {
        if (offset > thumbnailSize || size > thumbnailSize - offset) return false;
        std::memcpy(buffer, jpeg + offset, size);
        return true;
      };
      if (depth >= 2 || !JpegExifIntactAt(read, thumbnailSize, depth + 1)) return false;
    }
    // The next directory (the thumbnail's), when its pointer is there.
    if (at == u32(4) && end + 4 <= n) pending.push_back(u32(size_t(end)));
  }
  if (note && noteSize >= 2 && ParsedMakerNote(make))
    return DirectoryValuesFit(t, n, LocateMakerDirectory(t, n, note, little));
  return true;
}

bool ExifDirectoriesFit(const uint8_t* t, size_t n) { return ExifDirectoriesFitAt(t, n, 0); }

// JPEG: FreeImage's Exif reader takes a directory's entry count as given and
// reads past the block. The Exif blocks (APP1 "Exif\0\0") of a JPEG file, up
// to its image data, and those of the thumbnails inside them. Tests:
// LoadTest.BrokenPhotoshopAndIconDataIsRefusedBeforeDecoding (its Exif case),
// DecoderGuards.ExifThumbnailsAndTheFirstDirectory.
static bool JpegExifIntactAt(const SourceReader& read, uint64_t size, int depth) {
  // A broken marker sequence is the decoder's to deal with; the walk ends at
  // the image data: no metadata after it is read.
  bool intact = true;
  std::vector<uint8_t> segment;
  WalkJpegSegments(read, size, false, [&](const JpegSegment& s) {
    if (s.marker != 0xE1 || s.length < 8) return true;
    segment.resize(s.length - 2);
    if (!read(s.at + 4, segment.data(), segment.size())) return false;  // cut short: nothing to read past
    if (std::memcmp(segment.data(), "Exif\0\0", 6) == 0 &&
        !ExifDirectoriesFitAt(segment.data() + 6, segment.size() - 6, depth))
      intact = false;
    return intact;
  });
  return intact;
}

bool DecoderInputIntact(FREE_IMAGE_FORMAT fif, const SourceReader& read, uint64_t size) {
  if (fif == FIF_PSD) return PsdIntact(read, size);
  if (fif == FIF_ICO) return IcoIntact(read, size);
  if (fif == FIF_JPEG) return JpegExifIntactAt(read, size, 0);
  return true;
}

void DownloadFailureReason(const DownloadFailure& failure, LastError& why) {
  ErrorCode code = ErrorCode::Network;
  if (failure.kind == DownloadFailure::Policy) code = ErrorCode::Policy;
  if (failure.kind == DownloadFailure::TooLarge) code = ErrorCode::TooLarge;
  if (failure.kind == DownloadFailure::TimeLimit) code = ErrorCode::TimeLimit;
  Refuse(why, code, failure.text.empty() ? std::string("the download failed") : failure.text);
}

bool DownloadNoted(std::u16string_view url, std::vector<uint8_t>& body, uint64_t mostBytes) {
  HttpLimits limits = PolicyHttpLimits();
  limits.stopAfterBytes = mostBytes;
  DownloadFailure failure;
  if (DownloadURL(url, body, limits, &failure) && !body.empty()) return true;
  if (failure.kind == DownloadFailure::None) failure = {DownloadFailure::Network, "the response body is empty"};
  LastError why;
  DownloadFailureReason(failure, why);
  return NoteFailure(why.code, why.text);
}

bool GuardDecodedSize(uint64_t width, uint64_t height, LastError& why) {
  if (width == 0 || height == 0) return Refuse(why, ErrorCode::Decoder, "the decoder gave an empty image");
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > kMaxSide || height > kMaxSide)
    return Refuse(why, ErrorCode::TooLarge, size + " exceeds 65536 pixels a side");
  const uint64_t most = CurrentPolicy()->maxInputPixels;
  if (width * height > most)
    return Refuse(why, ErrorCode::TooLarge, size + " exceeds the policy's " + std::to_string(most) + " pixels");
  return true;
}

bool GuardDecoderInput(int format, FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, LastError& why) {
  if (!data || size == 0) return Refuse(why, ErrorCode::Decoder, "no bytes to decode");
  if (!DecoderAllowed(format, why)) return false;
  const SourceReader read = [&](uint64_t offset, uint8_t* buffer, size_t n) {
    if (offset > size || n > size - offset) return false;
    std::memcpy(buffer, data + offset, n);
    return true;
  };
  // Structure first: FreeImage's own header-only read already parses the
  // metadata (and a broken Exif directory).
  if (!DecoderInputIntact(fif, read, size)) return Damaged(why, "the file's structure is damaged");
  bool known = true, ok = true;
  switch (fif) {
    case FIF_BMP: ok = GuardBmp(data, size, why); break;
    case FIF_PNG: ok = GuardPng(data, size, why); break;
    case FIF_GIF: ok = GuardGif(data, size, why); break;
    case FIF_TARGA: ok = GuardTga(data, size, why); break;
    case FIF_RAS: ok = GuardRas(data, size, why); break;
    case FIF_DDS: ok = GuardDds(data, size, why); break;
    case FIF_HDR: ok = GuardHdr(data, size, why); break;
    case FIF_XBM: ok = GuardXbm(data, size, why); break;
    case FIF_XPM: ok = GuardXpm(data, size, why); break;
    case FIF_IFF: ok = GuardIff(data, size, why); break;
    case FIF_PCX: ok = GuardPcx(data, size, why); break;
    case FIF_JNG:
    case FIF_MNG: ok = GuardJngMng(data, size, why); break;
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: ok = GuardPnm(data, size, why); break;
    case FIF_SGI: ok = GuardSgi(data, size, why); break;
    case FIF_PSD: ok = GuardPsdSize(data, size, why); break;
    case FIF_ICO: ok = GuardIcoPngSizes(data, size, why); break;
    case FIF_JPEG: ok = GuardJpegSize(data, size, why) && GuardJpegScans(data, size, why); break;
    case FIF_TIFF:
      ok = GuardTiff(data, size, why);
      known = false;
      break;  // and the header-only read
    case FIF_EXR:
      ok = GuardExr(data, size, why);
      known = false;
      break;
    // No path reads PICT (it is neither in the format table nor detected),
    // and its reader runs without end on a few bytes (fuzz_formats: 83
    // bytes looped for ever): refused outright should anything ask.
    case FIF_PICT: ok = Damaged(why, "PICT files are not read"); break;
    default: known = false; break;
  }
  if (!ok) return false;
  // Others (and JPEG, for the sizes its frame header may hide behind a
  // damaged marker sequence): a header-only load where FreeImage offers one.
  if ((!known || fif == FIF_JPEG) && FreeImage_FIFSupportsNoPixels(fif)) {
    bool has = false;
    uint64_t width = 0, height = 0;
    if (!DecodeHeaderSize(fif, flags, data, size, has, width, height, why)) return false;
    if (has && !SizeAllowed(width, height, why)) return false;
  }
  return true;
}
}  // namespace pixavon
