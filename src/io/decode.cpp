/*
 * Decodes image bytes with FreeImage, either in this process or in a separate helper process
 * chosen by policy, and carries the helper's result back as a binary reply. On the host side,
 * Decode either runs DecodeHere directly or runs the job in the helper: RunInHelper passes the job
 * as command-line numbers under memory and CPU limits, and ReadDecodeReply with ReadBitmap
 * rebuilds a DecodeOutcome from the mapped reply. On the helper side, DecodeHelperMain and RunJob
 * parse those numbers, enter the sandbox, map the input, run DecodeHere, and serialise the outcome
 * through WriteDecodeReply, WriteBitmap and Writer. WriteBitmap and ReadBitmap must keep exactly
 * the same field order. A DecodeAhead placed on the thread lets DecodeHeaderSize run one full
 * header-first job whose reply a later matching Decode reuses instead of launching the helper
 * again.
 */
#include "io/decode.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/bitmaps.h"
#include "io/warnings.h"
#include "platform/deadline.h"
#include "platform/isolate.h"
#include "platform/library_messages.h"
#include "platform/memory.h"
#include "platform/pixel_memory.h"
#include "platform/policy.h"

// Exported by FreeImage 3.18 and part of its documented interface, but left
// out of the header Debian ships: a bitmap of any type, with or without its
// pixel buffer.
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                            int height, int bpp, unsigned red_mask, unsigned green_mask,
                                                            unsigned blue_mask);

namespace pixavon {

namespace {

// Every reply opens with these two words; ReadReplyHeader and ReadDecodeReply reject any reply
// whose first two words differ from them.
constexpr uint32_t kMagic = 0x52445850;  // "PXDR"
constexpr uint32_t kVersion = 3;
constexpr const char* kHelperName = "pixavon-decode";
// Memory given to the helper when the policy sets no limit, with the input size added on top: 2ull
// << 30 is 2147483648 bytes.
constexpr uint64_t kDefaultDecoderMemory = 2ull << 30;

// Owns a FreeImage memory stream over the caller's bytes; p stays null when FreeImage cannot open
// one, which DecodeHereSteps turns into std::bad_alloc.
struct MemoryStream {
  FIMEMORY* p = nullptr;
  MemoryStream(const uint8_t* data, size_t size) : p(FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size))) {}
  ~MemoryStream() {
    if (p) FreeImage_CloseMemory(p);
  }
};

// Lets MultiPtr close a multi-page bitmap opened from memory; flag 0 saves nothing back.
struct MultiDeleter {
  void operator()(FIMULTIBITMAP* p) const {
    if (p) FreeImage_CloseMultiBitmap(p, 0);
  }
};
using MultiPtr = std::unique_ptr<FIMULTIBITMAP, MultiDeleter>;

// Rewinds first, because the same stream is opened once plainly and may be opened again with
// ICO_MAKEALPHA.
MultiPtr OpenMulti(FIMEMORY* memory, FREE_IMAGE_FORMAT fif, int flags) {
  FreeImage_SeekMemory(memory, 0, SEEK_SET);
  return MultiPtr(FreeImage_LoadMultiBitmapFromMemory(fif, memory, flags));
}

// Frames of an ICO or GIF file, as the load routine picks them: the count;
// for an icon, the best page against the image in hand unless a page is asked
// for (with its mask as alpha when it is not 32-bit); the page asked for,
// or none when it is beyond the last.
void DecodeFrames(const DecodeJob& job, FIMEMORY* memory, DecodeOutcome& out) {
  MultiPtr multi = OpenMulti(memory, job.fif, 0);
  if (!multi) return;
  const int count = FreeImage_GetPageCount(multi.get());
  // A negative page count from FreeImage is reported as zero pages.
  out.pages = count > 0 ? uint32_t(count) : 0;
  // With a count-only job or a single page, only the count is filled in and no frame action is
  // set.
  if (job.countOnly || count < 2) return;
  const uint32_t n = uint32_t(count);
  uint32_t nPage = job.page;
  FIMULTIBITMAP* source = multi.get();
  MultiPtr withAlpha;
  // For icons, page 0 means "pick the best", and a page from 2 up to the count means "use that
  // page". The scan covers pages 2..n in the first case and only the asked page in the second.
  // Example: the hand is 16 wide at 8 bits, page 2 is 32 wide at 4 bits and page 3 is 32 wide at
  // 32 bits. Page 2 loses because it is shallower, and page 3 wins.
  if (job.fif == FIF_ICO && nPage != 1 && nPage <= n) {
    // The best icon: the page in hand unless another is wider and at least
    // as deep, or at least as wide and deeper; a page asked for always wins.
    uint32_t best = 1;
    unsigned bestWidth = job.handWidth, bestDepth = job.handDepth;
    const uint32_t first = nPage >= 2 ? nPage : 2, last = nPage >= 2 ? nPage : n;
    for (uint32_t p = first; p <= last; ++p) {
      FIBITMAP* page = FreeImage_LockPage(source, int(p - 1));
      // A page that cannot be locked is skipped and takes no part in the comparison.
      if (!page) continue;
      unsigned w = FreeImage_GetWidth(page), d = FreeImage_GetBPP(page);
      FreeImage_UnlockPage(source, page, FALSE);
      if (nPage >= 2 || (w > bestWidth && d >= bestDepth) || (w >= bestWidth && d > bestDepth)) {
        best = p;
        bestWidth = w;
        bestDepth = d;
      }
    }
    nPage = best;
    // Below 32 bits the pixels carry no alpha, so the stream is reopened with ICO_MAKEALPHA and
    // the page is taken from that bitmap instead.
    if (bestDepth < 32) {
      withAlpha = OpenMulti(memory, job.fif, ICO_MAKEALPHA);
      if (withAlpha) source = withAlpha.get();
    }
  }
  // Page 0 or 1 means the first frame, which the caller already holds, so no action is recorded.
  if (nPage < 2) return;
  // A page beyond the last one tells the caller to drop the frame; ReadDecodeReply accepts this
  // only with page 0.
  if (nPage > n) {
    out.action = DecodeOutcome::Drop;
    return;
  }
  out.action = DecodeOutcome::Replace;
  // The page is cloned so that it outlives the multi-bitmap, which closes when this function
  // returns. A failed lock still yields Replace, but with a null image.
  FIBITMAP* page = FreeImage_LockPage(source, int(nPage - 1));
  out.image.reset(page ? FreeImage_Clone(page) : nullptr);
  if (page) FreeImage_UnlockPage(source, page, FALSE);
  // Recorded only for Replace; ReadDecodeReply requires such a page to lie between 2 and the page
  // count.
  out.page = nPage;
}

// --- The reply, written ------------------------------------------------------

class Writer {
 public:
  // Buffers the reply in 64 KiB and writes it with pwrite at its own running offset. The first
  // failure is sticky: later writes do nothing, and Finish reports that failure's reason.
  explicit Writer(int fd) : m_fd(fd) {}
  void U32(uint32_t v) { Put(&v, 4); }
  void I32(int32_t v) { Put(&v, 4); }
  void U64(uint64_t v) { Put(&v, 8); }
  void Text(const char* s) {
    const size_t n = s ? std::strlen(s) : 0;
    U32(uint32_t(n));
    Put(s, n);
  }
  void Put(const void* data, size_t n) {
    if (!m_ok || n == 0) return;
    // Buffered bytes go out first whenever the new bytes would not fit. For example, with 60000
    // bytes used, a 10000-byte put flushes and then copies.
    if (m_used + n > kBuffer) Flush();
    // A block of at least one whole buffer skips the copy and is written straight after the flush,
    // so the order of bytes is kept.
    if (n >= kBuffer) {
      Out(static_cast<const uint8_t*>(data), n);
    } else {
      std::memcpy(m_buffer.data() + m_used, data, n);
      m_used += n;
    }
  }
  bool Finish(std::string& why) {
    Flush();
    if (!m_ok) why = m_why;
    return m_ok;
  }

 private:
  static constexpr size_t kBuffer = 1 << 16;
  void Flush() {
    if (m_used) Out(m_buffer.data(), m_used);
    m_used = 0;
  }
  void Out(const uint8_t* p, size_t n) {
    while (m_ok && n > 0) {
      // Writing at an explicit offset makes the result independent of the descriptor's file
      // position.
      const ssize_t w = pwrite(m_fd, p, n, off_t(m_offset));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        m_ok = false;
        // RunJob ignores SIGXFSZ, so a write past the file size limit fails with EFBIG here
        // instead of killing the helper; the message ties that failure to the decoder's limit.
        m_why = errno == EFBIG ? "the reply exceeds the decoder's memory limit" : std::strerror(errno);
        return;
      }
      p += w;
      n -= size_t(w);
      m_offset += uint64_t(w);
    }
  }
  int m_fd;
  uint64_t m_offset = 0;
  std::vector<uint8_t> m_buffer = std::vector<uint8_t>(kBuffer);
  size_t m_used = 0;
  bool m_ok = true;
  std::string m_why;
};

// The metadata models carried across; WriteBitmap first writes the total tag count over all of
// them, then each tag. ReadBitmap rejects any model above FIMD_EXIF_RAW.
constexpr FREE_IMAGE_MDMODEL kModels[] = {
    FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS,  FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP,
    FIMD_IPTC,     FIMD_XMP,       FIMD_GEOTIFF,   FIMD_ANIMATION, FIMD_CUSTOM,         FIMD_EXIF_RAW,
};

// Serialises one bitmap's header, palette, transparency, background, ICC profile, metadata, pixel
// rows and optional thumbnail, in the order ReadBitmap reads them.
void WriteBitmap(Writer& w, FIBITMAP* b, bool withThumbnail) {
  const bool pixels = FreeImage_HasPixels(b) != FALSE;
  const unsigned height = FreeImage_GetHeight(b), pitch = FreeImage_GetPitch(b);
  w.U32(uint32_t(FreeImage_GetImageType(b)));
  w.U32(FreeImage_GetWidth(b));
  w.U32(height);
  w.U32(FreeImage_GetBPP(b));
  w.U32(FreeImage_GetRedMask(b));
  w.U32(FreeImage_GetGreenMask(b));
  w.U32(FreeImage_GetBlueMask(b));
  w.U32(pixels ? 1 : 0);
  w.U32(pitch);
  const BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(b);
  w.I32(info->biXPelsPerMeter);
  w.I32(info->biYPelsPerMeter);
  const RGBQUAD* palette = FreeImage_GetPalette(b);
  // With no palette the count is zero and the Put below writes nothing.
  const unsigned colors = palette ? FreeImage_GetColorsUsed(b) : 0;
  w.U32(colors);
  w.Put(palette, size_t(colors) * sizeof(RGBQUAD));
  w.U32(FreeImage_IsTransparent(b) ? 1 : 0);
  const unsigned count = FreeImage_GetTransparencyCount(b);
  const BYTE* table = FreeImage_GetTransparencyTable(b);
  w.U32(table ? count : 0);
  if (table) w.Put(table, count);
  RGBQUAD background{};
  const bool hasBackground = FreeImage_GetBackgroundColor(b, &background) != FALSE;
  w.U32(hasBackground ? 1 : 0);
  // The background colour is always written at its fixed size, even when the flag says there is
  // none, because the reader reads it unconditionally.
  w.Put(&background, sizeof background);
  const FIICCPROFILE* icc = FreeImage_GetICCProfile(b);
  w.U32(icc ? icc->flags : 0);
  // A profile without data counts as size zero, though its flags are still sent.
  const uint32_t iccSize = icc && icc->data && icc->size > 0 ? uint32_t(icc->size) : 0;
  w.U32(iccSize);
  if (iccSize) w.Put(icc->data, iccSize);
  uint32_t tags = 0;
  for (FREE_IMAGE_MDMODEL model : kModels) tags += FreeImage_GetMetadataCount(model, b);
  w.U32(tags);
  for (FREE_IMAGE_MDMODEL model : kModels) {
    FITAG* tag = nullptr;
    FIMETADATA* find = FreeImage_FindFirstMetadata(model, b, &tag);
    if (!find) continue;
    do {
      w.U32(uint32_t(model));
      w.Text(FreeImage_GetTagKey(tag));
      w.Text(FreeImage_GetTagDescription(tag));
      w.U32(FreeImage_GetTagID(tag));
      w.U32(uint32_t(FreeImage_GetTagType(tag)));
      w.U32(FreeImage_GetTagCount(tag));
      const uint32_t length = FreeImage_GetTagLength(tag);
      w.U32(length);
      const void* value = FreeImage_GetTagValue(tag);
      w.U32(value ? 1 : 0);
      if (value) w.Put(value, length);
    } while (FreeImage_FindNextMetadata(find, &tag));
    FreeImage_FindCloseMetadata(find);
  }
  // A header-only bitmap sends zero pixel bytes; otherwise the size is pitch times height, which
  // ReadBitmap checks against its own figure.
  const uint64_t bytes = pixels ? uint64_t(pitch) * height : 0;
  w.U64(bytes);
  if (bytes) w.Put(FreeImage_GetBits(b), size_t(bytes));
  // Only the top level may carry a thumbnail; the nested call passes false, so recursion stops
  // after one level.
  FIBITMAP* thumbnail = withThumbnail ? FreeImage_GetThumbnail(b) : nullptr;
  w.U32(thumbnail ? 1 : 0);
  if (thumbnail) WriteBitmap(w, thumbnail, false);
}

// --- The reply, read ---------------------------------------------------------

class Reader {
 public:
  // `fd`, when given, holds the same bytes as `data`: large blocks are read
  // from it, so that the kernel copies them without mapping the source.
  Reader(const uint8_t* data, uint64_t size, int fd = -1) : m_data(data), m_size(size), m_fd(fd) {}
  // Bounds-checked copy that advances the position; on failure the position is left as it was.
  bool Bytes(void* out, uint64_t n) {
    if (!Has(n)) return false;
    std::memcpy(out, m_data + m_pos, size_t(n));
    m_pos += n;
    return true;
  }
  // Returns a pointer into the reply bytes without copying, so it is valid only while those bytes
  // stay mapped.
  const uint8_t* Take(uint64_t n) {
    if (!Has(n)) return nullptr;
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  bool U32(uint32_t& v) { return Bytes(&v, 4); }
  bool I32(int32_t& v) { return Bytes(&v, 4); }
  bool U64(uint64_t& v) { return Bytes(&v, 8); }
  // Rejects text containing a NUL byte, since keys and descriptions are later passed on as C
  // strings and would silently shorten.
  bool Text(std::string& s) {
    uint32_t n = 0;
    if (!U32(n) || !Has(n)) return false;
    s.assign(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return s.find('\0') == std::string::npos;
  }
  // Bytes into `out`, the large ones read from the descriptor.
  bool Block(uint8_t* out, uint64_t n) {
    // Small blocks, or a reader without a descriptor, take the plain memcpy path.
    if (m_fd < 0 || n < kReadFrom) return Bytes(out, n);
    if (!Has(n)) return false;
    while (n > 0) {
      // Large blocks are read in chunks of at most 1 GiB each, starting at the current reply
      // offset.
      const ssize_t got = pread(m_fd, out, size_t(std::min<uint64_t>(n, 1u << 30)), off_t(m_pos));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      n -= uint64_t(got);
      m_pos += uint64_t(got);
    }
    return true;
  }
  // Phrased as a subtraction so that a huge n cannot overflow m_pos + n.
  bool Has(uint64_t n) const { return m_pos <= m_size && n <= m_size - m_pos; }
  uint64_t Left() const { return m_size - m_pos; }

 private:
  // Blocks of 64 KiB and larger are read from the descriptor rather than copied.
  static constexpr uint64_t kReadFrom = 1u << 16;
  const uint8_t* m_data;
  uint64_t m_size;
  int m_fd;
  uint64_t m_pos = 0;
};

// Records the reason and returns false, so that each check fits on one return statement.
bool Malformed(std::string& why, const char* what) {
  why = what;
  return false;
}

// Accepts exactly the FREE_IMAGE_TYPE range from FIT_BITMAP to FIT_RGBAF.
bool ValidType(uint32_t t) { return t >= FIT_BITMAP && t <= FIT_RGBAF; }

// Rebuilds a bitmap that WriteBitmap wrote, checking every field before use. out is set only when
// the whole bitmap, including its thumbnail, has been read.
bool ReadBitmap(Reader& r, BitmapPtr& out, bool withThumbnail, std::string& why) {
  uint32_t type, width, height, bpp, red, green, blue, pixels, pitch;
  int32_t dpmX, dpmY;
  if (!r.U32(type) || !r.U32(width) || !r.U32(height) || !r.U32(bpp) || !r.U32(red) || !r.U32(green) || !r.U32(blue) ||
      !r.U32(pixels) || !r.U32(pitch) || !r.I32(dpmX) || !r.I32(dpmY))
    return Malformed(why, "truncated header");
  if (!ValidType(type)) return Malformed(why, "unknown image type");
  // Each side must be between 1 and 65536, so width times height never exceeds 2^32.
  if (width < 1 || height < 1 || width > 65536 || height > 65536) return Malformed(why, "size out of range");
  if (type == FIT_BITMAP && bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Malformed(why, "depth out of range");
  if (pixels > 1) return Malformed(why, "bad pixel flag");
  // The header alone first: its pitch and palette size are FreeImage's own,
  // and the pixel rows must be in the reply before any memory is taken.
  BitmapPtr shape(
      FreeImage_AllocateHeaderT(TRUE, FREE_IMAGE_TYPE(type), int(width), int(height), int(bpp), red, green, blue));
  if (!shape) return Malformed(why, "no bitmap of that shape");
  // A reply whose depth or pitch differs from what FreeImage computes for this shape would give
  // rows of the wrong size, so it is refused.
  if (FreeImage_GetBPP(shape.get()) != bpp || FreeImage_GetPitch(shape.get()) != pitch)
    return Malformed(why, "depth or pitch inconsistent");
  const uint64_t rowBytes = uint64_t(pitch) * height;
  // Example: 65536 by 65536 at 32 bits has a pitch of 262144, so 16 GiB of rows must remain in the
  // reply before any is allocated.
  if (pixels && rowBytes > r.Left()) return Malformed(why, "pixel rows missing");
  BitmapPtr b;
  if (pixels) {
    if (!MemoryCanHold(rowBytes)) return Malformed(why, "no memory for the pixels");
    // Large row buffers are tried through AllocateOverOwnPixels first; when it yields nothing,
    // FreeImage allocates normally.
    if (rowBytes >= kOwnPixelsFrom)
      b = AllocateOverOwnPixels(type, width, height, bpp, pitch, red, green, blue, rowBytes);
    if (!b) b.reset(FreeImage_AllocateT(FREE_IMAGE_TYPE(type), int(width), int(height), int(bpp), red, green, blue));
  } else {
    // Without pixels, the header-only shape already checked above is the result.
    b = std::move(shape);
  }
  if (!b) return Malformed(why, "no memory for the bitmap");
  BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(b.get());
  info->biXPelsPerMeter = dpmX;
  info->biYPelsPerMeter = dpmY;

  uint32_t colors = 0;
  if (!r.U32(colors)) return Malformed(why, "truncated palette");
  RGBQUAD* palette = FreeImage_GetPalette(b.get());
  // The palette count must equal what FreeImage allocated for this depth, or the copy below would
  // not fit it.
  if (colors != (palette ? FreeImage_GetColorsUsed(b.get()) : 0)) return Malformed(why, "palette size inconsistent");
  if (colors && !r.Bytes(palette, uint64_t(colors) * sizeof(RGBQUAD))) return Malformed(why, "truncated palette");

  uint32_t transparent = 0, count = 0;
  // The transparency table may hold at most 256 entries.
  if (!r.U32(transparent) || !r.U32(count) || transparent > 1 || count > 256) return Malformed(why, "bad transparency");
  const uint8_t* table = r.Take(count);
  if (!table) return Malformed(why, "truncated transparency table");
  if (count) FreeImage_SetTransparencyTable(b.get(), const_cast<BYTE*>(table), int(count));
  // The flag is set after the table, so it ends as the reply states whatever setting the table
  // did.
  FreeImage_SetTransparent(b.get(), transparent ? TRUE : FALSE);

  uint32_t hasBackground = 0;
  RGBQUAD background{};
  if (!r.U32(hasBackground) || !r.Bytes(&background, sizeof background) || hasBackground > 1)
    return Malformed(why, "bad background");
  if (hasBackground) FreeImage_SetBackgroundColor(b.get(), &background);

  uint32_t iccFlags = 0, iccSize = 0;
  // The flags must fit the WORD they are stored in, and the size must fit a signed 32-bit long.
  if (!r.U32(iccFlags) || !r.U32(iccSize) || iccFlags > 0xFFFF || iccSize > INT32_MAX)
    return Malformed(why, "bad ICC profile");
  const uint8_t* icc = r.Take(iccSize);
  if (!icc) return Malformed(why, "truncated ICC profile");
  if (iccSize) {
    if (!FreeImage_CreateICCProfile(b.get(), const_cast<uint8_t*>(icc), long(iccSize)))
      return Malformed(why, "no memory for the ICC profile");
  }
  // The flags are restored even when the profile carries no data.
  FreeImage_GetICCProfile(b.get())->flags = WORD(iccFlags);

  uint32_t tags = 0;
  if (!r.U32(tags)) return Malformed(why, "truncated metadata");
  for (uint32_t i = 0; i < tags; ++i) {
    uint32_t model, id, tagType, tagCount, length, hasValue;
    std::string key, description;
    if (!r.U32(model) || !r.Text(key) || !r.Text(description) || !r.U32(id) || !r.U32(tagType) || !r.U32(tagCount) ||
        !r.U32(length) || !r.U32(hasValue))
      return Malformed(why, "truncated tag");
    // Models above FIMD_EXIF_RAW, IDs wider than 16 bits, unknown tag types and empty keys are all
    // refused.
    if (model > FIMD_EXIF_RAW || id > 0xFFFF || tagType > FIDT_IFD8 || hasValue > 1 || key.empty())
      return Malformed(why, "bad tag");
    // The value is borrowed from the reply and only copied when it is set on the tag.
    const uint8_t* value = hasValue ? r.Take(length) : nullptr;
    if (hasValue && !value) return Malformed(why, "truncated tag value");
    FITAG* tag = FreeImage_CreateTag();
    if (!tag) return Malformed(why, "no memory for a tag");
    FreeImage_SetTagKey(tag, key.c_str());
    if (!description.empty()) FreeImage_SetTagDescription(tag, description.c_str());
    FreeImage_SetTagID(tag, WORD(id));
    FreeImage_SetTagType(tag, FREE_IMAGE_MDTYPE(tagType));
    FreeImage_SetTagCount(tag, tagCount);
    FreeImage_SetTagLength(tag, length);
    if (value) FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), b.get(), key.c_str(), tag);
    // FreeImage_SetMetadata keeps its own copy, so the local tag is freed at once.
    FreeImage_DeleteTag(tag);
  }

  uint64_t bytes = 0;
  // The pixel size must match the pitch times height checked earlier; zero when the bitmap has no
  // pixels.
  if (!r.U64(bytes) || bytes != (pixels ? rowBytes : 0)) return Malformed(why, "pixel size inconsistent");
  // Rows are read straight into the bitmap's bits, from the descriptor when the block is large.
  if (bytes && !r.Block(FreeImage_GetBits(b.get()), bytes)) return Malformed(why, "truncated pixels");

  uint32_t hasThumbnail = 0;
  // A thumbnail is allowed only where the caller permits one, that is, at the top level.
  if (!r.U32(hasThumbnail) || hasThumbnail > 1 || (hasThumbnail && !withThumbnail))
    return Malformed(why, "bad thumbnail flag");
  if (hasThumbnail) {
    BitmapPtr thumbnail;
    if (!ReadBitmap(r, thumbnail, false, why)) return false;
    FreeImage_SetThumbnail(b.get(), thumbnail.get());
  }
  out = std::move(b);
  return true;
}

// --- The helper's side -------------------------------------------------------

bool ParseNumber(const char* text, uint64_t& out) {
  // Demands a leading digit, which rules out the sign and whitespace that strtoull would accept.
  // Overflow (ERANGE) and trailing characters also fail.
  if (!text || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || !end || *end != '\0') return false;
  out = v;
  return true;
}

// Writes the whole text to the status descriptor, retrying on EINTR and giving up silently on any
// other error.
void Status(const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    const ssize_t w = write(kHelperStatusFd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

// Ends the helper without running exit handlers (nothing to flush, and a
// handler could make a call the filter forbids).
[[noreturn]] void End(int code, const std::string& status) {
  // The status goes out first, since _exit flushes nothing.
  Status(status);
  _exit(code);
}

// --- The host's side ---------------------------------------------------------

std::atomic<uint64_t> g_jobsRun{0};

// Runs the job in the helper: true with its reply, or false with the reason.
bool RunInHelper(const DecodeJob& job, const uint8_t* data, size_t size, ReplyMapping& reply, LastError& why) {
  // Stores the code and text in the caller's LastError and returns false for one-line returns.
  auto fail = [&](ErrorCode code, std::string text) {
    why.code = code;
    why.text = std::move(text);
    return false;
  };
  const std::shared_ptr<const Policy> policy = CurrentPolicy();
  HelperRun run;
  run.helper = FindHelperProgram(kHelperName);
  if (run.helper.empty())
    return fail(ErrorCode::Internal, std::string("the isolated decoder (") + kHelperName + ") was not found");
  // Example: with no policy limit and a 10 MB input, the limit is 2 GiB plus 10 MB.
  run.memoryLimit = policy->maxDecoderMemory ? policy->maxDecoderMemory : kDefaultDecoderMemory + uint64_t(size);
  // The helper always has a CPU limit, so that isolation alone stops a
  // decoder that never returns: the call's remaining time when it has one,
  // else the policy's decode budget; the wait ends a little after the CPU
  // limit would have killed it (a helper stopped without spending CPU).
  // The budget is the policy's max_decode_seconds (60 by default).
  uint64_t cpuSeconds = policy->maxDecodeSeconds;
  const Deadline deadline = CurrentDeadline();
  if (const auto end = deadline.End()) {
    run.deadline = *end;
    const double left = std::chrono::duration<double>(*end - std::chrono::steady_clock::now()).count();
    // A call with 3.2 s left gets ceil(3.2) + 1 = 5 CPU seconds; one already past its deadline
    // still gets 1.
    cpuSeconds = left <= 0 ? 1 : uint64_t(std::ceil(left)) + 1;
  } else {
    // Without a call deadline, the wall-clock wait is twice the CPU budget plus 10 s, so 130 s for
    // a budget of 60.
    run.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * cpuSeconds + 10);
  }
  run.input = data;
  run.inputSize = size;
  // The order of these arguments must match RunJob's parsing, which reads v[0] to v[10] in this
  // sequence.
  run.args = {"--job",
              std::to_string(uint32_t(job.kind)),
              std::to_string(int(job.fif)),
              std::to_string(uint32_t(job.flags)),
              std::to_string(job.page),
              std::to_string(job.handWidth),
              std::to_string(job.handDepth),
              job.countOnly ? "1" : "0",
              job.headerFirst ? "1" : "0",
              std::to_string(job.maxPixels),
              std::to_string(run.memoryLimit),
              std::to_string(cpuSeconds)};
  HelperResult result;
  // Counted before the run, so failed and refused jobs are included too.
  g_jobsRun.fetch_add(1, std::memory_order_relaxed);
  RunHelper(run, result);
  switch (result.end) {
    case HelperEnd::Done: break;
    case HelperEnd::TimedOut:
      deadline.Passed();  // marks the call as stopped by its time limit
      return fail(ErrorCode::TimeLimit, "the decoder ran past the call's time limit in its isolated process");
    case HelperEnd::OutOfMemory:
      return fail(ErrorCode::OutOfMemory, "the decoder ran out of memory (limit " + std::to_string(run.memoryLimit) +
                                              " bytes) in its isolated process");
    case HelperEnd::Signalled: {
      const std::string signal = "(signal " + std::to_string(result.signal) + ")";
      // A CPU-limit signal or a kill is reported as running out of time, and the deadline is
      // marked as passed.
      if (result.signal == SIGXCPU || result.signal == SIGKILL) {
        deadline.Passed();
        return fail(ErrorCode::TimeLimit, "the decoder used up its CPU time " + signal + " in its isolated process");
      }
      // A reply past the file size limit is reported as running out of memory.
      if (result.signal == SIGXFSZ)
        return fail(ErrorCode::OutOfMemory, "the decoder's reply exceeded its memory limit " + signal);
      if (result.signal == SIGSYS)
        return fail(ErrorCode::Decoder,
                    "the decoder made a system call its filter forbids " + signal + " in its isolated process");
      return fail(ErrorCode::Decoder, "the decoder crashed " + signal + " in its isolated process");
    }
    case HelperEnd::Refused:
      // Status text is skipped up to nine characters, the length of the "refused: " prefix that
      // RunJob writes.
      return fail(ErrorCode::Decoder, "the isolated decoder refused the data: " +
                                          result.status.substr(std::min<size_t>(result.status.size(), 9)));
    case HelperEnd::Failed: return fail(ErrorCode::Internal, "the isolated decoder failed: " + result.why);
  }
  // The reply is handed over only when the helper ended normally.
  reply = std::move(result.reply);
  return true;
}

// Besides rebuilding the outcome, rejects a frame action on an Image job, since only DecodeFrames
// sets one.
bool ParseReply(const DecodeJob& job, const ReplyMapping& reply, DecodeOutcome& out, LastError& why) {
  auto fail = [&](ErrorCode code, std::string text) {
    why.code = code;
    why.text = std::move(text);
    return false;
  };
  std::string malformed;
  if (!ReadDecodeReply(reply.data(), reply.size(), out, malformed, reply.fd()))
    return fail(ErrorCode::Decoder, "the isolated decoder's reply is malformed (" + malformed + ")");
  if (job.kind == DecodeJob::Image && out.action != DecodeOutcome::Keep)
    return fail(ErrorCode::Decoder, "the isolated decoder's reply is malformed (frame action for an image)");
  return true;
}

bool RunIsolated(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out, LastError& why) {
  ReplyMapping reply;
  return RunInHelper(job, data, size, reply, why) && ParseReply(job, reply, out, why);
}

// Zero or oversized sides fail. The product cannot overflow, because both sides are at most 65536
// by then: 70000 by 10 fails on the side check alone.
bool BeyondLimits(uint64_t width, uint64_t height, uint64_t maxPixels) {
  return width == 0 || height == 0 || width > 65536 || height > 65536 || width * height > maxPixels;
}

}  // namespace

// The decode declared ahead, and the reply of its job once it ran.
struct DecodeAhead::State {
  // The format, flags and exact data pointer and size let a later decode recognise that it is the
  // call that was declared.
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  int flags = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Set once the header probe has run, so the probe launches the helper at most once per
  // declaration.
  bool ran = false;
  bool decoded = false;  // the reply holds the decode (the header did not stop it)
  // Holds the reply until Decode moves it out.
  ReplyMapping reply;
};

namespace {
// The innermost declaration on this thread; each DecodeAhead keeps the one it hid in m_outer.
thread_local DecodeAhead::State* t_ahead = nullptr;
}  // namespace

// Pushes this declaration onto the thread's chain, so declarations must end in reverse order on
// the same thread.
DecodeAhead::DecodeAhead(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size)
    : m_state(new State()), m_outer(t_ahead) {
  m_state->fif = fif;
  m_state->flags = flags;
  m_state->data = data;
  m_state->size = size;
  t_ahead = m_state;
}

// Restores the enclosing declaration before freeing this one's state and any reply still held.
DecodeAhead::~DecodeAhead() {
  t_ahead = m_outer;
  delete m_state;
}

// Number of helper runs started in this process, read with relaxed ordering.
uint64_t IsolatedJobsRun() { return g_jobsRun.load(std::memory_order_relaxed); }

namespace {
void DecodeHereSteps(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out);
}  // namespace

// Clears the outcome first; the warnings object spans the whole decode and its text is stored once
// the decode ends.
void DecodeHere(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out) {
  out = DecodeOutcome();
  DecoderWarnings warnings;
  DecodeHereSteps(job, data, size, out);
  out.warnings = warnings.Text();
}

namespace {
void DecodeHereSteps(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out) {
  // Empty input, or input too large for FreeImage's DWORD size, leaves the outcome empty.
  if (!data || size == 0 || size > 0xFFFFFFFFull) return;
  MemoryStream memory(data, size);
  // Failing to open the stream counts as out of memory, which RunJob reports with status "oom".
  if (!memory.p) throw std::bad_alloc();
  if (job.kind == DecodeJob::Frames) {
    DecodeFrames(job, memory.p, out);
    return;
  }
  // The header is read first so that oversized images stop with their size recorded and no pixels
  // decoded. The stream must be rewound before the full load.
  if (job.headerFirst) {
    BitmapPtr header(FreeImage_LoadFromMemory(job.fif, memory.p, job.flags | FIF_LOAD_NOPIXELS));
    if (header) {
      out.hasHeader = true;
      out.headerWidth = FreeImage_GetWidth(header.get());
      out.headerHeight = FreeImage_GetHeight(header.get());
      if (BeyondLimits(out.headerWidth, out.headerHeight, job.maxPixels)) return;
    }
    header.reset();
    FreeImage_SeekMemory(memory.p, 0, SEEK_SET);
  }
  out.image.reset(FreeImage_LoadFromMemory(job.fif, memory.p, job.flags));
}
}  // namespace

bool DecodingIsolated() { return CurrentPolicy()->isolateDecoding; }

// Returns false only when isolated and the helper or its reply fails; the outcome is then reset,
// so no partial result leaks out.
bool Decode(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out, LastError& why) {
  out = DecodeOutcome();
  if (!DecodingIsolated()) {
    DecodeHere(job, data, size, out);
    return true;
  }
  // With isolation on, empty data succeeds with an empty outcome and launches no helper.
  if (!data || size == 0) return true;
  // The decode whose job ran with the guards' header read.
  DecodeAhead::State* ahead = t_ahead;
  // Reuses the header probe's reply once: only an Image job for the declared format, flags and
  // bytes qualifies, and decoded is cleared so a second decode runs the helper again.
  if (job.kind == DecodeJob::Image && !job.headerFirst && ahead && ahead->decoded && ahead->fif == job.fif &&
      ahead->flags == job.flags && ahead->data == data && ahead->size == size) {
    ahead->decoded = false;
    const ReplyMapping reply = std::move(ahead->reply);
    if (!ParseReply(job, reply, out, why)) {
      out = DecodeOutcome();
      return false;
    }
    return true;
  }
  if (!RunIsolated(job, data, size, out, why)) {
    out = DecodeOutcome();
    return false;
  }
  return true;
}

// Adds FIF_LOAD_NOPIXELS and goes through Decode, so isolation follows the current policy; header
// stays null when nothing could be read.
bool DecodeHeaderOnly(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, BitmapPtr& header,
                      LastError& why) {
  DecodeJob job;
  job.fif = fif;
  job.flags = flags | FIF_LOAD_NOPIXELS;
  DecodeOutcome out;
  if (!Decode(job, data, size, out, why)) return false;
  header = std::move(out.image);
  return true;
}

// When a matching DecodeAhead has not yet run, this performs its full header-first job, reads just
// the five leading reply words, and keeps the reply for Decode. Otherwise it falls back to a
// header-only decode.
bool DecodeHeaderSize(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, bool& has, uint64_t& width,
                      uint64_t& height, LastError& why) {
  has = false;
  width = height = 0;
  DecodeAhead::State* ahead = t_ahead;
  if (DecodingIsolated() && data && size > 0 && ahead && !ahead->ran && ahead->fif == fif && ahead->flags == flags &&
      ahead->data == data && ahead->size == size) {
    ahead->ran = true;
    DecodeJob job;
    job.fif = fif;
    job.flags = flags;
    job.headerFirst = true;
    job.maxPixels = CurrentPolicy()->maxInputPixels;
    ReplyMapping reply;
    if (!RunInHelper(job, data, size, reply, why)) return false;
    uint32_t hasHeader = 0, w = 0, h = 0;
    std::string malformed;
    if (!ReadReplyHeader(reply.data(), reply.size(), hasHeader, w, h, malformed)) {
      why.code = ErrorCode::Decoder;
      why.text = "the isolated decoder's reply is malformed (" + malformed + ")";
      return false;
    }
    has = hasHeader != 0;
    width = w;
    height = h;
    // The pixels are rebuilt only when the decode asks for them, after the
    // guards have passed the size.
    ahead->decoded = !has || !BeyondLimits(w, h, job.maxPixels);
    if (ahead->decoded) ahead->reply = std::move(reply);
    return true;
  }
  BitmapPtr header;
  if (!DecodeHeaderOnly(fif, flags, data, size, header, why)) return false;
  if (header) {
    has = true;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
  }
  return true;
}

// Reads only the fixed words WriteDecodeReply puts first (magic, version, header flag, width,
// height), without parsing the bitmap that follows.
bool ReadReplyHeader(const uint8_t* data, uint64_t size, uint32_t& hasHeader, uint32_t& width, uint32_t& height,
                     std::string& why) {
  uint32_t head[5];
  if (!data || size < sizeof head) return Malformed(why, "truncated");
  std::memcpy(head, data, sizeof head);
  if (head[0] != kMagic || head[1] != kVersion) return Malformed(why, "not a reply");
  // With no header, both sizes must be zero.
  if (head[2] > 1 || (head[2] == 0 && (head[3] || head[4]))) return Malformed(why, "bad header fields");
  hasHeader = head[2];
  width = head[3];
  height = head[4];
  return true;
}

// Writes the fixed outcome words, then the image with its thumbnail when present, then the
// warnings text; ReadDecodeReply reads this same sequence.
bool WriteDecodeReply(const DecodeOutcome& out, int fd, std::string& why) {
  Writer w(fd);
  w.U32(kMagic);
  w.U32(kVersion);
  w.U32(out.hasHeader ? 1 : 0);
  w.U32(out.headerWidth);
  w.U32(out.headerHeight);
  w.U32(out.pages);
  w.U32(uint32_t(out.action));
  w.U32(out.page);
  w.U32(out.image ? 1 : 0);
  if (out.image) WriteBitmap(w, out.image.get(), true);
  w.Text(out.warnings.c_str());
  return w.Finish(why);
}

// Validates everything before touching out beyond its reset, so a failed read leaves an empty
// outcome.
bool ReadDecodeReply(const uint8_t* data, uint64_t size, DecodeOutcome& out, std::string& why, int fd) {
  out = DecodeOutcome();
  if (!data) return Malformed(why, "empty");
  Reader r(data, size, fd);
  uint32_t magic, version, hasHeader, headerWidth, headerHeight, pages, action, page, hasImage;
  if (!r.U32(magic) || !r.U32(version) || !r.U32(hasHeader) || !r.U32(headerWidth) || !r.U32(headerHeight) ||
      !r.U32(pages) || !r.U32(action) || !r.U32(page) || !r.U32(hasImage))
    return Malformed(why, "truncated");
  if (magic != kMagic || version != kVersion) return Malformed(why, "not a reply");
  if (hasHeader > 1 || (!hasHeader && (headerWidth || headerHeight))) return Malformed(why, "bad header fields");
  // The action must be a known value no higher than Replace, and the image flag must be 0 or 1.
  if (action > DecodeOutcome::Replace || hasImage > 1) return Malformed(why, "bad frame fields");
  if (action != DecodeOutcome::Replace && page != 0) return Malformed(why, "bad frame fields");
  // Replace must name a page from 2 up to the page count, matching what DecodeFrames produces.
  if (action == DecodeOutcome::Replace && (page < 2 || page > pages)) return Malformed(why, "page out of range");
  BitmapPtr image;
  if (hasImage && !ReadBitmap(r, image, true, why)) return false;
  std::string warnings;
  // Warnings over 4096 bytes are refused.
  if (!r.Text(warnings) || warnings.size() > 4096) return Malformed(why, "bad warnings");
  // Trailing bytes after the warnings make the whole reply invalid.
  if (r.Left() != 0) return Malformed(why, "bytes after the end");
  out.hasHeader = hasHeader != 0;
  out.headerWidth = headerWidth;
  out.headerHeight = headerHeight;
  out.pages = pages;
  out.action = DecodeOutcome::Action(action);
  out.page = page;
  out.image = std::move(image);
  out.warnings = std::move(warnings);
  return true;
}

namespace {
int RunJob(int argc, char** argv, void (*afterSandbox)(const char* program));
}  // namespace

int DecodeHelperMain(int argc, char** argv, void (*afterSandbox)(const char* program)) {
  if (argc == 2 && std::strcmp(argv[1], "--server") == 0) {
    // FreeImage and its libraries once; every job in a child of this process.
    FreeImage_Initialise(TRUE);
    RouteLibraryMessages();  // quiet: the host's standard error is not ours
    std::vector<std::string> args{argv[0]};
    // A return of 0 ends this process. Otherwise args holds a job's argument list, and this
    // process runs it just as if it had been invoked directly.
    if (DecoderServerLoop(args) == 0) _exit(0);
    std::vector<char*> jobArgv;
    for (std::string& a : args) jobArgv.push_back(a.data());
    jobArgv.push_back(nullptr);
    return RunJob(int(args.size()), jobArgv.data(), afterSandbox);
  }
  FreeImage_Initialise(TRUE);
  RouteLibraryMessages();
  return RunJob(argc, argv, afterSandbox);
}

namespace {
// Exit codes pair with status prefixes: 0 "ok", 2 "refused", 3 "oom", 4 "failed".
int RunJob(int argc, char** argv, void (*afterSandbox)(const char* program)) {
  // argv: program --job kind fif flags page handWidth handDepth countOnly headerFirst maxPixels memory cpuSeconds
  uint64_t v[11] = {};
  // Exactly 13 arguments: the program name, "--job" and eleven numbers, all of which must parse.
  bool ok = argc == 13 && std::strcmp(argv[1], "--job") == 0;
  for (int i = 0; ok && i < 11; ++i) ok = ParseNumber(argv[i + 2], v[i]);
  // Kind, format, 32-bit fields and the two booleans are range-checked. maxPixels, memory and CPU
  // seconds only need to parse.
  if (!ok || (v[0] != DecodeJob::Image && v[0] != DecodeJob::Frames) || v[1] > FIF_JXR || v[2] > UINT32_MAX ||
      v[3] > UINT32_MAX || v[4] > UINT32_MAX || v[5] > UINT32_MAX || v[6] > 1 || v[7] > 1)
    End(2, "refused: the arguments are not a decoding job");
  DecodeJob job;
  job.kind = DecodeJob::Kind(v[0]);
  job.fif = FREE_IMAGE_FORMAT(v[1]);
  // Narrowing through uint32_t keeps the flag bits exactly as the host sent them.
  job.flags = int(uint32_t(v[2]));
  job.page = uint32_t(v[3]);
  job.handWidth = uint32_t(v[4]);
  job.handDepth = uint32_t(v[5]);
  job.countOnly = v[6] != 0;
  job.headerFirst = v[7] != 0;
  job.maxPixels = v[8];

  // A reply beyond the file size limit fails its write instead of killing us.
  signal(SIGXFSZ, SIG_IGN);
  std::string why;
  // The sandbox is entered with the memory limit and CPU seconds, before any input is mapped or
  // decoded.
  if (!EnterDecoderSandbox(v[9], v[10], why)) End(4, "failed: " + why);
  struct stat st {};
  // Empty or unreadable input is refused.
  if (fstat(kHelperInputFd, &st) != 0 || st.st_size <= 0) End(2, "refused: no input");
  void* input = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, kHelperInputFd, 0);
  if (input == MAP_FAILED) End(3, "oom: cannot map the input");
  try {
    // The hook runs inside the sandbox, before decoding, and receives the program name.
    if (afterSandbox) afterSandbox(argv[0]);
    DecodeOutcome out;
    DecodeHere(job, static_cast<const uint8_t*>(input), size_t(st.st_size), out);
    if (!WriteDecodeReply(out, kHelperOutputFd, why)) End(3, "oom: " + why);
  } catch (const std::bad_alloc&) {
    End(3, "oom: out of memory while decoding");
  } catch (...) {
    End(2, "refused: exception while decoding");
  }
  // Reached only when the decode and the reply write both succeeded.
  End(0, "ok");
}
}  // namespace

}  // namespace pixavon
