/*
 * Reads an animated GIF or WebP from memory into whole 32-bit frames with their delays and a loop
 * count, and writes such frames back as an animated GIF or WebP. GIF pages are composited here:
 * DrawPage draws each page onto one canvas that lasts across pages, a clone of the canvas becomes
 * the frame, and the page's disposal then clears its rectangle or puts back a saved copy before
 * the next page. WebP frames come already composited from libwebp's decoder. Every failure goes
 * through Refuse, and the current policy and deadline bound the frame count, the pixel total and
 * the time spent.
 */
#include "io/animation.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <unistd.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/bitmaps.h"
#include "engine/formats.h"
#include "io/guards.h"
#include "platform/deadline.h"
#include "platform/files.h"
#include "platform/policy.h"

namespace pixavon {

namespace {

// Sets both fields of `why` and returns false, so a failing path is a single `return Refuse(...)`
// and a loop can write `ok = Refuse(...)`.
bool Refuse(LastError& why, ErrorCode code, std::string text) {
  why.code = code;
  why.text = std::move(text);
  return false;
}

// Deleters that let unique_ptr close a multi-page bitmap and a memory stream on every early
// return; a null handle is skipped.
struct MultiCloser {
  void operator()(FIMULTIBITMAP* m) const {
    if (m) FreeImage_CloseMultiBitmap(m, 0);
  }
};
struct MemoryCloser {
  void operator()(FIMEMORY* m) const {
    if (m) FreeImage_CloseMemory(m);
  }
};

// A numeric FIMD_ANIMATION tag of a page, or `fallback`.
long AnimationNumber(FIBITMAP* page, const char* key, long fallback) {
  FITAG* tag = nullptr;
  // A missing tag, a null tag or a tag without a value gives the fallback, as does any type other
  // than byte, short or long; a long is read as an unsigned 32-bit value.
  if (!FreeImage_GetMetadata(FIMD_ANIMATION, page, key, &tag) || !tag || !FreeImage_GetTagValue(tag)) return fallback;
  const void* v = FreeImage_GetTagValue(tag);
  switch (FreeImage_GetTagType(tag)) {
    case FIDT_BYTE: return *static_cast<const uint8_t*>(v);
    case FIDT_SHORT: return *static_cast<const uint16_t*>(v);
    case FIDT_LONG: return long(*static_cast<const uint32_t*>(v));
    default: return fallback;
  }
}

// Attaches a one-value FIMD_ANIMATION tag to `b`; `length` must match the type, 4 for FIDT_LONG
// and 1 for FIDT_BYTE. If no tag can be created, the bitmap silently gets none.
void SetAnimationTag(FIBITMAP* b, const char* key, FREE_IMAGE_MDTYPE type, const void* value, DWORD length) {
  if (FITAG* tag = FreeImage_CreateTag()) {
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_ANIMATION, b, key, tag);
    FreeImage_DeleteTag(tag);
  }
}

// Draws a page (a palette bitmap) at (left, top) of the 32-bit canvas,
// leaving out its transparent index; parts beyond the canvas are cut.
void DrawPage(FIBITMAP* canvas, FIBITMAP* page, long left, long top) {
  const unsigned cw = FreeImage_GetWidth(canvas), ch = FreeImage_GetHeight(canvas);
  const unsigned pw = FreeImage_GetWidth(page), ph = FreeImage_GetHeight(page);
  const RGBQUAD* palette = FreeImage_GetPalette(page);
  const unsigned colours = FreeImage_GetColorsUsed(page);
  const int transparent = FreeImage_IsTransparent(page) ? FreeImage_GetTransparentIndex(page) : -1;
  const unsigned bpp = FreeImage_GetBPP(page);
  for (unsigned y = 0; y < ph; ++y) {
    const long cy = top + long(y);
    if (cy < 0 || cy >= long(ch)) continue;
    // FreeImage stores rows bottom-up, so page row y, counted from the top, is scan line ph - 1 -
    // y, and canvas row cy is ch - 1 - cy. Rows and columns outside the canvas are skipped one by
    // one.
    const BYTE* src = FreeImage_GetScanLine(page, int(ph - 1 - y));
    BYTE* dst = FreeImage_GetScanLine(canvas, int(ch - 1 - unsigned(cy)));
    for (unsigned x = 0; x < pw; ++x) {
      const long cx = left + long(x);
      if (cx < 0 || cx >= long(cw)) continue;
      BYTE* d = dst + 4 * cx;
      // Full-colour pages are drawn directly. A 32-bit pixel with alpha 0 leaves the canvas
      // untouched, and any other alpha replaces all four bytes. A 24-bit pixel is copied and made
      // opaque.
      if (bpp == 32) {
        const BYTE* s = src + 4 * x;
        if (s[FI_RGBA_ALPHA] == 0) continue;
        std::memcpy(d, s, 4);
        continue;
      }
      if (bpp == 24) {
        std::memcpy(d, src + 3 * x, 3);
        d[FI_RGBA_ALPHA] = 255;
        continue;
      }
      // Palette depths: 8 bits take a whole byte; 4 bits take the high nibble for even x and the
      // low one for odd x (byte 0xAB gives 10 at x = 0 and 11 at x = 1); 1 bit is read from the
      // most significant bit down. Any other depth leaves the index at 0.
      unsigned index = 0;
      if (bpp == 8)
        index = src[x];
      else if (bpp == 4)
        index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      else if (bpp == 1)
        index = (src[x >> 3] >> (7 - (x & 7))) & 1;
      // The transparent index, a missing palette, or an index past the colours in use leaves the
      // canvas pixel as it was, so earlier frames show through.
      if (int(index) == transparent || !palette || index >= colours) continue;
      d[FI_RGBA_RED] = palette[index].rgbRed;
      d[FI_RGBA_GREEN] = palette[index].rgbGreen;
      d[FI_RGBA_BLUE] = palette[index].rgbBlue;
      d[FI_RGBA_ALPHA] = 255;
    }
  }
}

// Sets a rectangle to zero, which is transparent black, clipped to the canvas; it serves disposal
// 2. Columns are clipped per row to max(0, left) up to min(cw, left + w): left -3 and w 10 on a
// 5-wide canvas clear x 0 to 4.
void ClearRect(FIBITMAP* canvas, long left, long top, unsigned w, unsigned h) {
  const unsigned cw = FreeImage_GetWidth(canvas), ch = FreeImage_GetHeight(canvas);
  for (unsigned y = 0; y < h; ++y) {
    const long cy = top + long(y);
    if (cy < 0 || cy >= long(ch)) continue;
    BYTE* row = FreeImage_GetScanLine(canvas, int(ch - 1 - unsigned(cy)));
    const long x0 = std::max(0L, left), x1 = std::min(long(cw), left + long(w));
    if (x1 > x0) std::memset(row + 4 * x0, 0, size_t(x1 - x0) * 4);
  }
}

// The frame as a palette bitmap for the GIF writer: Wu quantisation of its
// colours to 255 entries, alpha below 128 as the transparent 256th.
BitmapPtr PaletteFrame(FIBITMAP* frame, bool& transparent) {
  // Quantising works on 24 bits, so alpha is dropped here and read from the original frame below.
  BitmapPtr rgb(FreeImage_ConvertTo24Bits(frame));
  if (!rgb) return nullptr;
  // Asking for 255 colours leaves index 255 unused, free to become the transparent entry. A result
  // that is not 8-bit is refused.
  BitmapPtr q(FreeImage_ColorQuantizeEx(rgb.get(), FIQ_WUQUANT, 255, 0, nullptr));
  if (!q || FreeImage_GetBPP(q.get()) != 8) return nullptr;
  transparent = false;
  const unsigned w = FreeImage_GetWidth(frame), h = FreeImage_GetHeight(frame);
  // Only 32-bit frames carry alpha, and each pixel below 128 is pointed at index 255. Both bitmaps
  // share size and row order, so scan line y matches in each.
  if (FreeImage_GetBPP(frame) == 32) {
    for (unsigned y = 0; y < h; ++y) {
      const BYTE* src = FreeImage_GetScanLine(frame, int(y));
      BYTE* dst = FreeImage_GetScanLine(q.get(), int(y));
      for (unsigned x = 0; x < w; ++x)
        if (src[4 * x + FI_RGBA_ALPHA] < 128) {
          dst[x] = 255;
          transparent = true;
        }
    }
  }
  // Entry 255 becomes black, and the transparency table marks only that entry as fully
  // transparent, with the other 255 opaque. A frame without such pixels gets no table.
  if (transparent) {
    RGBQUAD* palette = FreeImage_GetPalette(q.get());
    palette[255] = RGBQUAD{0, 0, 0, 0};
    BYTE table[256];
    std::memset(table, 255, sizeof table);
    table[255] = 0;
    FreeImage_SetTransparencyTable(q.get(), table, 256);
  }
  return q;
}

// A RIFF container whose form type at byte 8 is WEBP; fewer than 12 bytes cannot hold both.
bool IsWebP(const uint8_t* data, size_t size) {
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

struct AnimDecoderCloser {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};
struct AnimEncoderCloser {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

// All frames of an animated (or still) WebP: libwebp's animation decoder
// composites them (blending and disposal) into whole canvases.
bool LoadWebPAnimation(const uint8_t* data, size_t size, Animation& out, LastError& why) {
  // Refused before any byte is parsed unless the extended formats are on.
  if (!ops::ExtendedFormats())
    return Refuse(why, ErrorCode::UnsupportedFormat, "WebP animations are read with the extended formats only");
  if (!GuardDecoderInput(ops::kFormatWebP, FIF_WEBP, 0, data, size, why)) return false;
  WebPData bytes{data, size};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return Refuse(why, ErrorCode::Internal, "the WebP library does not match");
  options.color_mode = MODE_BGRA;  // FreeImage's order of a 32-bit pixel on this machine
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderCloser> decoder(WebPAnimDecoderNew(&bytes, &options));
  if (!decoder) return Refuse(why, ErrorCode::Decoder, "cannot read the WebP's frames");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return Refuse(why, ErrorCode::Decoder, "cannot read the WebP");
  // Widened to 64 bits so the products below cannot overflow. The frame count and canvas size are
  // checked against the policy before any frame is decoded.
  const uint64_t width = info.canvas_width, height = info.canvas_height, pages = info.frame_count;
  if (pages < 1) return Refuse(why, ErrorCode::Decoder, "the WebP has no frames");
  auto policy = CurrentPolicy();
  if (pages > policy->maxFrames)
    return Refuse(
        why, ErrorCode::Policy,
        std::to_string(pages) + " frames exceed the policy's max_frames (" + std::to_string(policy->maxFrames) + ")");
  // The guard may already have set its own reason. The empty-canvas reason is written only when no
  // code is set, which covers a zero width or height.
  if (width < 1 || height < 1 || !GuardDecodedSize(width, height, why)) {
    if (why.code == ErrorCode::None) Refuse(why, ErrorCode::Decoder, "the WebP's canvas is empty");
    return false;
  }
  // For example, 100 frames of 1000 x 1000 make 100,000,000 pixels, which are refused when the
  // policy allows fewer.
  if (width * height * pages > policy->maxInputPixels)
    return Refuse(why, ErrorCode::TooLarge,
                  std::to_string(pages) + " frames of " + std::to_string(width) + " x " + std::to_string(height) +
                      " exceed the policy's max_input_pixels (" + std::to_string(policy->maxInputPixels) + ")");
  // libwebp also uses 0 for ever; larger counts are capped at 65535.
  out.loop = int32_t(std::min<uint32_t>(info.loop_count, 65535));
  const Deadline deadline = CurrentDeadline();
  int previous = 0;
  // Each frame arrives fully composited on the canvas and is copied into a bitmap of its own
  // before the next call.
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    if (deadline.Passed()) return Refuse(why, ErrorCode::TimeLimit, "time limit while decoding the animation");
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp) || !rgba)
      return Refuse(why, ErrorCode::Decoder, "cannot decode frame " + std::to_string(out.frames.size() + 1));
    AnimationFrame frame;
    frame.image = AllocateBitmap(width, height, 32);
    if (!frame.image)
      return Refuse(why, ErrorCode::OutOfMemory, "cannot keep frame " + std::to_string(out.frames.size() + 1));
    // libwebp rows run top-down with a stride of width * 4, so row y goes to FreeImage scan line
    // height - 1 - y.
    for (uint64_t y = 0; y < height; ++y)
      std::memcpy(FreeImage_GetScanLine(frame.image.get(), int(height - 1 - y)), rgba + y * width * 4,
                  size_t(width) * 4);
    // A frame's delay is its timestamp minus the previous one, starting from 0: timestamps 100,
    // 250 and 300 give delays 100, 150 and 50. A backward step gives 0.
    frame.delayMs = uint32_t(std::max(0, timestamp - previous));
    previous = timestamp;
    out.frames.push_back(std::move(frame));
  }
  // Covers a decoder that reports frames but yields none.
  if (out.frames.empty()) return Refuse(why, ErrorCode::Decoder, "the WebP has no frames");
  return true;
}

}  // namespace

bool LoadAnimation(const uint8_t* data, size_t size, Animation& out, LastError& why) {
  // Reset first, so a refusal never carries over frames from an earlier load into `out`.
  out = Animation();
  EnsureFreeImage();
  if (!data || size == 0) return Refuse(why, ErrorCode::BadArgument, "no bytes to load");
  // FreeImage's memory stream takes a DWORD size, so anything above 32 bits is refused before the
  // casts below.
  if (size > 0xFFFFFFFFull) return Refuse(why, ErrorCode::TooLarge, "more bytes than a memory stream holds");
  // The isolated helper decodes single images only: an animation is not
  // decoded here in its place.
  if (CurrentPolicy()->isolateDecoding)
    return Refuse(why, ErrorCode::Policy,
                  "animations are not decoded while isolate_decoding is on (the isolated decoder takes single images)");
  // WebP is recognised by its header alone. Anything else must be detected by FreeImage as GIF,
  // through a temporary stream that is closed at the end of that statement.
  if (IsWebP(data, size)) return LoadWebPAnimation(data, size, out, why);
  if (FreeImage_GetFileTypeFromMemory(
          std::unique_ptr<FIMEMORY, MemoryCloser>(FreeImage_OpenMemory(const_cast<uint8_t*>(data), DWORD(size))).get(),
          0) != FIF_GIF)
    return Refuse(
        why, ErrorCode::UnsupportedFormat,
        "not a GIF or WebP file (animations are read from GIF files, and WebP files with the extended formats)");
  if (!GuardDecoderInput(ops::kFormatGIF, FIF_GIF, 0, data, size, why)) return false;
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory(const_cast<uint8_t*>(data), DWORD(size)));
  if (!memory) return Refuse(why, ErrorCode::OutOfMemory, "cannot open the bytes");
  std::unique_ptr<FIMULTIBITMAP, MultiCloser> multi(FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, memory.get(), 0));
  if (!multi) return Refuse(why, ErrorCode::Decoder, "cannot read the GIF's frames");
  const int pages = FreeImage_GetPageCount(multi.get());
  if (pages < 1) return Refuse(why, ErrorCode::Decoder, "the GIF has no frames");
  auto policy = CurrentPolicy();
  if (uint64_t(pages) > policy->maxFrames)
    return Refuse(
        why, ErrorCode::Policy,
        std::to_string(pages) + " frames exceed the policy's max_frames (" + std::to_string(policy->maxFrames) + ")");

  // The first page supplies the logical screen size, falling back to the page's own size, and the
  // loop count. It is unlocked unchanged before the size checks.
  FIBITMAP* first = FreeImage_LockPage(multi.get(), 0);
  if (!first) return Refuse(why, ErrorCode::Decoder, "cannot decode the GIF's first frame");
  const long width = AnimationNumber(first, "LogicalWidth", long(FreeImage_GetWidth(first)));
  const long height = AnimationNumber(first, "LogicalHeight", long(FreeImage_GetHeight(first)));
  // FreeImage counts plays: 1 without a looping extension, n + 1 for a
  // NETSCAPE2.0 count of n, 0 for ever; its writer writes no extension for 1.
  out.loop = int32_t(AnimationNumber(first, "Loop", 1));
  FreeImage_UnlockPage(multi.get(), first, FALSE);
  if (width < 1 || height < 1 || !GuardDecodedSize(uint64_t(width), uint64_t(height), why)) {
    if (why.code == ErrorCode::None) Refuse(why, ErrorCode::Decoder, "the GIF's screen is empty");
    return false;
  }
  if (uint64_t(width) * uint64_t(height) * uint64_t(pages) > policy->maxInputPixels)
    return Refuse(why, ErrorCode::TooLarge,
                  std::to_string(pages) + " frames of " + std::to_string(width) + " x " + std::to_string(height) +
                      " exceed the policy's max_input_pixels (" + std::to_string(policy->maxInputPixels) + ")");

  // The canvas lasts across pages, so each frame shows what earlier pages left after their
  // disposal.
  BitmapPtr canvas = AllocateBitmap(uint64_t(width), uint64_t(height), 32);
  if (!canvas) return Refuse(why, ErrorCode::OutOfMemory, "cannot allocate the animation's canvas");
  // Zeroing pitch times height bytes makes the whole canvas transparent black, row padding
  // included.
  std::memset(FreeImage_GetBits(canvas.get()), 0, size_t(FreeImage_GetPitch(canvas.get())) * size_t(height));
  const Deadline deadline = CurrentDeadline();
  for (int i = 0; i < pages; ++i) {
    if (deadline.Passed()) return Refuse(why, ErrorCode::TimeLimit, "time limit while decoding the animation");
    FIBITMAP* page = FreeImage_LockPage(multi.get(), i);
    if (!page) return Refuse(why, ErrorCode::Decoder, "cannot decode frame " + std::to_string(i + 1));
    // Tags missing from a page count as 0: offset (0, 0), no disposal and no delay. A negative
    // FrameTime also gives 0.
    const long left = AnimationNumber(page, "FrameLeft", 0), top = AnimationNumber(page, "FrameTop", 0);
    const long disposal = AnimationNumber(page, "DisposalMethod", 0);
    const uint32_t delay = uint32_t(std::max(0L, AnimationNumber(page, "FrameTime", 0)));
    const unsigned pw = FreeImage_GetWidth(page), ph = FreeImage_GetHeight(page);
    BitmapPtr saved;
    // Disposal 3 needs the canvas from before this page, so it is cloned before drawing. A failed
    // clone leaves `saved` empty, and the drawn canvas then stays.
    if (disposal == 3) saved.reset(FreeImage_Clone(canvas.get()));
    DrawPage(canvas.get(), page, left, top);
    FreeImage_UnlockPage(multi.get(), page, FALSE);
    AnimationFrame frame;
    // The frame is a copy, so the disposal below changes only the canvas that the next page is
    // drawn on.
    frame.image.reset(FreeImage_Clone(canvas.get()));
    if (!frame.image) return Refuse(why, ErrorCode::OutOfMemory, "cannot keep frame " + std::to_string(i + 1));
    frame.delayMs = delay;
    out.frames.push_back(std::move(frame));
    // Example: a page at (10, 20) of 30 x 40 with disposal 2 clears x 10 to 39 and y 20 to 59
    // after its frame is taken. Disposals 0 and 1 leave the canvas as drawn.
    if (disposal == 2)
      ClearRect(canvas.get(), left, top, pw, ph);
    else if (disposal == 3 && saved)
      canvas = std::move(saved);
  }
  return true;
}

bool EncodeAnimationGif(const Animation& animation, std::vector<uint8_t>& out, LastError& why) {
  out.clear();
  EnsureFreeImage();
  if (animation.frames.empty()) return Refuse(why, ErrorCode::BadArgument, "the animation has no frames");
  // FreeImage writes a new multi-page file by name: a private temporary file.
  char path[] = "/tmp/pixavon-animation-XXXXXX";
  // mkstemp fills in the X's with a unique name and creates the file. Only the name is needed, so
  // the descriptor is closed at once.
  const int fd = mkstemp(path);
  if (fd < 0) return Refuse(why, ErrorCode::Io, "cannot make a temporary file");
  close(fd);
  // Removes the temporary file at every return from here on, whether the write succeeded or was
  // refused.
  struct Unlink {
    const char* p;
    ~Unlink() { unlink(p); }
  } unlinkLater{path};
  // FreeImage_OpenMultiBitmap's flags here create a new file, open it for writing and keep the
  // page cache in memory.
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_GIF, path, TRUE, FALSE, TRUE, 0);
  if (!multi) return Refuse(why, ErrorCode::Io, "cannot start the GIF");
  bool ok = true;
  // A failed frame stops the loop, but the bitmap is still closed below and the first reason is
  // kept.
  for (size_t i = 0; ok && i < animation.frames.size(); ++i) {
    const AnimationFrame& f = animation.frames[i];
    bool transparent = false;
    // A frame without an image is refused in the same way as a failed quantisation.
    BitmapPtr page = f.image ? PaletteFrame(f.image.get(), transparent) : nullptr;
    if (!page) {
      ok = Refuse(why, ErrorCode::OutOfMemory, "cannot reduce frame " + std::to_string(i + 1) + " to a palette");
      break;
    }
    const uint32_t delay = f.delayMs;
    SetAnimationTag(page.get(), "FrameTime", FIDT_LONG, &delay, 4);
    // Frames with transparent pixels get disposal 2, restore to background, and the others get 1,
    // leave in place. This way a later frame's transparent pixels never reveal an earlier frame.
    const BYTE disposal = transparent ? 2 : 1;
    SetAnimationTag(page.get(), "DisposalMethod", FIDT_BYTE, &disposal, 1);
    // The loop count goes on the first page only. A negative count is written as 0, which means
    // for ever.
    if (i == 0) {
      const uint32_t loop = uint32_t(std::max(0, animation.loop));
      SetAnimationTag(page.get(), "Loop", FIDT_LONG, &loop, 4);
    }
    FreeImage_AppendPage(multi, page.get());
  }
  // Closing writes the file. Its failure is reported only when no earlier reason exists.
  if (!FreeImage_CloseMultiBitmap(multi, 0) && ok) ok = Refuse(why, ErrorCode::Io, "cannot write the GIF");
  if (!ok) return false;
  std::string error;
  // The written file is read back as the result, and an empty file counts as a failure.
  if (!ReadRegularFile(path, out, &error) || out.empty()) return Refuse(why, ErrorCode::Io, "cannot read the GIF back");
  return true;
}

bool EncodeAnimationWebP(const Animation& animation, int quality, std::vector<uint8_t>& out, LastError& why) {
  out.clear();
  if (animation.frames.empty()) return Refuse(why, ErrorCode::BadArgument, "the animation has no frames");
  if (!animation.frames[0].image) return Refuse(why, ErrorCode::BadArgument, "the animation's first frame is empty");
  const int width = int(FreeImage_GetWidth(animation.frames[0].image.get()));
  const int height = int(FreeImage_GetHeight(animation.frames[0].image.get()));
  // WEBP_MAX_DIMENSION is libwebp's limit per side. The canvas takes the first frame's size.
  if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
    return Refuse(why, ErrorCode::TooLarge, "a WebP is at most 16383 pixels on a side");
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return Refuse(why, ErrorCode::Internal, "the WebP library does not match");
  // The loop count is clamped to 0 to 65535, and background colour 0 is transparent black.
  options.anim_params.loop_count = std::clamp(animation.loop, 0, 65535);
  options.anim_params.bgcolor = 0;
  std::unique_ptr<WebPAnimEncoder, AnimEncoderCloser> encoder(WebPAnimEncoderNew(width, height, &options));
  if (!encoder) return Refuse(why, ErrorCode::OutOfMemory, "cannot start the WebP");
  WebPConfig config;
  if (!WebPConfigInit(&config)) return Refuse(why, ErrorCode::Internal, "the WebP library does not match");
  // Quality 100 and above selects lossless, where libwebp reads quality as effort, set here to 75.
  // Below 100 the quality is clamped to 1 to 99, so 0 or a negative value gives 1.
  if (quality >= 100) {
    config.lossless = 1;
    config.quality = 75;
  } else {
    config.quality = float(std::clamp(quality, 1, 99));
  }
  // One top-down BGRA buffer of width * height * 4 bytes, reused for every frame.
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
  int timestamp = 0;
  for (size_t i = 0; i < animation.frames.size(); ++i) {
    FIBITMAP* image = animation.frames[i].image.get();
    // Frames of another size than the first are fitted to the canvas by the
    // caller; here they are refused.
    if (!image || FreeImage_GetBPP(image) != 32 || int(FreeImage_GetWidth(image)) != width ||
        int(FreeImage_GetHeight(image)) != height)
      return Refuse(why, ErrorCode::BadArgument,
                    "frame " + std::to_string(i + 1) + " is not the first frame's size (" + std::to_string(width) +
                        " x " + std::to_string(height) + ")");
    for (int y = 0; y < height; ++y)
      std::memcpy(rows.data() + size_t(y) * size_t(width) * 4, FreeImage_GetScanLine(image, height - 1 - y),
                  size_t(width) * 4);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Refuse(why, ErrorCode::Internal, "the WebP library does not match");
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    // FreeImage's 32-bit bytes are already B, G, R, A, the order this import expects. The
    // picture's own buffer is freed whether or not the add succeeded.
    const bool imported = WebPPictureImportBGRA(&picture, rows.data(), width * 4);
    const bool added = imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    WebPPictureFree(&picture);
    if (!added)
      return Refuse(why, ErrorCode::Failed,
                    "cannot encode frame " + std::to_string(i + 1) + ": " + WebPAnimEncoderGetError(encoder.get()));
    // Each frame starts where the previous one ended: delays 100, 0 and 50 give starts 0, 100 and
    // 100 and an end at 150. A single delay is capped at 2^24 ms.
    timestamp += int(std::min<uint32_t>(animation.frames[i].delayMs, 1u << 24));
  }
  // A null frame marks the end, and its timestamp sets how long the last frame lasts.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr))
    return Refuse(why, ErrorCode::Failed,
                  std::string("cannot end the WebP: ") + WebPAnimEncoderGetError(encoder.get()));
  WebPData assembled;
  WebPDataInit(&assembled);
  if (!WebPAnimEncoderAssemble(encoder.get(), &assembled))
    return Refuse(why, ErrorCode::Failed,
                  std::string("cannot assemble the WebP: ") + WebPAnimEncoderGetError(encoder.get()));
  // The assembled bytes belong to libwebp, so they are copied out and then released.
  out.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return true;
}

}  // namespace pixavon
