// Animations: every frame of an animated GIF as a whole picture, and an
// animated GIF written from such frames.
//
// Loading composites the file's frames as a viewer shows them: each frame's
// rectangle is drawn over the canvas (the file's logical screen, transparent
// at first) with its transparent index left out, the canvas as it then is
// becomes the frame (32 bits), and the frame's disposal is applied before the
// next: 2 clears its rectangle to transparent, 3 puts back the canvas as it
// was before the frame. Delays (milliseconds) and the loop count (0: for
// ever; a GIF without a looping extension plays once, 1, and is written
// back without one) are kept. The policy bounds the work: at most max_frames frames, and
// frames x width x height at most max_input_pixels; the bytes pass the
// decoder guards first.
//
// Writing gives every frame a palette of its own (Wu quantisation to 255
// colours); pixels with alpha below 128 take the 256th entry, marked
// transparent, and such a frame is disposed to the background, so the
// frames after it show through no stale pixels. The canvas is the first
// frame's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace pixavon {

struct AnimationFrame {
  BitmapPtr image;       // 32 bits
  uint32_t delayMs = 0;  // how long the frame shows
};

struct Animation {
  std::vector<AnimationFrame> frames;
  int32_t loop = 0;  // plays this often; 0: for ever
};

// All frames of a GIF file's bytes, or (with the extended formats) of a
// WebP's, composited by libwebp's animation decoder. The deadline of the
// call on this thread is checked between frames. Refused while the policy
// isolates decoding: the isolated helper decodes single images only.
// False with the reason in `why`.
bool LoadAnimation(const uint8_t* data, size_t size, Animation& out, LastError& why);

// The frames as an animated GIF. False with the reason in `why`.
bool EncodeAnimationGif(const Animation& animation, std::vector<uint8_t>& out, LastError& why);

// The frames as an animated WebP (libwebp's animation encoder; quality 1 to
// 99 lossy, 100 lossless), all frames of the first frame's size. The loop
// count is kept (0: for ever). The encoder merges a frame identical to the
// one before it into that one (their delays added). False with the reason
// in `why`.
bool EncodeAnimationWebP(const Animation& animation, int quality, std::vector<uint8_t>& out, LastError& why);

}  // namespace pixavon
