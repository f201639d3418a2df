// Warnings a decoder gives while it still delivers a picture: a JPEG cut
// short ("Premature end of JPEG file", its missing rows filled with grey), a
// corrupt segment, extraneous bytes. FreeImage passes them to one
// process-wide message callback; a DecoderWarnings object on the stack
// collects those given on its thread while it lives, so a decode run in the
// helper process (io/decode.h) collects them the same way and sends them
// back with its reply.
//
// The load routine keeps them as the load's warning (pxLastWarning,
// pixavon's last_warning) and, with the policy's fail_on, fails the load:
// `truncated` when the data ran out, `warning` on any warning.
#pragma once

#include <string>

#include "platform/policy.h"

namespace pixavon {

class DecoderWarnings {
 public:
  DecoderWarnings();
  ~DecoderWarnings();
  DecoderWarnings(const DecoderWarnings&) = delete;
  DecoderWarnings& operator=(const DecoderWarnings&) = delete;

  // The messages collected, "; " between them (each one once, at most 8).
  const std::string& Text() const { return m_text; }
  void Add(const char* message);

  // The collector of the calling thread (null when none is open).
  static DecoderWarnings* Current();

 private:
  std::string m_text;
  unsigned m_count = 0;
  DecoderWarnings* m_outer;
};

// Whether a warning text says the data ran out before the picture ended.
bool WarningIsTruncation(const std::string& text);

// The reason a load fails with under `level`, or empty when the warning
// `text` (as DecoderWarnings gives it) is allowed: "truncated data: ..." or
// "decoder warning: ...".
std::string WarningRefusal(const std::string& text, Policy::FailOn level);

}  // namespace pixavon
