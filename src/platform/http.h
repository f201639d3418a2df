// Download of a URL's response body over HTTP or HTTPS (libcurl).
//
// Only the http and https schemes are accepted (the policy may narrow them),
// also for every redirect; the policy's blocked addresses are refused;
// server certificates and host names are verified against the system's trust
// store. Credentials given in the URL (user:password@host) are sent to the
// server and never written anywhere. Nothing is printed, cached or kept
// between calls (no cookies). The HTTP status is not examined: the body of any
// response, an error page included, is the result, and the caller's format
// detection decides whether it is an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixavon {

// Longest wait for the connection (TCP and TLS handshake), in seconds.
inline constexpr long kHttpConnectTimeoutSeconds = 10;
// Longest time for a whole download, redirects included, in seconds.
inline constexpr long kHttpTotalTimeoutSeconds = 120;
// Largest response body accepted, in bytes (256 MiB); a larger one fails the download.
inline constexpr uint64_t kHttpMaxBodyBytes = 256ull * 1024 * 1024;
// Most redirects followed before the download fails.
inline constexpr long kHttpMaxRedirects = 10;

// Limits of one download; the defaults are the constants above. DownloadURL
// without limits takes them from the policy (platform/policy.h), whose
// defaults they are. Whatever the limits, the policy's URL schemes and
// blocked addresses apply: every address a download connects to (the first
// request and every redirect, every address a name resolves to) is checked
// as connected, so no spelling of a blocked address gets through.
struct HttpLimits {
  long connectTimeoutMs = kHttpConnectTimeoutSeconds * 1000;
  long totalTimeoutMs = kHttpTotalTimeoutSeconds * 1000;
  uint64_t maxBodyBytes = kHttpMaxBodyBytes;
  // A caller that needs only the first bytes (a kernel file's 54): the
  // transfer ends once it has this many, keeping them (0: the whole body).
  uint64_t stopAfterBytes = 0;
  // A transfer slower than lowSpeedBytes a second for lowSpeedSeconds is
  // abandoned (0: no such limit).
  long lowSpeedBytes = 1024;
  long lowSpeedSeconds = 30;
  // A PEM file of certificate authorities to trust instead of the system's
  // store (empty: the system's store).
  std::string caFile;
};

// Fetches the body of `url` into `body` (replacing its contents). True when
// at least one byte was received. False for an empty or malformed URL, a
// scheme other than http or https (also after a redirect), a refused
// certificate, a connection or time-out failure, a body above the size cap,
// an empty body, or when memory runs out; `body` is then empty.
bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body);
bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body, const HttpLimits& limits);

// Why a download failed, for callers that record reasons.
struct DownloadFailure {
  enum Kind { None, Policy, Network, TooLarge, TimeLimit } kind = None;
  std::string text;
};
// The limits of the policy in force.
HttpLimits PolicyHttpLimits();
bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body, const HttpLimits& limits, DownloadFailure* why);

}  // namespace pixavon
