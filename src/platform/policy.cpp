/*
 * Builds a Policy from a preset ("strict", "default" or empty, or else a file path), then applies
 * the option settings on top. Bad lines and values are collected in problems; they never stop the
 * build. CurrentPolicy rebuilds the policy only when OptionsGeneration moves, and hands out a
 * shared immutable copy. PolicyRefusal keeps, per thread, whether that policy has problems and the
 * text to report. AddressAllowed checks a socket address against the blocked prefixes, reading
 * IPv4 addresses that are carried inside IPv6 ones.
 */
#include "platform/policy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/options.h"

namespace pixavon {

namespace {

// Pixel limits are clamped to kMaxSide * kMaxSide = 4294967296.
constexpr uint64_t kMaxSide = 65536;
constexpr uint64_t kStrictPixels = 50000000;
// The list ApplyStrict parses and Describe prints for the strict preset.
constexpr const char* kStrictBlocked = "loopback,private,shared,linklocal,uniquelocal,wildcard,multicast";

std::string Trim(std::string s) {
  const char* space = " \t\r\n";
  size_t a = s.find_first_not_of(space);
  // A string of nothing but space, tab, CR or LF trims to empty.
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(space);
  return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Items are trimmed and lower-cased, and empty ones are dropped, so "A, ,b" gives {"a","b"}.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    item = Lower(Trim(item));
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

bool ParseUnsigned(const std::string& text, uint64_t& out) {
  // strtoull would accept leading space and a sign, and would turn "-1" into 2^64-1; requiring a
  // digit first refuses both.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // errno catches values beyond 2^64-1, and the end check refuses trailing text such as "10k".
  if (errno != 0 || !end || *end != '\0') return false;
  out = v;
  return true;
}

bool ParseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", which isfinite refuses; the accepted range is 0 to 1e7
  // seconds.
  if (!end || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e7) return false;
  out = v;
  return true;
}

bool AddRange(const char* text, unsigned prefix, std::vector<AddressRange>& out) {
  AddressRange r;
  // The text is tried as IPv4 first, then as IPv6. The prefix may not exceed that family's width,
  // and nothing is appended on failure.
  if (inet_pton(AF_INET, text, r.bytes) == 1) {
    if (prefix > 32) return false;
    r.v6 = false;
  } else if (inet_pton(AF_INET6, text, r.bytes) == 1) {
    if (prefix > 128) return false;
    r.v6 = true;
  } else {
    return false;
  }
  r.prefix = prefix;
  out.push_back(r);
  return true;
}

bool PrefixMatches(const uint8_t* a, const uint8_t* b, unsigned prefix) {
  unsigned full = prefix / 8, rest = prefix % 8;
  if (std::memcmp(a, b, full) != 0) return false;
  // Returning here keeps a[full] unread when the prefix covers whole bytes, as 32 or 128 do.
  if (rest == 0) return true;
  const uint8_t mask = uint8_t(0xFF << (8 - rest));
  return (a[full] & mask) == (b[full] & mask);
}

// The settings of pictures for the web (fail_on, metadata, colour,
// max_frames); false for a value none of them takes.
bool ApplyWebSetting(Policy& p, const std::string& name, const std::string& value) {
  const std::string v = Lower(value);
  if (name == "fail_on") {
    if (v == "none")
      p.failOn = Policy::FailOn::None;
    else if (v == "truncated")
      p.failOn = Policy::FailOn::Truncated;
    else if (v == "warning")
      p.failOn = Policy::FailOn::Warning;
    else
      return false;
  } else if (name == "metadata") {
    if (v == "keep")
      p.metadata = Policy::Metadata::Keep;
    else if (v == "private")
      p.metadata = Policy::Metadata::Private;
    else if (v == "strip")
      p.metadata = Policy::Metadata::Strip;
    else if (v == "strip-all" || v == "strip_all")
      p.metadata = Policy::Metadata::StripAll;
    else
      return false;
  } else if (name == "colour") {
    if (v == "keep")
      p.colourSrgb = false;
    else if (v == "srgb")
      p.colourSrgb = true;
    else
      return false;
  } else {  // max_frames
    uint64_t n = 0;
    // max_frames must be between 1 and 1000000.
    if (!ParseUnsigned(value, n) || n == 0 || n > 1000000) return false;
    p.maxFrames = n;
  }
  return true;
}

// Declared ahead because ApplySetting calls it and it is defined further down.
bool ParseProxy(const std::string& value, std::string& out);

// Applies one setting; false (the setting unchanged) for an unknown name or a
// value that does not parse.
bool ApplySetting(Policy& p, const std::string& rawName, const std::string& rawValue) {
  // The name is lower-cased and the value only trimmed; each branch lower-cases the value where
  // case does not matter, and proxy keeps its case.
  const std::string name = Lower(Trim(rawName)), value = Trim(rawValue);
  bool ok = true;
  auto bad = [&] { ok = false; };
  uint64_t n = 0;
  double s = 0;
  if (name == "max_input_pixels") {
    // max_input_pixels must be positive, while max_output_pixels below accepts 0, which
    // MemoryCanHoldBitmap reads as no limit.
    if (ParseUnsigned(value, n) && n > 0)
      p.maxInputPixels = std::min(n, kMaxSide * kMaxSide);
    else
      bad();
  } else if (name == "max_output_pixels") {
    if (ParseUnsigned(value, n))
      p.maxOutputPixels = std::min(n, kMaxSide * kMaxSide);
    else
      bad();
  } else if (name == "max_call_seconds") {
    if (ParseSeconds(value, s))
      p.maxCallSeconds = s;
    else
      bad();
  } else if (name == "isolate_decoding") {
    const std::string v = Lower(value);
    if (v == "1" || v == "on" || v == "true" || v == "yes")
      p.isolateDecoding = true;
    else if (v == "0" || v == "off" || v == "false" || v == "no")
      p.isolateDecoding = false;
    else
      bad();
  } else if (name == "max_decoder_memory") {
    // Below 64 MiB the helper cannot even map its libraries.
    if (ParseUnsigned(value, n) && (n == 0 || n >= (64ull << 20)))
      p.maxDecoderMemory = n;
    else
      bad();
  } else if (name == "max_decode_seconds") {
    if (ParseUnsigned(value, n) && n >= 1 && n <= 86400)
      p.maxDecodeSeconds = n;
    else
      bad();
  } else if (name == "decoders") {
    p.decoders = SplitList(value);
    // A lone "all" or "*" empties the list, and DecoderAllowed reads an empty list as every
    // decoder. "all" next to other names stays a literal name.
    if (p.decoders.size() == 1 && (p.decoders[0] == "all" || p.decoders[0] == "*")) p.decoders.clear();
  } else if (name == "url_schemes") {
    // Unlike decoders, an empty scheme list allows no scheme (SchemeAllowed).
    p.urlSchemes = SplitList(value);
  } else if (name == "connect_timeout" || name == "download_timeout" || name == "low_speed_limit" ||
             name == "low_speed_time") {
    // This returns false directly rather than through bad(); the effect is the same.
    if (!ParseUnsigned(value, n) || n > 1000000000) return false;
    long& target = name == "connect_timeout"    ? p.connectTimeoutSeconds
                   : name == "download_timeout" ? p.downloadTimeoutSeconds
                   : name == "low_speed_limit"  ? p.lowSpeedLimit
                                                : p.lowSpeedTime;
    // n is at most 1e9, so it fits even a 32-bit long.
    target = long(n);
  } else if (name == "max_download_bytes") {
    if (ParseUnsigned(value, n) && n > 0)
      p.maxDownloadBytes = n;
    else
      bad();
  } else if (name == "blocked_addresses") {
    std::vector<AddressRange> ranges;
    // The ranges are parsed into a temporary, so a bad item leaves the earlier ranges and text in
    // place.
    if (ParseAddressRanges(value, ranges)) {
      p.blockedAddresses = std::move(ranges);
      p.blockedAddressesText = Lower(value);
    } else {
      bad();
    }
  } else if (name == "fail_on" || name == "metadata" || name == "colour" || name == "max_frames") {
    if (!ApplyWebSetting(p, name, value)) bad();
  } else if (name == "proxy") {
    if (!ParseProxy(value, p.proxy)) bad();
  } else if (name == "max_path_points") {
    if (ParseUnsigned(value, n))
      p.maxPathPoints = n;
    else
      bad();
  } else {
    bad();
  }
  return ok;
}

// The preset only sets fields; file lines after it and the option settings can still change any of
// them.
void ApplyStrict(Policy& p) {
  p.strict = true;
  p.blockedAddressesText = kStrictBlocked;
  // Cleared first because ParseAddressRanges appends.
  p.blockedAddresses.clear();
  ParseAddressRanges(kStrictBlocked, p.blockedAddresses);
  p.decoders = {"jpeg", "png", "gif", "bmp", "webp"};
  p.maxDownloadBytes = 100ull * 1000 * 1000;
  p.downloadTimeoutSeconds = 10;
  p.maxCallSeconds = 30;
  p.isolateDecoding = true;
  p.maxInputPixels = kStrictPixels;
  p.maxOutputPixels = kStrictPixels;
  p.maxPathPoints = 100000;
  p.failOn = Policy::FailOn::Truncated;
  p.metadata = Policy::Metadata::Private;
}

// The option names a policy reads, besides "policy" itself.
constexpr const char* kSettingNames[] = {
    "max_input_pixels",
    "max_output_pixels",
    "max_call_seconds",
    "isolate_decoding",
    "max_decoder_memory",
    "decoders",
    "url_schemes",
    "connect_timeout",
    "download_timeout",
    "low_speed_limit",
    "low_speed_time",
    "max_download_bytes",
    "blocked_addresses",
    "proxy",
    "max_path_points",
    "max_decode_seconds",
    "fail_on",
    "metadata",
    "colour",
    "max_frames",
};

// A proxy URL: http://host[:port] (https:// and socks5h:// too); "none" or
// empty for no proxy.
bool ParseProxy(const std::string& value, std::string& out) {
  const std::string v = Lower(value);
  if (v.empty() || v == "none") {
    out.clear();
    return true;
  }
  for (const char* scheme : {"http://", "https://", "socks5h://"}) {
    const size_t n = std::strlen(scheme);
    // Something must follow the scheme and there must be no whitespace anywhere. Only the match
    // uses the lower-case copy; the value is stored as given.
    if (v.compare(0, n, scheme) == 0 && v.size() > n && v.find_first_of(" \t\r\n", 0) == std::string::npos) {
      out = value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseAddressRanges(const std::string& text, std::vector<AddressRange>& out) {
  for (const std::string& item : SplitList(text)) {
    bool ok = true;
    // "none" adds nothing, so "none" on its own blocks no address.
    if (item == "none") continue;
    if (item == "loopback") {
      ok = AddRange("127.0.0.0", 8, out) && AddRange("::1", 128, out);
    } else if (item == "private") {
      ok = AddRange("10.0.0.0", 8, out) && AddRange("172.16.0.0", 12, out) && AddRange("192.168.0.0", 16, out);
    } else if (item == "shared") {
      ok = AddRange("100.64.0.0", 10, out);
    } else if (item == "linklocal") {
      ok = AddRange("169.254.0.0", 16, out) && AddRange("fe80::", 10, out);
    } else if (item == "uniquelocal") {
      ok = AddRange("fc00::", 7, out);
    } else if (item == "wildcard") {
      ok = AddRange("0.0.0.0", 8, out) && AddRange("::", 128, out);
    } else if (item == "multicast") {
      ok = AddRange("224.0.0.0", 4, out) && AddRange("ff00::", 8, out);
    } else {
      size_t slash = item.find('/');
      std::string address = item.substr(0, slash);
      // A bare address is one host: 32 bits, or 128 when it holds a ':'.
      uint64_t prefix = address.find(':') != std::string::npos ? 128 : 32;
      if (slash != std::string::npos && !ParseUnsigned(item.substr(slash + 1), prefix)) return false;
      // The check against 128 comes before narrowing to unsigned, so 4294967304 is refused instead
      // of becoming 8.
      ok = prefix <= 128 && AddRange(address.c_str(), unsigned(prefix), out);
    }
    // One bad item fails the whole list; ranges added before it stay in out, which is why callers
    // parse into a temporary.
    if (!ok) return false;
  }
  return true;
}

bool Policy::DecoderAllowed(const std::string& keyword) const {
  // decoders already holds lower-case names from SplitList, so the keyword is lower-cased to
  // compare.
  return decoders.empty() || std::find(decoders.begin(), decoders.end(), Lower(keyword)) != decoders.end();
}

bool Policy::SchemeAllowed(const std::string& scheme) const {
  return std::find(urlSchemes.begin(), urlSchemes.end(), Lower(scheme)) != urlSchemes.end();
}

bool Policy::AddressAllowed(const sockaddr* address, socklen_t length) const {
  if (!address) return false;
  uint8_t v4[4];
  bool isV4 = false;
  const uint8_t* v6 = nullptr;
  // The length is checked before the family's structure is read, and families other than IPv4 and
  // IPv6 are refused below.
  if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
    std::memcpy(v4, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    isV4 = true;
  } else if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
    v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    // IPv4 in IPv6 spellings: ::ffff:a.b.c.d (mapped), ::a.b.c.d (compatible)
    // and 64:ff9b::a.b.c.d (NAT64) reach the IPv4 address they carry.
    static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const uint8_t compat[12] = {};
    static const uint8_t nat64[12] = {0, 0x64, 0xFF, 0x9B};
    const bool zeroTail = v6[12] == 0 && v6[13] == 0 && v6[14] == 0 && v6[15] <= 1;  // :: and ::1 stay IPv6
    if (std::memcmp(v6, mapped, 12) == 0 || (std::memcmp(v6, compat, 12) == 0 && !zeroTail) ||
        std::memcmp(v6, nat64, 12) == 0) {
      std::memcpy(v4, v6 + 12, 4);
      isV4 = true;
      // Mapped addresses are judged only as IPv4. Compatible and NAT64 addresses are also checked
      // against the IPv6 ranges, so a range covering 64:ff9b:: blocks them whatever IPv4 address
      // they carry.
      if (std::memcmp(v6, compat, 12) == 0 || std::memcmp(v6, nat64, 12) == 0) {
        // Judge both readings: the IPv6 ranges may block the prefix itself.
        for (const AddressRange& r : blockedAddresses)
          if (r.v6 && PrefixMatches(v6, r.bytes, r.prefix)) return false;
      }
    }
  } else {
    return false;  // only IPv4 and IPv6 connections are made
  }
  // Once an address is read as IPv4, only the IPv4 ranges apply in this loop.
  for (const AddressRange& r : blockedAddresses) {
    if (isV4 && !r.v6 && PrefixMatches(v4, r.bytes, r.prefix)) return false;
    if (!isV4 && r.v6 && PrefixMatches(v6, r.bytes, r.prefix)) return false;
  }
  return true;
}

std::string Policy::Describe() const {
  auto join = [](const std::vector<std::string>& v, const char* empty) {
    if (v.empty()) return std::string(empty);
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
  };
  std::ostringstream o;
  o << "policy = " << source << "\n"
    << "max_input_pixels = " << maxInputPixels << "\n"
    << "max_output_pixels = " << maxOutputPixels << "\n"
    << "max_call_seconds = " << maxCallSeconds << "\n"
    << "isolate_decoding = " << (isolateDecoding ? 1 : 0) << "\n"
    << "max_decoder_memory = " << maxDecoderMemory << "\n"
    << "max_decode_seconds = " << maxDecodeSeconds << "\n"
    << "decoders = " << join(decoders, "all") << "\n"
    << "url_schemes = " << join(urlSchemes, "none") << "\n"
    << "connect_timeout = " << connectTimeoutSeconds << "\n"
    << "download_timeout = " << downloadTimeoutSeconds << "\n"
    << "low_speed_limit = " << lowSpeedLimit << "\n"
    << "low_speed_time = " << lowSpeedTime << "\n"
    << "max_download_bytes = " << maxDownloadBytes << "\n"
    << "blocked_addresses = " << (blockedAddressesText.empty() ? "none" : blockedAddressesText) << "\n"
    << "max_path_points = " << maxPathPoints << "\n"
    << "proxy = " << (proxy.empty() ? "none" : proxy) << "\n";
  // Indexed by the enums' underlying values, so these names must stay in the enums' order.
  static const char* const kFailOn[] = {"none", "truncated", "warning"};
  static const char* const kMetadata[] = {"keep", "private", "strip", "strip-all"};
  o << "fail_on = " << kFailOn[int(failOn)] << "\n"
    << "metadata = " << kMetadata[int(metadata)] << "\n"
    << "colour = " << (colourSrgb ? "srgb" : "keep") << "\n"
    << "max_frames = " << maxFrames << "\n";
  // Problems are printed after '#', which BuildPolicy drops from each line, so the output can be
  // read back as a policy file.
  for (const std::string& p : problems) o << "# error: " << p << "\n";
  return o.str();
}

Policy BuildPolicy(const std::string& preset, const std::vector<std::pair<std::string, std::string>>& settings,
                   const std::string& settingsOrigin) {
  Policy p;
  // The default blocked text is turned into ranges so that the defaults apply even without any
  // setting.
  ParseAddressRanges(p.blockedAddressesText, p.blockedAddresses);
  const std::string name = Trim(preset);
  // Preset names ignore case; an empty name and "default" keep the defaults.
  if (Lower(name) == "strict") {
    ApplyStrict(p);
    p.source = "strict";
  } else if (!name.empty() && Lower(name) != "default") {
    // Anything else names a file; a misspelt preset is a file that is not there.
    p.source = name;
    std::ifstream file(name);
    // A file that cannot be opened adds a problem, and the loop below then reads nothing; source
    // still names it.
    if (!file) {
      p.problems.push_back("policy = " + name + ": not a preset (strict, default) and no readable file (" +
                           std::strerror(errno) + ")");
    }
    std::string line;
    int number = 0;
    while (file && std::getline(file, line)) {
      ++number;
      const std::string where = " (" + name + " line " + std::to_string(number) + ")";
      // A '#' anywhere starts a comment, even inside a value.
      line = Trim(line.substr(0, line.find('#')));
      if (line.empty()) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        p.problems.push_back("\"" + line + "\" is not a setting" + where);
        continue;
      }
      const std::string key = Lower(Trim(line.substr(0, eq))), value = Trim(line.substr(eq + 1));
      // "policy = strict" in a file applies the preset at that line, and later lines override it.
      // Any other policy value falls to ApplySetting, which knows no "policy" and records a
      // problem.
      if (key == "policy" && Lower(value) == "strict")
        ApplyStrict(p);
      else if (!ApplySetting(p, key, value))
        p.problems.push_back(key + " = " + value + ": unknown setting or bad value" + where);
    }
    if (file.bad()) p.problems.push_back("policy = " + name + ": the file could not be read to its end");
  }
  // Option settings come last, so they win over both the preset and the file.
  for (const auto& [k, v] : settings)
    if (!ApplySetting(p, k, v))
      p.problems.push_back(Lower(Trim(k)) + " = " + Trim(v) + ": bad value" +
                           (settingsOrigin.empty() ? std::string() : " (" + settingsOrigin + ")"));
  return p;
}

bool PolicySettingValid(const std::string& name, const std::string& value) {
  // The name kPolicyInForce is never accepted as a setting.
  if (name == kPolicyInForce) return false;
  // Validated by building a whole policy, so a file path is opened and read.
  if (name == "policy") return BuildPolicy(value, {}).problems.empty();
  for (const char* setting : kSettingNames)
    if (name == setting) return BuildPolicy("", {{name, value}}).problems.empty();
  // Names that are not policy settings are not judged here.
  return true;
}

std::shared_ptr<const Policy> CurrentPolicy() {
  static std::mutex lock;
  static std::shared_ptr<const Policy> cached;
  static uint64_t generation = 0;
  const uint64_t now = OptionsGeneration();
  std::lock_guard<std::mutex> hold(lock);
  // A new Policy is built only when the generation moved. Callers keep the shared_ptr they got, so
  // a rebuild never changes a policy in use.
  if (!cached || generation != now) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const char* name : kSettingNames)
      if (auto v = GetOption(name)) settings.emplace_back(name, *v);
    cached = std::make_shared<const Policy>(
        BuildPolicy(GetOption("policy").value_or(""), settings, "an option or its PIXAVON_ variable"));
    generation = now;
  }
  return cached;
}

const std::string* PolicyRefusal() {
  // UINT64_MAX never equals a generation, since generations start at 1, so each thread's first
  // call builds. Per-thread caching keeps the lock out of later calls.
  thread_local uint64_t generation = UINT64_MAX;
  thread_local std::string reason;
  thread_local bool refused = false;
  const uint64_t now = OptionsGeneration();
  if (now != generation) {
    auto p = CurrentPolicy();
    refused = !p->problems.empty();
    reason.clear();
    if (refused) {
      // Example: three problems give "policy not in force: <first> (and 2 more)".
      reason = "policy not in force: " + p->problems.front();
      if (p->problems.size() > 1) reason += " (and " + std::to_string(p->problems.size() - 1) + " more)";
    }
    generation = now;
  }
  // The pointer refers to this thread's string, which changes on the thread's next call after the
  // generation moves.
  return refused ? &reason : nullptr;
}

}  // namespace pixavon
