// The one place where FreeImage decodes outside bytes.
//
// Every path that turns encoded bytes into a bitmap (the load routine and so
// the File* members, EXIF from a file and second images; file examination;
// the guards' header-only reads) asks Decode() for a DecodeJob. With the
// policy's isolate_decoding off (the default) the job runs here, in the
// caller's process. With it on, the same function (DecodeHere) runs in the
// helper program pixavon-decode (platform/isolate.h): the bytes go in through
// a sealed memory file, the bitmap and its facts come back through another,
// and the bitmap is rebuilt here from them: type, size, depth, colour masks,
// palette, transparency table, background colour, resolution, ICC profile,
// every tag of every metadata model and the thumbnail, pixel rows byte for
// byte. A crash, a forbidden system call, the time limit, the memory limit
// or a malformed reply becomes a failure with its reason; the host goes on.
//
// The reply (all numbers little-endian as the machine writes them; the helper
// is our own program on the same machine, but nothing it says is trusted:
// every size is checked in 64 bits against the reply's size before use):
//
//   u32 magic 'PXDR', u32 version, u32 has header, u32 header width,
//   u32 header height, u32 pages, u32 frame action, u32 page,
//   u32 has image, [bitmap]
//   bitmap: u32 type, width, height, bpp, red, green, blue mask, has pixels,
//           pitch; i32 dots per metre x, y; u32 colours, colours x RGBQUAD;
//           u32 transparent, u32 table count, table; u32 has background,
//           RGBQUAD; u32 ICC flags, u32 ICC size, ICC bytes; u32 tags, each
//           u32 model, u32 key size, key, u32 description size,
//           description, u32 id, type, count, length, has value, value
//           (length bytes); u64 pixel bytes, pixels; u32 has thumbnail,
//           [bitmap without thumbnail]
//   then u32 warning size, the decoder's warnings (io/warnings.h) as text
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace pixavon {

struct DecodeJob {
  enum Kind : uint32_t {
    Image = 1,   // FreeImage_LoadFromMemory(fif, flags): the image (or its header with FIF_LOAD_NOPIXELS)
    Frames = 2,  // the multi-page source: page count and the frame the load routine picks
  };
  Kind kind = Image;
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  int flags = 0;
  // Frames: the page asked for (0 automatic, 1-based), the width and depth
  // of the image in hand (the best icon is chosen against it), and whether
  // only the count is wanted.
  uint32_t page = 0;
  uint32_t handWidth = 0, handDepth = 0;
  bool countOnly = false;
  // Image: the header-only read first (flags | FIF_LOAD_NOPIXELS), and no
  // decode when the header declares an empty side, a side beyond 65536 or
  // more than maxPixels pixels (the guards then refuse it).
  bool headerFirst = false;
  uint64_t maxPixels = 0;
};

struct DecodeOutcome {
  BitmapPtr image;  // Image: the bitmap (null when FreeImage gives none); Frames: the picked page
  // Frames: the page count (0 when the source does not open as multi-page),
  // what becomes of the image in hand, and the 1-based page taken.
  uint32_t pages = 0;
  enum Action : uint32_t { Keep = 0, Drop = 1, Replace = 2 };
  Action action = Keep;
  uint32_t page = 0;
  // headerFirst: whether FreeImage gave a header, and its size.
  bool hasHeader = false;
  uint32_t headerWidth = 0, headerHeight = 0;
  // What the decoder warned about while it ran (io/warnings.h); empty when nothing.
  std::string warnings;
};

// Runs the job with FreeImage in this process (the helper runs exactly this).
// FreeImage must be initialised.
void DecodeHere(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out);

// The choke point: the job here or, with isolate_decoding on, in the helper.
// False only when the isolated decode failed (crash, forbidden call, time or
// memory limit, malformed reply, no helper), with the reason in `why`; a
// decoder that simply gives no image answers true with a null image.
bool Decode(const DecodeJob& job, const uint8_t* data, size_t size, DecodeOutcome& out, LastError& why);

// Whether decoding is isolated (the policy's isolate_decoding).
bool DecodingIsolated();

// The header-only read of the guards: FreeImage_LoadFromMemory(fif, flags |
// FIF_LOAD_NOPIXELS) through Decode. False only as Decode.
bool DecodeHeaderOnly(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, BitmapPtr& header,
                      LastError& why);

// The guards' header-only read, giving only the declared size (`has` false
// when FreeImage gives no header). False only as Decode.
bool DecodeHeaderSize(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size, bool& has, uint64_t& width,
                      uint64_t& height, LastError& why);

// Declares, for the life of this object on this thread, that the guards'
// header-only read of these bytes is followed by their decode with the same
// format and flags. With isolation on, both then run as one helper job (a
// job with headerFirst): DecodeHeaderSize starts it and keeps the reply, the
// matching Decode takes the image from it. An image nobody takes is dropped
// with this object. Without isolation it changes nothing.
class DecodeAhead {
 public:
  DecodeAhead(FREE_IMAGE_FORMAT fif, int flags, const uint8_t* data, size_t size);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;
  struct State;

 private:
  State* m_state;
  State* m_outer;
};

// How many helper jobs this process has run (for the tests and the bench).
uint64_t IsolatedJobsRun();

// The helper program's whole work (its main() calls this and returns what it
// returns): reads the job from the arguments, enters the sandbox, calls
// `afterSandbox` when given (the test build's fault modes), decodes fd 3 and
// writes the reply to fd 4 and "ok" to fd 5.
int DecodeHelperMain(int argc, char** argv, void (*afterSandbox)(const char* program) = nullptr);

// The reply as the helper writes it, and read back; exposed for the tests.
bool WriteDecodeReply(const DecodeOutcome& out, int fd, std::string& why);
// `fd`, when given, is the file `data` maps: the pixel rows are read from it.
bool ReadDecodeReply(const uint8_t* data, uint64_t size, DecodeOutcome& out, std::string& why, int fd = -1);
// Only the header-only read's part of a reply (its first fields).
bool ReadReplyHeader(const uint8_t* data, uint64_t size, uint32_t& hasHeader, uint32_t& width, uint32_t& height,
                     std::string& why);

}  // namespace pixavon
