// The resource and network policy: how much outside input one call may make
// us decode, how long a call may run and where a download may go. One policy
// holds for the whole process. It is built from the options
// (platform/options.h), read again whenever an option changes:
//
//   policy = strict                 the strict preset (below)
//   policy = /path/to/file          a file of "name = value" lines ('#' starts a comment)
//   <setting> = value               one setting, over the preset or file
//
// Each setting is also an option of its own (pxSetOption("max_input_pixels",
// "1000000"), env PIXAVON_MAX_INPUT_PIXELS=1000000). Settings and defaults:
//
//   max_input_pixels    268402689     most pixels of an image read from outside,
//                                     checked from its header before decoding (at most 65536 x 65536)
//   max_output_pixels   268402689     most pixels of an image a member makes, checked before
//                                     it is allocated (0: the side limit and the memory check only)
//   max_call_seconds    0             most seconds one call may spend in the long loops (0: no limit)
//   isolate_decoding    0             1: FreeImage decodes outside bytes in a helper process
//                                     (io/decode.h, platform/isolate.h)
//   max_decoder_memory  0             address space of that helper in bytes (0: 2 GiB plus the input)
//   max_decode_seconds  60            CPU seconds the helper may spend on one decode when the
//                                     call has no time limit (1 to 86400): the helper always
//                                     has a CPU limit, so isolation alone stops a decoder that
//                                     never returns. 60 s leaves a slow format at the input
//                                     limit room to finish and ends a stuck one within a minute
//   decoders            (all)         the formats that may be decoded: keywords of the format
//                                     table ("jpeg,png,gif,bmp"); empty: every format
//   url_schemes         http,https    schemes a download may use, also after a redirect
//   connect_timeout     10            seconds for the connection (TCP and TLS)
//   download_timeout    120           seconds for a whole download
//   low_speed_limit     1024          bytes a second below which ...
//   low_speed_time      30            ... for this many seconds a download is abandoned
//   max_download_bytes  268435456     largest response body (memory stays within it)
//   blocked_addresses   linklocal,wildcard
//                                     where a download may not connect: keywords loopback,
//                                     private (10/8, 172.16/12, 192.168/16), shared (100.64/10),
//                                     linklocal (169.254/16, fe80::/10), uniquelocal (fc00::/7),
//                                     wildcard (0.0.0.0/8, ::), multicast, or CIDR ranges
//                                     ("203.0.113.0/24"); "none" blocks nothing
//   proxy               none          the HTTP proxy downloads go through (http://host:port);
//                                     the environment's proxy variables are never used. With a
//                                     proxy the target's own addresses are resolved and judged
//                                     by blocked_addresses before the request, on every redirect
//   max_path_points     0             most points one drawn path may have (0: no limit)
//
// The policy fails closed: a preset name that is neither "strict" nor
// "default" nor a readable file, a file line that does not parse, an unknown
// setting or a value that does not parse (in the file or in an option or
// PIXAVON_ variable) makes every member call fail with ErrorCode::Policy and a
// reason naming the setting and where it came from (PolicyRefusal()); it never
// falls back to looser settings.
//
// What loads and writes do with pictures for the web (defaults change nothing):
//
//   fail_on             none          none: a load the decoder warned about (truncated data,
//                                     corrupt segments) succeeds and keeps the warning;
//                                     truncated: a truncated one fails; warning: any warning fails
//   metadata            keep          keep, private (no GPS, maker notes, serial numbers, owner
//                                     and unique ids, location fields), strip (only the ICC
//                                     profile stays) or strip-all (nothing stays)
//   colour              keep          keep, or srgb: a load converts through the embedded ICC
//                                     profile (or the default CMYK profile) to sRGB
//   max_frames          1000          most frames an animation may load
//
// The strict preset: blocked_addresses = loopback,private,shared,linklocal,
// uniquelocal,wildcard,multicast; isolate_decoding = 1; decoders = jpeg,png,gif,bmp (and webp
// where the build reads it); max_download_bytes = 100 MB; download_timeout =
// 10; max_call_seconds = 30; max_input_pixels = max_output_pixels = 50 000 000;
// max_path_points = 100 000; fail_on = truncated; metadata = private.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixavon {

// One blocked range of addresses (IPv4 ranges are also matched in their
// IPv4-mapped and IPv4-compatible IPv6 spellings).
struct AddressRange {
  bool v6 = false;
  uint8_t bytes[16] = {};
  unsigned prefix = 0;
};

struct Policy {
  bool strict = false;
  uint64_t maxInputPixels = 268402689;
  uint64_t maxOutputPixels = 268402689;
  uint64_t maxPathPoints = 0;  // 0: no limit
  double maxCallSeconds = 0;
  bool isolateDecoding = false;
  uint64_t maxDecoderMemory = 0;      // 0: 2 GiB plus the input
  uint64_t maxDecodeSeconds = 60;     // CPU seconds of the helper when the call has no limit
  std::vector<std::string> decoders;  // lower-case format keywords; empty: all
  std::vector<std::string> urlSchemes{"http", "https"};
  long connectTimeoutSeconds = 10;
  long downloadTimeoutSeconds = 120;
  long lowSpeedLimit = 1024;
  long lowSpeedTime = 30;
  uint64_t maxDownloadBytes = 256ull * 1024 * 1024;
  std::string blockedAddressesText = "linklocal,wildcard";
  std::vector<AddressRange> blockedAddresses;
  enum class FailOn { None, Truncated, Warning };
  FailOn failOn = FailOn::None;
  enum class Metadata { Keep, Private, Strip, StripAll };
  Metadata metadata = Metadata::Keep;
  bool colourSrgb = false;
  uint64_t maxFrames = 1000;
  std::string proxy;                  // empty: no proxy (the environment's are ignored)
  std::string source = "default";     // "default", "strict" or the file's path
  std::vector<std::string> problems;  // what could not be read: while any, no call runs

  // Whether a decoder keyword ("jpeg", "png", ...) is allowed.
  bool DecoderAllowed(const std::string& keyword) const;
  // Whether a URL scheme ("http") is allowed.
  bool SchemeAllowed(const std::string& scheme) const;
  // Whether a download may connect to this address.
  bool AddressAllowed(const sockaddr* address, socklen_t length) const;
  // The settings as "name = value" lines.
  std::string Describe() const;
};

// The policy in force (built on first use and whenever an option changes).
std::shared_ptr<const Policy> CurrentPolicy();

// Builds a policy from a preset name or file and "name = value" overrides;
// exposed for the tests. Unknown names and unreadable values are listed in
// `problems` (with the file and line, or `settingsOrigin` for the overrides)
// and leave the setting at its previous value.
Policy BuildPolicy(const std::string& preset, const std::vector<std::pair<std::string, std::string>>& settings,
                   const std::string& settingsOrigin = {});

// Why no call may run under the policy in force ("policy: max_input_pixels =
// abc: bad value (...)"), or nullptr when the policy is sound. Cheap: read
// again on a thread only when the options change.
const std::string* PolicyRefusal();

// The read-only option name under which pxGetOption answers Describe().
inline constexpr const char* kPolicyInForce = "policy_in_force";

// Whether a value of option `name` may be set: false for a policy setting
// (or "policy" itself: strict, default or a readable file) that the policy
// cannot read, and for "policy_in_force"; true for every other option.
bool PolicySettingValid(const std::string& name, const std::string& value);

// Parses an address range keyword list or CIDR list into `out`; false for a
// malformed entry.
bool ParseAddressRanges(const std::string& text, std::vector<AddressRange>& out);

}  // namespace pixavon
