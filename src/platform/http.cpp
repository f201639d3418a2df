#include "platform/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#include "platform/policy.h"
#include "platform/text.h"

namespace pixavon {

namespace {

// libcurl is opened on the first download rather than linked: it brings some
// twenty libraries of its own (TLS, HTTP/2, IDN, LDAP, Kerberos ...) whose
// loading and relocation cost every process that loads us about 15 ms, while
// most hosts never download anything. The functions we call, resolved once.
struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_getinfo) easy_getinfo;
};

// Opens libcurl under the names Debian gives its builds (the library stays
// loaded for the life of the process) and resolves every function; false when
// it is missing or lacks one.
bool OpenCurl(CurlApi& api) {
  void* lib = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl-nss.so.4"})
    if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) return false;
  bool ok = true;
  auto resolve = [&](auto& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
    ok = ok && fn != nullptr;
  };
  resolve(api.global_init, "curl_global_init");
  resolve(api.easy_init, "curl_easy_init");
  resolve(api.easy_setopt, "curl_easy_setopt");
  resolve(api.easy_perform, "curl_easy_perform");
  resolve(api.easy_cleanup, "curl_easy_cleanup");
  resolve(api.url, "curl_url");
  resolve(api.url_set, "curl_url_set");
  resolve(api.url_get, "curl_url_get");
  resolve(api.url_cleanup, "curl_url_cleanup");
  resolve(api.free, "curl_free");
  resolve(api.slist_append, "curl_slist_append");
  resolve(api.slist_free_all, "curl_slist_free_all");
  resolve(api.easy_strerror, "curl_easy_strerror");
  resolve(api.easy_getinfo, "curl_easy_getinfo");
  return ok;
}

CurlApi g_curl{};

// libcurl's loading and process-wide set-up, done once and kept for the life
// of the process.
bool EnsureCurl() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = OpenCurl(g_curl) && g_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

struct EasyDeleter {
  void operator()(CURL* p) const { g_curl.easy_cleanup(p); }
};
struct UrlDeleter {
  void operator()(CURLU* p) const { g_curl.url_cleanup(p); }
};
struct ListDeleter {
  void operator()(curl_slist* p) const { g_curl.slist_free_all(p); }
};

struct Sink {
  std::vector<uint8_t>* body;
  uint64_t maxBytes;
  uint64_t stopAfter = 0;
  bool overCap = false;
  bool enough = false;  // stopAfter bytes arrived: the transfer ends, successfully
};

// Appends within the cap: the buffer grows by doubling but never beyond the
// cap, so an endless body holds at most the cap in memory (a plain insert
// could double a 255 MiB buffer to 510 MiB).
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::vector<uint8_t>& body = *sink->body;
  size_t n = size * count;
  if (sink->stopAfter && uint64_t(body.size()) + n >= sink->stopAfter) {
    const size_t keep = size_t(sink->stopAfter - std::min<uint64_t>(body.size(), sink->stopAfter));
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + keep);
    sink->enough = true;
    return 0;  // ends the transfer
  }
  if (uint64_t(body.size()) + n > sink->maxBytes) {  // over the cap: abort
    sink->overCap = true;
    return 0;
  }
  try {
    if (body.size() + n > body.capacity()) {
      uint64_t next = std::max<uint64_t>({uint64_t(body.capacity()) * 2, body.size() + n, 65536});
      body.reserve(size_t(std::min<uint64_t>(next, sink->maxBytes)));
    }
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return n;
}

// Every connection libcurl makes (first request, redirects, each address a
// name resolves to) comes here with the address it is about to connect to:
// the policy judges that address, whatever spelling the URL used.
// Through the policy's proxy the only connection libcurl makes is to the
// proxy, which the policy itself names: that one is not judged (the target
// is, before the request: JudgeTarget).
struct SocketGate {
  std::shared_ptr<const Policy> policy;
  bool throughProxy = false;
  bool refused = false;
  std::string address;
};

std::string AddressText(const sockaddr* a) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (a->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  else if (a->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
  return text;
}

curl_socket_t OpenCheckedSocket(void* user, curlsocktype purpose, struct curl_sockaddr* a) {
  auto* gate = static_cast<SocketGate*>(user);
  if (purpose != CURLSOCKTYPE_IPCXN || !a) return CURL_SOCKET_BAD;
  if (!gate->throughProxy && !gate->policy->AddressAllowed(&a->addr, a->addrlen)) {
    gate->refused = true;
    gate->address = AddressText(&a->addr);
    return CURL_SOCKET_BAD;
  }
  return socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
}

// With a proxy the proxy resolves and connects, so the target's own
// addresses are judged here first: every address its host name resolves to
// must be allowed. (The proxy resolves the name again; a name that answers
// differently the second time is the proxy's to judge.)
bool JudgeTarget(CURLU* parts, const Policy& policy, DownloadFailure* why);

std::string SchemeList(const Policy& p) {
  std::string list;
  for (const std::string& s : p.urlSchemes)
    if (s == "http" || s == "https") list += (list.empty() ? "" : ",") + s;
  return list;
}

bool SetFailure(DownloadFailure* why, DownloadFailure::Kind kind, std::string text) {
  if (why && why->kind == DownloadFailure::None) {
    why->kind = kind;
    why->text = std::move(text);
  }
  return false;
}

bool JudgeTarget(CURLU* parts, const Policy& policy, DownloadFailure* why) {
  char* host = nullptr;
  if (g_curl.url_get(parts, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
    return SetFailure(why, DownloadFailure::Network, "the URL names no host");
  std::string name(host);
  g_curl.free(host);
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  const size_t zone = name.find('%');
  if (zone != std::string::npos) name.resize(zone);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
    return SetFailure(why, DownloadFailure::Network, "cannot resolve the host " + name);
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> hold(found, &freeaddrinfo);
  for (const addrinfo* a = found; a; a = a->ai_next)
    if (!policy.AddressAllowed(a->ai_addr, a->ai_addrlen))
      return SetFailure(why, DownloadFailure::Policy, "the policy blocks the address " + AddressText(a->ai_addr));
  return true;
}

bool FetchOnce(const std::string& url, std::vector<uint8_t>& body, const HttpLimits& limits, DownloadFailure* why,
               std::string* redirect);

// One download: libcurl follows redirects itself, every connection judged by
// the socket gate; through the policy's proxy, each hop's target is judged
// before its request and the redirects are followed here.
bool Fetch(const std::string& url, std::vector<uint8_t>& body, const HttpLimits& limits, DownloadFailure* why) {
  if (CurrentPolicy()->proxy.empty()) return FetchOnce(url, body, limits, why, nullptr);
  std::string next = url;
  for (long hop = 0; hop <= kHttpMaxRedirects; ++hop) {
    std::string redirect;
    body.clear();
    if (!FetchOnce(next, body, limits, why, &redirect)) return false;
    if (redirect.empty()) return true;
    next = redirect;
  }
  return SetFailure(why, DownloadFailure::Network, "too many redirects");
}

bool FetchOnce(const std::string& url, std::vector<uint8_t>& body, const HttpLimits& limits, DownloadFailure* why,
               std::string* redirect) {
  auto policy = CurrentPolicy();
  // The URL must name its scheme (no guessing) and that scheme must be http or https.
  std::unique_ptr<CURLU, UrlDeleter> parts(g_curl.url());
  if (!parts || g_curl.url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return SetFailure(why, DownloadFailure::Network, "malformed URL");
  char* scheme = nullptr;
  if (g_curl.url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
    return SetFailure(why, DownloadFailure::Network, "the URL names no scheme");
  std::string s(scheme);
  g_curl.free(scheme);
  if (s != "http" && s != "https")
    return SetFailure(why, DownloadFailure::Policy, "the scheme " + s + " is not allowed");
  const std::string protocols = SchemeList(*policy);
  if (!policy->SchemeAllowed(s) || protocols.empty())
    return SetFailure(why, DownloadFailure::Policy, "the policy does not allow the scheme " + s);

  const bool throughProxy = redirect != nullptr;
  if (throughProxy && !JudgeTarget(parts.get(), *policy, why)) return false;

  std::unique_ptr<CURL, EasyDeleter> curl(g_curl.easy_init());
  if (!curl) return false;
  CURL* h = curl.get();

  // Always ask the origin server, never a cached copy.
  curl_slist* list = nullptr;
  for (const char* header : {"Pragma: no-cache", "Cache-Control: no-cache"}) {
    curl_slist* next = g_curl.slist_append(list, header);
    if (!next) {
      g_curl.slist_free_all(list);
      return false;
    }
    list = next;
  }
  std::unique_ptr<curl_slist, ListDeleter> headers(list);

  Sink sink{&body, limits.maxBodyBytes, limits.stopAfterBytes};
  SocketGate gate;
  gate.policy = policy;
  gate.throughProxy = throughProxy;
  // The environment's proxy variables are never used ("" turns them off):
  // a proxy would connect where the socket gate cannot see.
  const std::string proxy = throughProxy ? policy->proxy : std::string();
  // Through the proxy every host goes through it: no_proxy from the
  // environment would connect directly, past the gate ("" names no exception).
  bool ok = g_curl.easy_setopt(h, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
            (!throughProxy || g_curl.easy_setopt(h, CURLOPT_NOPROXY, "") == CURLE_OK) &&
            g_curl.easy_setopt(h, CURLOPT_CURLU, parts.get()) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols.c_str()) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols.c_str()) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &OpenCheckedSocket) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_OPENSOCKETDATA, &gate) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedBytes > 0 ? limits.lowSpeedSeconds : 0L) ==
                CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, throughProxy ? 0L : 1L) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_MAXREDIRS, kHttpMaxRedirects) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes)) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_USERAGENT, "VantorImaging") == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            // Objects on different threads download at the same time: no signals.
            g_curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
            g_curl.easy_setopt(h, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (ok && !limits.caFile.empty()) ok = g_curl.easy_setopt(h, CURLOPT_CAINFO, limits.caFile.c_str()) == CURLE_OK;
  if (!ok) return SetFailure(why, DownloadFailure::Network, "the HTTP client refused a setting");

  const CURLcode rc = g_curl.easy_perform(h);
  if (gate.refused) return SetFailure(why, DownloadFailure::Policy, "the policy blocks the address " + gate.address);
  if (sink.enough && rc == CURLE_WRITE_ERROR) return true;
  if (sink.overCap || rc == CURLE_FILESIZE_EXCEEDED)
    return SetFailure(why, DownloadFailure::TooLarge,
                      "the body exceeds " + std::to_string(limits.maxBodyBytes) + " bytes");
  if (rc == CURLE_OPERATION_TIMEDOUT) return SetFailure(why, DownloadFailure::TimeLimit, "the download timed out");
  if (rc != CURLE_OK) return SetFailure(why, DownloadFailure::Network, g_curl.easy_strerror(rc));
  if (throughProxy) {
    long status = 0;
    char* location = nullptr;
    if (g_curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 300 && status < 400 &&
        g_curl.easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location && *location) {
      *redirect = location;
      return true;
    }
  }
  if (body.empty()) return SetFailure(why, DownloadFailure::Network, "the response body is empty");
  return true;
}

}  // namespace

HttpLimits PolicyHttpLimits() {
  auto p = CurrentPolicy();
  HttpLimits limits;
  limits.connectTimeoutMs = p->connectTimeoutSeconds * 1000;
  limits.totalTimeoutMs = p->downloadTimeoutSeconds * 1000;
  limits.maxBodyBytes = p->maxDownloadBytes;
  limits.lowSpeedBytes = p->lowSpeedLimit;
  limits.lowSpeedSeconds = p->lowSpeedTime;
  return limits;
}

bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body) {
  return DownloadURL(url, body, PolicyHttpLimits(), nullptr);
}

bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body, const HttpLimits& limits) {
  return DownloadURL(url, body, limits, nullptr);
}

bool DownloadURL(std::u16string_view url, std::vector<uint8_t>& body, const HttpLimits& limits, DownloadFailure* why) {
  body.clear();
  if (url.empty() || url.find(u'\0') != std::u16string_view::npos)
    return SetFailure(why, DownloadFailure::Network, "empty URL");
  if (!EnsureCurl()) return SetFailure(why, DownloadFailure::Network, "libcurl is not available");
  bool ok = false;
  try {
    ok = Fetch(ToUtf8(url), body, limits, why);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    body.clear();
    body.shrink_to_fit();
  }
  return ok;
}

}  // namespace pixavon
