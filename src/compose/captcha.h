// Captcha: random phrases and the picture of a phrase.
//
// CaptchaPhrase draws characters from the digits, the capital letters and
// the small letters, leaving out the look-alikes: small l becomes capital L,
// capital I becomes small i and capital O becomes small o (so L, i and o come
// up twice as often as the other letters). The phrase is kept in
// m_strCaptchaPhrase.
//
// CaptchaCreate replaces the working image with a 32-bit picture of
// (24 x L + 20) x 40 pixels for a phrase of L characters. The picture is
// composed from other engine operations: every character is drawn with a
// shadow on a temporary engine in "Tahoma" 26, jittered, rotated and
// coloured at random, and that layer is blended over a noisy, distorted
// background. When the "Tahoma" face is not installed the characters are
// simply not drawn; the picture is still made and the result is still true.
//
// Both operations work without a loaded image and seed the random generator
// from the operating system's secure source at the start of each call.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"

namespace pixavon {

// Height of every captcha picture, and the width for a phrase of `length`
// characters (above kMaxImageSide for phrases too long to draw).
inline constexpr uint32_t kCaptchaHeight = 40;
inline constexpr uint64_t CaptchaWidth(uint64_t length) { return 24 * length + 20; }

namespace ops {

// A new phrase: 2 characters for nLength 0 or 1, else min(nLength, 100)
// (a negative length read as unsigned gives 100). Returns the stored phrase.
const char16_t* CaptchaPhrase(CImagingEngine& e, uint32_t nLength);

// The picture of the phrase (up to its first null character). False when the
// working image or the temporary layer cannot be created (a phrase longer than
// 2729 characters is too wide) or when the first blend fails.
bool CaptchaCreate(CImagingEngine& e, std::u16string_view strCaptcha);

}  // namespace ops
}  // namespace pixavon
