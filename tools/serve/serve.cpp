// pixavon-serve: presets (runner scripts) served over HTTP by libmicrohttpd.
//
// Threads: libmicrohttpd's one polling thread reads and writes every
// connection (so a slow client costs a socket, never a worker); a request
// whose body is complete goes into a bounded queue and its connection is
// suspended; `workers` threads each run one request at a time on a fresh
// object and resume the connection with the answer. A full queue is answered
// 503 at once. A reaper thread shuts the socket of a client that has not sent
// its request within the client time-out. The main thread waits for signals:
// SIGTERM drains and exits, SIGHUP reloads the presets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "config.h"
#include "interpreter.h"
#include "presets.h"

namespace pixavon::serve {
namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- helpers

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

// Base64url without padding (padding tolerated on input).
bool FromBase64Url(const std::string& in, std::string& out) {
  // Collects six bits per character and emits a byte whenever eight or more are pending, so four
  // characters give three bytes and "AAA" gives two. Both the URL alphabet and the standard + and
  // / are accepted. The first = stops decoding and ignores what follows; leftover bits fewer than
  // eight are dropped.
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-' || c == '+')
      v = 62;
    else if (c == '_' || c == '/')
      v = 63;
    else if (c == '=')
      break;
    else
      return false;
    // After each emitted byte fewer than eight bits remain pending, so at most 13 are live. Bits
    // shifted out of the top of the 32-bit acc never reach the byte extracted.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return true;
}

// One JSON line on standard output, written in one piece.
void LogLine(const std::string& json) {
  // The mutex and a single write call keep lines from the polling thread, the workers and the main
  // thread from interleaving. A short or failed write is ignored.
  std::string line = json + "\n";
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct OutputFormat {
  const char* ext;
  const char* keyword;  // the Format keyword of SaveToStream
  const char* mime;
};
// Maps a lowercase extension to the Format keyword passed to SaveToStream and to the Content-Type
// sent. jpg/jpeg and tif/tiff are aliases for the same format.
const OutputFormat kFormats[] = {{"jpg", "JPEG", "image/jpeg"},  {"jpeg", "JPEG", "image/jpeg"},
                                 {"png", "PNG", "image/png"},    {"gif", "GIF", "image/gif"},
                                 {"bmp", "Bitmap", "image/bmp"}, {"tif", "TIFF", "image/tiff"},
                                 {"tiff", "TIFF", "image/tiff"}};

// The match is exact and case-sensitive, so callers lowercase the extension first. A null result
// means the extension is unknown, which Route answers with 400.
const OutputFormat* FindFormat(const std::string& ext) {
  for (const OutputFormat& f : kFormats)
    if (ext == f.ext) return &f;
  return nullptr;
}

// id starts at 0 and is returned whatever pxGetIDsOfNames reports. Callers keep the result in a
// function-local static, so each call site looks its name up only once.
int32_t Dispid(const char* name) {
  int32_t id = 0;
  pxGetIDsOfNames(name, &id);
  return id;
}

// ---------------------------------------------------------------- metrics

class Metrics {
 public:
  // Upper bounds in seconds of the duration buckets. The buckets are cumulative, as the Prometheus
  // format expects: a 0.3 s request is counted in every bucket from 0.5 upward, that is 0.5, 1,
  // 2.5, 5, 10 and 30.
  static constexpr double kBuckets[] = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};
  static constexpr size_t kBucketCount = sizeof kBuckets / sizeof kBuckets[0];

  // Called once per finished request from Completed. The key pairs the preset label with the
  // status, so each combination becomes its own counter line.
  void Request(const std::string& preset, int status, double seconds, size_t in, size_t out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_requests[{preset, status}];
    Histogram& h = m_durations[preset];
    for (size_t i = 0; i < kBucketCount; ++i)
      if (seconds <= kBuckets[i]) ++h.buckets[i];
    ++h.count;
    h.sum += seconds;
    m_bytesIn += in;
    m_bytesOut += out;
  }
  // Indexed by the isolation mode (0 or 1), which Main reads once at start-up, so within one run
  // only one of the two slots grows.
  void Decode(bool isolated, bool failed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_decodes[isolated];
    if (failed) ++m_decodeFailures[isolated];
  }

  // Renders every metric in Prometheus text format under this object's lock. Queue length and
  // running count are passed in because they live under the service's queue mutex; Route takes and
  // releases that mutex before calling here, so the two locks are never nested.
  std::string Text(size_t queued, size_t running, unsigned workers, bool ready) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string t;
    char buf[1024];
    t += "# HELP pixavon_serve_requests_total Requests answered, by preset and status.\n";
    t += "# TYPE pixavon_serve_requests_total counter\n";
    for (auto& [key, n] : m_requests) {
      // JsonText supplies both the surrounding quotes and the escaping of the preset label value.
      std::snprintf(buf, sizeof buf, "pixavon_serve_requests_total{preset=%s,status=\"%d\"} %llu\n",
                    JsonText(key.first).c_str(), key.second, (unsigned long long)n);
      t += buf;
    }
    t += "# HELP pixavon_serve_request_duration_seconds Time from a request's arrival to its answer.\n";
    t += "# TYPE pixavon_serve_request_duration_seconds histogram\n";
    for (auto& [preset, h] : m_durations) {
      std::string label = JsonText(preset);
      for (size_t i = 0; i < kBucketCount; ++i) {
        std::snprintf(buf, sizeof buf, "pixavon_serve_request_duration_seconds_bucket{preset=%s,le=\"%g\"} %llu\n",
                      label.c_str(), kBuckets[i], (unsigned long long)h.buckets[i]);
        t += buf;
      }
      // The +Inf bucket equals the total count, since every request falls within it.
      std::snprintf(buf, sizeof buf,
                    "pixavon_serve_request_duration_seconds_bucket{preset=%s,le=\"+Inf\"} %llu\n"
                    "pixavon_serve_request_duration_seconds_sum{preset=%s} %.6f\n"
                    "pixavon_serve_request_duration_seconds_count{preset=%s} %llu\n",
                    label.c_str(), (unsigned long long)h.count, label.c_str(), h.sum, label.c_str(),
                    (unsigned long long)h.count);
      t += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "# HELP pixavon_serve_queue_length Requests waiting for a worker.\n"
                  "# TYPE pixavon_serve_queue_length gauge\npixavon_serve_queue_length %zu\n"
                  "# HELP pixavon_serve_running Requests being processed.\n"
                  "# TYPE pixavon_serve_running gauge\npixavon_serve_running %zu\n"
                  "# HELP pixavon_serve_workers Worker threads.\n"
                  "# TYPE pixavon_serve_workers gauge\npixavon_serve_workers %u\n"
                  "# HELP pixavon_serve_ready 1 while the service takes requests.\n"
                  "# TYPE pixavon_serve_ready gauge\npixavon_serve_ready %d\n",
                  queued, running, workers, ready ? 1 : 0);
    t += buf;
    t += "# HELP pixavon_serve_decodes_total Inputs decoded, isolated in the helper process or not.\n";
    t += "# TYPE pixavon_serve_decodes_total counter\n";
    t += "# HELP pixavon_serve_decode_failures_total Inputs that could not be decoded.\n";
    t += "# TYPE pixavon_serve_decode_failures_total counter\n";
    // Both isolation slots are printed every time, zero or not, so the series exist from the first
    // scrape.
    for (int iso = 0; iso < 2; ++iso) {
      std::snprintf(buf, sizeof buf,
                    "pixavon_serve_decodes_total{isolated=\"%d\"} %llu\n"
                    "pixavon_serve_decode_failures_total{isolated=\"%d\"} %llu\n",
                    iso, (unsigned long long)m_decodes[iso], iso, (unsigned long long)m_decodeFailures[iso]);
      t += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "# HELP pixavon_serve_bytes_in_total Bytes of request bodies.\n"
                  "# TYPE pixavon_serve_bytes_in_total counter\npixavon_serve_bytes_in_total %llu\n"
                  "# HELP pixavon_serve_bytes_out_total Bytes of response bodies.\n"
                  "# TYPE pixavon_serve_bytes_out_total counter\npixavon_serve_bytes_out_total %llu\n",
                  (unsigned long long)m_bytesIn, (unsigned long long)m_bytesOut);
    t += buf;
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::snprintf(buf, sizeof buf,
                  "# HELP pixavon_serve_max_resident_bytes Peak resident memory of the process.\n"
                  "# TYPE pixavon_serve_max_resident_bytes gauge\npixavon_serve_max_resident_bytes %lld\n",
                  (long long)ru.ru_maxrss * 1024);
    t += buf;
    return t;
  }

 private:
  // buckets[i] counts requests taking at most kBuckets[i] seconds; count and sum together give the
  // mean duration.
  struct Histogram {
    uint64_t buckets[kBucketCount] = {};
    uint64_t count = 0;
    double sum = 0;
  };
  std::mutex m_mutex;
  std::map<std::pair<std::string, int>, uint64_t> m_requests;
  std::map<std::string, Histogram> m_durations;
  uint64_t m_decodes[2] = {}, m_decodeFailures[2] = {};
  uint64_t m_bytesIn = 0, m_bytesOut = 0;
};

// ---------------------------------------------------------------- state

struct Connection {  // a socket, for the reaper
  // fd stays -1 until the socket is known, and the reaper skips such records. A deadline of max
  // means no time-out is pending.
  int fd = -1;
  Clock::time_point deadline = Clock::time_point::max();
};

// Per-request state, created in UriLog and deleted in Completed. Its address is the request
// context libmicrohttpd hands to every Access call. The polling thread uses it, except while it is
// queued; then one worker holds it until done is set.
struct Request {
  std::string rawUri;  // as sent: path and query
  Clock::time_point start = Clock::now();
  MHD_Connection* connection = nullptr;
  // Set on the first Access call, so routing runs exactly once, when the headers are complete.
  bool routed = false;
  // POST /process and signed GET
  bool isPost = false;
  std::string presetName, ext, sourceUrl;
  // Keeps the preset set alive for this request. A SIGHUP reload that replaces Service::presets
  // therefore cannot free the Preset that `preset` points into.
  std::shared_ptr<const PresetSet> presets;
  const Preset* preset = nullptr;
  std::vector<std::pair<std::string, Variant>> args;
  // Lowercased name=value& pairs in name order, taken from a std::map. It is hashed into the ETag,
  // so the order and letter case of argument names do not change the tag.
  std::string argsCanonical;
  std::string body;
  // Set by Reserve when a chunk is refused; Access then answers 413 or 503.
  bool tooLarge = false, overloaded = false;
  MHD_PostProcessor* form = nullptr;
  // True once a file field, or a field named image, has delivered data. A form without one is
  // answered 400.
  bool formFile = false;
  bool queued = false;
  // The worker sets this after the answer is in place and before it resumes the connection. It is
  // atomic because the polling thread reads it in Access.
  std::atomic<bool> done{false};
  // Set when the body is complete. The worker and the expired hook in Process compare the clock
  // against it.
  Clock::time_point deadline;
  // The answer.
  int status = 0;
  std::string contentType, payload, etag;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string member, reason, code;
  // Set by the loadInput hook. The worker passes them to Metrics::Decode after the run.
  bool decoded = false, decodeFailed = false;

  size_t buffered = 0;  // bytes of `body` counted in Service::buffered

  ~Request();
};

// The process's shared state, one instance in Main. Callbacks reach it through their cls argument;
// Reserve and ~Request reach it through g_service.
struct Service {
  Config config;
  MHD_Daemon* daemon = nullptr;
  Metrics metrics;
  std::mutex presetMutex;
  // Replaced whole on SIGHUP under presetMutex. Readers copy the shared pointer through Presets()
  // and keep their copy for the rest of their work.
  std::shared_ptr<const PresetSet> presets;
  bool isolated = false;
  std::atomic<bool> draining{false};
  // Incremented in UriLog and decremented in Completed. Main's drain loop waits for it to reach
  // zero.
  std::atomic<int> active{0};  // requests between arrival and completion

  std::mutex queueMutex;
  std::condition_variable queueCv;
  // Requests waiting for a worker, guarded by queueMutex. Access pushes them on the polling thread
  // and workers pop them from the front.
  std::deque<Request*> queue;
  // Workers currently inside a request, guarded by queueMutex. It feeds the metrics gauge and the
  // queue-full test in Access.
  size_t running = 0;
  bool stopWorkers = false;

  std::mutex connMutex;
  // Every open socket: Notify inserts and removes records, and the reaper scans them, all under
  // connMutex.
  std::set<Connection*> connections;

  // Bytes of bodies held by all requests: uploads beyond max_buffered wait
  // for no one, they are answered 503.
  std::atomic<size_t> buffered{0};

  std::shared_ptr<const PresetSet> Presets() {
    std::lock_guard<std::mutex> lock(presetMutex);
    return presets;
  }
};

// Set in Main before the daemon starts. ~Request and Reserve use it because they receive no
// context argument.
Service* g_service = nullptr;

Request::~Request() {
  if (form) MHD_destroy_post_processor(form);
  // Returns the bytes this request reserved, so the service total counts only requests still
  // alive.
  g_service->buffered -= buffered;
}

// Takes `size` more bytes of body into the request's account; false when
// the body limit or the service's total would be passed.
bool Reserve(Request& r, size_t size) {
  Service& s = *g_service;
  // The per-request limit is checked first, without touching the shared total.
  if (r.body.size() + size > s.config.maxBodyBytes) {
    r.tooLarge = true;
    return false;
  }
  // fetch_add reserves first and gives the bytes back if the limit is passed, so the total never
  // keeps a refused chunk. For example, with a 512 MiB limit and 510 MiB held, a 4 MiB chunk
  // raises the total to 514, fails, and is subtracted again.
  if (s.buffered.fetch_add(size) + size > s.config.maxBufferedBytes) {
    s.buffered -= size;
    r.overloaded = true;
    return false;
  }
  r.buffered += size;
  return true;
}

// ---------------------------------------------------------------- answers

void Fail(Request& r, int status, const std::string& member, const std::string& reason, const std::string& code) {
  // Records the failure both as the JSON body and as fields that Completed repeats in its log
  // line. Nothing is sent here.
  r.status = status;
  r.member = member;
  r.reason = reason;
  r.code = code;
  r.contentType = "application/json";
  r.payload =
      "{\"member\":" + JsonText(member) + ",\"reason\":" + JsonText(reason) + ",\"code\":" + JsonText(code) + "}\n";
}

// Any code not listed falls back to "failed", the same name as PX_ERR_FAILED.
const char* CodeName(int32_t code) {
  switch (code) {
    case PX_ERR_NO_IMAGE: return "no_image";
    case PX_ERR_BAD_ARGUMENT: return "bad_argument";
    case PX_ERR_UNSUPPORTED_FORMAT: return "unsupported_format";
    case PX_ERR_DECODER: return "decoder";
    case PX_ERR_TOO_LARGE: return "too_large";
    case PX_ERR_OUT_OF_MEMORY: return "out_of_memory";
    case PX_ERR_IO: return "io";
    case PX_ERR_NETWORK: return "network";
    case PX_ERR_RENDERER: return "renderer";
    case PX_ERR_INTERNAL: return "internal";
    case PX_ERR_TIME_LIMIT: return "time_limit";
    case PX_ERR_POLICY: return "policy";
    case PX_ERR_FAILED: return "failed";
    default: return "failed";
  }
}

// The status of a failed run: 4xx where the caller's input or arguments are
// at fault, 5xx only where the service is.
int StatusFor(const Request& r, const script::Failure& f) {
  // load marks failures raised by the input-loading call. Network errors there are blamed on the
  // source (502 instead of 500), and bad arguments there on the input (422 instead of 400).
  const bool load = f.member == "LoadInput";
  const std::string reason = script::Lower(f.reason);
  switch (f.code) {
    case PX_ERR_TIME_LIMIT: return 504;
    case PX_ERR_OUT_OF_MEMORY: return 503;
    case PX_ERR_INTERNAL:
    case PX_ERR_RENDERER: return 500;
    case PX_ERR_NETWORK: return load ? 502 : 500;
    // A 403 needs all three conditions: the failure is in loading, the request is a GET with a
    // source URL, and the reason mentions an address, a scheme or a url. Any other policy refusal,
    // such as one for a POST body, is 422.
    case PX_ERR_POLICY:
      // A source address or scheme the policy refuses is the caller's choice.
      if (load && !r.isPost &&
          (reason.find("address") != std::string::npos || reason.find("scheme") != std::string::npos ||
           reason.find("url") != std::string::npos))
        return 403;
      return 422;
    case PX_ERR_BAD_ARGUMENT: return load ? 422 : 400;
    // Code 0 means a failure without a component error code. A reason mentioning the time limit
    // gives 504; otherwise a failure naming a member gives 422, and one naming none gives 500.
    case 0:
      if (reason.find("time limit") != std::string::npos) return 504;
      return f.member.empty() ? 500 : 422;
    default: return 422;
  }
}

// Runs the request's preset on a fresh interpreter on the worker thread, then encodes the
// resulting object. On success it fills status 200, the payload and the content type; otherwise it
// records the failure through Fail.
void Process(Request& r) {
  const Preset& preset = *r.preset;
  script::Interpreter::Hooks hooks;
  // Output the script prints or reports is discarded.
  hooks.print = [](const std::string&) {};
  hooks.report = [](const std::string&) {};
  // expired reports true once the deadline, set when the body became complete, has passed.
  hooks.expired = [&r] { return Clock::now() > r.deadline; };
  // A POST body is handed to LoadFromStream as a byte variant, and a GET source to LoadFromURL as
  // text. Any result other than a true boolean counts as a decode failure.
  hooks.loadInput = [&r](PxObject* obj) {
    r.decoded = true;
    Variant ok;
    if (r.isPost) {
      Variant bytes = Variant::Bytes(r.body.data(), r.body.size());
      // A function-local static is initialised once under the language's rule for concurrent first
      // calls, so all workers share one lookup.
      static const int32_t load = Dispid("LoadFromStream");
      pxInvoke(obj, load, PX_DISPATCH_METHOD, &bytes, 1, nullptr, 0, &ok);
    } else {
      Variant url(r.sourceUrl.c_str());
      static const int32_t load = Dispid("LoadFromURL");
      pxInvoke(obj, load, PX_DISPATCH_METHOD, &url, 1, nullptr, 0, &ok);
    }
    bool good = ok.vt == PX_VT_BOOL && ok.u.boolVal != 0;
    r.decodeFailed = !good;
    return good;
  };
  script::Interpreter run(true, "", std::move(hooks));
  // The arguments were already validated and converted in Route; here they are only bound as
  // script variables before the run.
  for (auto& [name, value] : r.args) run.SetVariable(name, value);
  if (run.Run(preset.script) != 0) {
    // With no recorded failure, a generic one with code 0 and no member is used. StatusFor maps it
    // to 500, and the code name below becomes "script".
    script::Failure f = run.FirstFailure().value_or(script::Failure{"", "failed", 0, 0});
    int status = StatusFor(r, f);
    // When the component gave no code, the code name is time_limit for a 504 and script otherwise.
    Fail(r, status, f.member, f.reason, f.code ? CodeName(f.code) : (status == 504 ? "time_limit" : "script"));
    if (status == 503) r.headers.emplace_back("Retry-After", "1");
    return;
  }
  // The answer: the image saved in the format the extension names, else the
  // image's own output format.
  PxObject* obj = run.Object();
  // With no extension, Missing is passed with an argument count of 0, so SaveToStream uses the
  // image's own output format.
  const OutputFormat* format = r.ext.empty() ? nullptr : FindFormat(r.ext);
  Variant fmt = format ? Variant(format->keyword) : pixavon::Missing(), out;
  static const int32_t save = Dispid("SaveToStream");
  pxInvoke(obj, save, PX_DISPATCH_METHOD, &fmt, format ? 1 : 0, nullptr, 0, &out);
  // Success requires a non-empty byte array. Anything else is reported with the object's last
  // error, or with a fixed reason when that error text is empty.
  if (out.vt != (PX_VT_ARRAY | PX_VT_UI1) || out.ByteString().empty()) {
    const char* why = nullptr;
    int32_t code = pxLastError(obj, &why);
    script::Failure f{"SaveToStream", why && *why ? why : "the result could not be encoded", code, 0};
    Fail(r, StatusFor(r, f), f.member, f.reason, CodeName(code));
    return;
  }
  r.payload = out.ByteString();
  if (format) {
    r.contentType = format->mime;
  } else {
    Variant mime;
    static const int32_t mimeId = Dispid("MIME");
    pxInvoke(obj, mimeId, PX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, 0, &mime);
    // Without an extension, the Content-Type comes from the object's MIME property. If that is not
    // a non-empty string, application/octet-stream is sent.
    r.contentType = mime.vt == PX_VT_BSTR && !mime.Text().empty() ? mime.Text() : "application/octet-stream";
  }
  r.status = 200;
}

// Each worker waits for a queued request, processes it outside the lock, and records the decode
// metrics. It then sets done and resumes the connection, so the polling thread calls Access again
// and sends the answer.
void Worker(Service& s) {
  while (true) {
    Request* r;
    {
      std::unique_lock<std::mutex> lock(s.queueMutex);
      s.queueCv.wait(lock, [&] { return s.stopWorkers || !s.queue.empty(); });
      // A worker returns only when the queue is empty. Requests already queued at stop time are
      // still answered.
      if (s.queue.empty()) return;
      r = s.queue.front();
      s.queue.pop_front();
      ++s.running;
    }
    // A request that waited in the queue past its deadline is answered 504 without running.
    if (Clock::now() > r->deadline) {
      Fail(*r, 504, "", "the request waited past its time limit", "time_limit");
    } else {
      try {
        Process(*r);
      } catch (const std::exception& e) {
        // Exceptions become a 500, so the worker thread survives and the connection is still
        // resumed.
        Fail(*r, 500, "", std::string("internal error: ") + e.what(), "internal");
      }
    }
    if (r->decoded) s.metrics.Decode(s.isolated, r->decodeFailed);
    {
      std::lock_guard<std::mutex> lock(s.queueMutex);
      --s.running;
    }
    // done must be set before resuming. Otherwise the resumed Access call would see no upload data
    // and a queued request, and return without sending anything.
    r->done = true;
    MHD_resume_connection(r->connection);
  }
}

// ---------------------------------------------------------------- HTTP

MHD_Result Send(Service& s, Request& r) {
  // MUST_COPY decouples the response from the Request, whose payload is freed in Completed.
  // Destroying the response right after queueing drops only this function's reference to it.
  MHD_Response* response = MHD_create_response_from_buffer(r.payload.size(), r.payload.data(), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  if (!r.contentType.empty()) MHD_add_response_header(response, "Content-Type", r.contentType.c_str());
  // Only a 200 or 304 that carries an ETag is marked cacheable, for cacheMaxAge seconds. Every
  // other non-200 answer gets no-store, and a 200 without an ETag (health, ready, metrics) gets no
  // Cache-Control at all.
  if (!r.etag.empty() && (r.status == 200 || r.status == 304)) {
    MHD_add_response_header(response, "ETag", r.etag.c_str());
    std::string cache = "public, max-age=" + std::to_string(s.config.cacheMaxAge);
    MHD_add_response_header(response, "Cache-Control", cache.c_str());
  } else if (r.status != 200) {
    MHD_add_response_header(response, "Cache-Control", "no-store");
  }
  for (auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  // While draining, every answer asks the client to close, so kept-alive connections do not bring
  // further requests.
  if (s.draining) MHD_add_response_header(response, "Connection", "close");
  MHD_Result ok = MHD_queue_response(r.connection, unsigned(r.status), response);
  MHD_destroy_response(response);
  return ok;
}

// Builds and sends an early answer from the polling thread. Every 503 sent this way carries
// Retry-After: 1.
MHD_Result SendNow(Service& s, Request& r, int status, const std::string& member, const std::string& reason,
                   const std::string& code) {
  Fail(r, status, member, reason, code);
  if (status == 503) r.headers.emplace_back("Retry-After", "1");
  return Send(s, r);
}

// Appends each query argument in arrival order; a null key or value becomes an empty string.
MHD_Result CollectArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* out = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
  out->emplace_back(key ? key : "", value ? value : "");
  return MHD_YES;
}

// Post-processor callback. Only chunks of fields with a filename, or of a field named image, are
// appended to body. Returning MHD_NO after Reserve refuses a chunk stops form parsing; Access then
// answers 413 or 503.
MHD_Result FormField(void* cls, MHD_ValueKind, const char* key, const char* filename, const char*, const char*,
                     const char* data, uint64_t, size_t size) {
  Request& r = *static_cast<Request*>(cls);
  if (!filename && !(key && std::strcmp(key, "image") == 0)) return MHD_YES;
  r.formFile = true;
  if (!Reserve(r, size)) return MHD_NO;
  r.body.append(data, size);
  return MHD_YES;
}

// The socket context is the Connection record Notify stored when the socket opened. The result is
// null if the lookup fails.
Connection* ConnectionOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

// Moves the reaper's deadline for this socket under connMutex. It holds the client time-out while
// a request arrives, max while the request is processed, and the idle time-out afterwards.
void SetDeadline(Service& s, MHD_Connection* c, Clock::time_point when) {
  if (Connection* conn = ConnectionOf(c)) {
    std::lock_guard<std::mutex> lock(s.connMutex);
    conn->deadline = when;
  }
}

// Converts fractional seconds to a steady-clock duration and adds it to now, so 0.25 gives a point
// 250 ms ahead.
Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Routes a request once its headers are in: answers at once, or prepares
// the work; false when an answer was queued.
bool Route(Service& s, Request& r, const char* method, MHD_Result& result) {
  // presetName is set before every early answer, so the log line and metrics can label it.
  std::string uri = r.rawUri;
  std::string path = uri.substr(0, uri.find('?'));
  bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
  bool post = std::strcmp(method, "POST") == 0;
  // Health, readiness and metrics come before the draining check, so they are still answered
  // during shutdown.
  if (get && (path == "/health" || path == "/ready" || path == "/metrics")) {
    r.presetName = path;  // a label no preset can have
    if (path == "/metrics") {
      size_t queued, running;
      {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        queued = s.queue.size();
        running = s.running;
      }
      r.status = 200;
      r.contentType = "text/plain; version=0.0.4";
      r.payload = s.metrics.Text(queued, running, s.config.workers, !s.draining);
    } else if (path == "/ready" && (s.draining || !s.Presets())) {
      Fail(r, 503, "", s.draining ? "shutting down" : "no presets", "not_ready");
    } else {
      r.status = 200;
      r.contentType = "application/json";
      r.payload = "{\"status\":\"ok\"}\n";
    }
    result = Send(s, r);
    return false;
  }
  if (s.draining) {
    result = SendNow(s, r, 503, "", "shutting down", "shutting_down");
    return false;
  }
  // POST /process/PRESET[.EXT] or GET /SIGNATURE/PRESET/SOURCE[.EXT]
  std::vector<std::string> parts;
  // Splits the path after its leading slash at every slash, keeping empty segments.
  // "/process/thumb.png" gives [process, thumb.png], "/a//b" gives [a, "", b], and "/" gives one
  // empty segment.
  for (size_t pos = 1; pos <= path.size();) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  std::string last;
  if (post && parts.size() == 2 && parts[0] == "process") {
    r.isPost = true;
    last = parts[1];
  } else if (get && parts.size() == 3) {
    // The signature covers everything after "/SIGNATURE": path and query.
    const std::string signedPart = uri.substr(1 + parts[0].size());
    // "_" skips the check only when allowUnsigned is set. Otherwise "_" is checked like any other
    // signature and fails.
    if (!(s.config.allowUnsigned && parts[0] == "_")) {
      std::string given;
      unsigned char mac[EVP_MAX_MD_SIZE];
      unsigned int macLength = 0;
      std::string message = s.config.salt + signedPart;
      // The check needs a key, a signature that decodes to exactly 32 bytes, and a 32-byte
      // HMAC-SHA256 compared with CRYPTO_memcmp, which takes the same time wherever the bytes
      // differ. Short-circuiting skips the HMAC when the signature is malformed.
      bool ok = !s.config.key.empty() && FromBase64Url(parts[0], given) && given.size() == 32 &&
                HMAC(EVP_sha256(), s.config.key.data(), int(s.config.key.size()),
                     reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &macLength) &&
                macLength == 32 && CRYPTO_memcmp(mac, given.data(), 32) == 0;
      if (!ok) {
        r.presetName = parts[1];
        result = SendNow(
            s, r, 403, "",
            s.config.key.empty() ? "unsigned requests are refused (no key is set)" : "the signature does not match",
            "signature");
        return false;
      }
    }
    last = parts[2];
    // The source is everything before the last dot, and the extension everything after it,
    // lowercased. With no dot, the whole segment is the source. A dot left inside the source makes
    // FromBase64Url fail.
    std::string encoded = last.substr(0, last.rfind('.'));
    r.ext = last.find('.') == std::string::npos ? "" : script::Lower(last.substr(last.rfind('.') + 1));
    if (!FromBase64Url(encoded, r.sourceUrl) || r.sourceUrl.empty()) {
      r.presetName = parts[1];
      result = SendNow(s, r, 400, "", "the source is not base64url", "bad_source");
      return false;
    }
    // last is rebuilt as PRESET or PRESET.EXT, so the code below splits it the same way for both
    // routes.
    last = parts[1] + (r.ext.empty() ? "" : "." + r.ext);
  } else {
    // A path shaped like a known route but used with the wrong method gets 405; anything else gets
    // 404. GET /process/x and DELETE /a/b/c are 405, and GET /nothing is 404.
    bool known = parts.size() >= 1 && (parts[0] == "process" || parts.size() == 3);
    result = SendNow(s, r, known ? 405 : 404, "", known ? "method not allowed here" : "no such resource",
                     known ? "method" : "not_found");
    return false;
  }
  size_t dot = last.find('.');
  r.presetName = last.substr(0, dot);
  // For POST the extension comes from the last path segment here; for GET it was set above.
  if (r.isPost && dot != std::string::npos) r.ext = script::Lower(last.substr(dot + 1));
  if (!r.ext.empty() && !FindFormat(r.ext)) {
    result = SendNow(s, r, 400, "", "no output format has the extension ." + r.ext, "bad_format");
    return false;
  }
  r.presets = s.Presets();
  // find runs only when a set is held. The default iterator is never compared, because the null
  // test comes first.
  auto it = r.presets ? r.presets->find(r.presetName) : PresetSet::const_iterator();
  if (!r.presets || it == r.presets->end()) {
    result = SendNow(s, r, 404, "", "no preset named " + r.presetName, "no_preset");
    return false;
  }
  // preset points into r.presets, which this request holds, so the pointer stays valid across
  // reloads.
  r.preset = &it->second;
  // The source must start with an allowed prefix.
  if (!r.isPost) {
    bool allowed = false;
    for (const std::string& prefix : s.config.sources) {
      // "*" admits any http or https URL and leaves further limits to the component's policy.
      if (prefix == "*") {
        allowed = r.sourceUrl.rfind("http://", 0) == 0 || r.sourceUrl.rfind("https://", 0) == 0;
      } else {
        std::string p = prefix;
        size_t scheme = p.find("://");
        if (scheme != std::string::npos && p.find('/', scheme + 3) == std::string::npos) p += '/';
        allowed = r.sourceUrl.compare(0, p.size(), p) == 0;
      }
      if (allowed) break;
    }
    if (!allowed) {
      result = SendNow(s, r, 403, "", "the source is not among the allowed sources", "source");
      return false;
    }
  }
  // Query arguments: each declared by the preset, typed and within bounds.
  std::vector<std::pair<std::string, std::string>> query;
  // Arguments are read from libmicrohttpd's decoded query values, while the signature was checked
  // against the raw URI.
  MHD_get_connection_values(r.connection, MHD_GET_ARGUMENT_KIND, CollectArgument, &query);
  std::map<std::string, std::string> given;
  for (auto& [key, value] : query) {
    const script::ParamDecl* decl = nullptr;
    for (const script::ParamDecl& p : r.preset->params)
      if (script::Lower(p.name) == script::Lower(key)) decl = &p;
    if (!decl) {
      result = SendNow(s, r, 400, "", "the preset " + r.presetName + " takes no argument " + key, "bad_argument");
      return false;
    }
    // Duplicates are detected after case folding, so w=1&W=2 is refused.
    if (given.count(script::Lower(decl->name))) {
      result = SendNow(s, r, 400, "", "the argument " + key + " is given twice", "bad_argument");
      return false;
    }
    Variant v;
    std::string why;
    // ParamValue converts and checks the text against the declaration; its reason becomes the body
    // of the 400.
    if (!script::ParamValue(*decl, value, v, why)) {
      result = SendNow(s, r, 400, "", why, "bad_argument");
      return false;
    }
    given[script::Lower(decl->name)] = value;
    r.args.emplace_back(decl->name, std::move(v));
  }
  for (auto& [k, v] : given) r.argsCanonical += k + "=" + v + "&";
  if (r.isPost) {
    const char* length = MHD_lookup_connection_value(r.connection, MHD_HEADER_KIND, "Content-Length");
    // A Content-Length above the limit is refused before any body is read. Bodies without one are
    // checked chunk by chunk in Reserve.
    if (length && std::strtoull(length, nullptr, 10) > s.config.maxBodyBytes) {
      result = SendNow(s, r, 413, "", "the body is larger than " + std::to_string(s.config.maxBodyBytes) + " bytes",
                       "body_too_large");
      return false;
    }
    const char* type = MHD_lookup_connection_value(r.connection, MHD_HEADER_KIND, "Content-Type");
    // The comparison covers the 19 characters of the media type, case-insensitively, so parameters
    // such as the boundary may follow. Any other content type is taken as raw image bytes.
    if (type && strncasecmp(type, "multipart/form-data", 19) == 0) {
      // The post processor gets a 64 KiB buffer. FormField receives this Request as its context.
      r.form = MHD_create_post_processor(r.connection, 64 * 1024, FormField, &r);
      if (!r.form) {
        result = SendNow(s, r, 400, "", "the multipart form cannot be read", "bad_form");
        return false;
      }
    }
  }
  return true;
}

bool NotModified(Service& s, Request& r) {
  // The ETag hashes the preset name, the preset file's digest, the canonical arguments, the
  // extension and the source: a hash of the body for POST, the URL for GET. The quotes surround
  // the first 32 hex digits. For GET this runs right after routing; for POST, only once the whole
  // body is in.
  std::string source = r.isPost ? "body:" + Sha256Hex(r.body) : "url:" + r.sourceUrl;
  r.etag = "\"" +
           Sha256Hex(r.presetName + "\n" + r.preset->digest + "\n" + r.argsCanonical + "\n" + r.ext + "\n" + source)
               .substr(0, 32) +
           "\"";
  const char* match = MHD_lookup_connection_value(r.connection, MHD_HEADER_KIND, "If-None-Match");
  if (!match) return false;
  std::string m = match;
  (void)s;
  // Any header containing the tag as a substring matches, which covers lists and W/ prefixes; "*"
  // always matches.
  return m == "*" || m.find(r.etag) != std::string::npos;
}

MHD_Result Access(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                  const char* uploadData, size_t* uploadSize, void** state) {
  Service& s = *static_cast<Service*>(cls);
  Request& r = *static_cast<Request*>(*state);
  r.connection = connection;
  if (!r.routed) {
    r.routed = true;
    // The client time-out runs from the headers' arrival until the body is complete.
    SetDeadline(s, connection, After(s.config.clientTimeout));
    MHD_Result result = MHD_YES;
    if (!Route(s, r, method, result)) return result;
    if (!r.isPost) {
      // A GET can be answered 304 at once, because its ETag needs no body.
      if (NotModified(s, r)) {
        r.status = 304;
        r.payload.clear();
        r.contentType.clear();
        return Send(s, r);
      }
    }
    return MHD_YES;  // the body (if any) follows
  }
  // Set only by a worker before it resumes the connection.
  if (r.done) {
    return Send(s, r);
  }
  if (*uploadSize) {
    if (!r.isPost) {
      *uploadSize = 0;  // a GET's body is ignored
      return MHD_YES;
    }
    if (r.form) {
      // A post-processor failure caused by Reserve is reported below as 413 or 503; any other
      // failure is a malformed form.
      if (MHD_post_process(r.form, uploadData, *uploadSize) != MHD_YES && !r.tooLarge && !r.overloaded) {
        *uploadSize = 0;
        return SendNow(s, r, 400, "", "the multipart form cannot be read", "bad_form");
      }
    } else if (Reserve(r, *uploadSize)) {
      r.body.append(uploadData, *uploadSize);
    }
    *uploadSize = 0;
    if (r.overloaded) return SendNow(s, r, 503, "", "the service holds as many uploads as it may", "overloaded");
    if (r.tooLarge)
      return SendNow(s, r, 413, "", "the body is larger than " + std::to_string(s.config.maxBodyBytes) + " bytes",
                     "body_too_large");
    return MHD_YES;
  }
  if (r.queued) return MHD_YES;  // resumed without an answer: cannot happen
  // The request is complete: no more client time-out; the deadline starts.
  SetDeadline(s, connection, Clock::time_point::max());
  // A multipart body whose fields held no file leaves body empty. It is reported as a form problem
  // rather than as an empty body.
  if (r.isPost && r.form && !r.formFile)
    return SendNow(s, r, 400, "", "the form has no file field (nor a field named image)", "bad_form");
  if (r.isPost && r.body.empty()) return SendNow(s, r, 400, "", "the body holds no image", "empty_body");
  if (r.isPost && NotModified(s, r)) {
    r.status = 304;
    r.payload.clear();
    r.contentType.clear();
    return Send(s, r);
  }
  // The deadline starts before queueing, so waiting time counts against it.
  r.deadline = After(s.config.deadline);
  {
    std::lock_guard<std::mutex> lock(s.queueMutex);
    // Idle workers take from the queue at once: room for the queue's length
    // plus the workers not running anything.
    const size_t idle = s.config.workers > s.running ? s.config.workers - s.running : 0;
    // With 4 workers, 1 running and a queue of 64, idle is 3 and up to 67 requests may wait, since
    // the 3 idle workers take 3 of them at once.
    if (s.queue.size() >= s.config.queue + idle) {
      return SendNow(s, r, 503, "", "the queue is full", "queue_full");
    }
    r.queued = true;
    // The connection is suspended inside the lock, before any worker can see the request, so a
    // worker's resume always follows this suspend.
    MHD_suspend_connection(connection);
    s.queue.push_back(&r);
  }
  s.queueCv.notify_one();
  return MHD_YES;
}

// Called once the request line is read, before Access. The Request returned here becomes *state
// for every later callback, and active counts it until Completed.
void* UriLog(void* cls, const char* uri, MHD_Connection*) {
  auto* s = static_cast<Service*>(cls);
  ++s->active;
  auto* r = new Request;
  r->rawUri = uri ? uri : "/";
  return r;
}

// Called once per request, whether it was answered or the client left. It records metrics, logs
// one JSON line, and frees the Request.
void Completed(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode why) {
  Service& s = *static_cast<Service*>(cls);
  auto* r = static_cast<Request*>(*state);
  *state = nullptr;
  if (!r) return;
  double seconds = Seconds(Clock::now() - r->start);
  int status = r->status ? r->status : 499;  // 499: the client went away before an answer
  std::string preset = r->presetName.empty() ? "-" : r->presetName;
  // Bytes out are counted only when libmicrohttpd reports that the answer was delivered
  // completely.
  size_t out = why == MHD_REQUEST_TERMINATED_COMPLETED_OK ? r->payload.size() : 0;
  s.metrics.Request(preset, status, seconds, r->body.size(), out);
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", seconds * 1000);
  // The logged path is cut to 300 bytes.
  std::string path = r->rawUri.substr(0, 300);
  LogLine(std::string("{\"event\":\"request\",\"path\":") + JsonText(path) + ",\"preset\":" + JsonText(preset) +
          ",\"status\":" + std::to_string(status) + ",\"ms\":" + ms +
          ",\"bytes_in\":" + std::to_string(r->body.size()) + ",\"bytes_out\":" + std::to_string(out) +
          (r->reason.empty() ? "" : ",\"member\":" + JsonText(r->member) + ",\"reason\":" + JsonText(r->reason)) +
          (why == MHD_REQUEST_TERMINATED_COMPLETED_OK ? "" : ",\"ended\":\"early\"") + "}");
  // ~Request destroys the post processor and returns the reserved bytes to the service total.
  delete r;
  // Once the Request is gone, the socket gets idleTimeout to start its next request.
  SetDeadline(s, connection, After(s.config.idleTimeout));
  --s.active;
}

void Notify(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code) {
  Service& s = *static_cast<Service*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    // The client time-out already runs for a new socket, so a client that never sends a request
    // line is shut as well.
    auto* c = new Connection;
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
      c->fd = info->connect_fd;
    c->deadline = After(s.config.clientTimeout);
    std::lock_guard<std::mutex> lock(s.connMutex);
    s.connections.insert(c);
    *socketContext = c;
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    // The record is removed and freed under connMutex, so the reaper never sees it after this
    // point.
    auto* c = static_cast<Connection*>(*socketContext);
    *socketContext = nullptr;
    if (!c) return;
    std::lock_guard<std::mutex> lock(s.connMutex);
    s.connections.erase(c);
    delete c;
  }
}

// Shuts the socket of every client past its time to send a request (a
// slow or stalled client); libmicrohttpd then sees the end and closes it.
void Reaper(Service& s, std::atomic<bool>& stop) {
  while (!stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto now = Clock::now();
    std::lock_guard<std::mutex> lock(s.connMutex);
    for (Connection* c : s.connections) {
      // Shutting the socket instead of closing it leaves the descriptor to libmicrohttpd.
      // Resetting the deadline to max makes each socket get shut only once.
      if (c->fd >= 0 && now > c->deadline) {
        shutdown(c->fd, SHUT_RDWR);
        c->deadline = Clock::time_point::max();
      }
    }
  }
}

void MhdLog(void*, const char* format, va_list ap) {
  char buf[512];
  // vsnprintf cuts messages longer than 511 characters. Trailing line breaks are removed so that
  // LogLine adds the only one.
  std::vsnprintf(buf, sizeof buf, format, ap);
  std::string text = buf;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  LogLine("{\"event\":\"http\",\"message\":" + JsonText(text) + "}");
}

// Applies options in order: the policy first, then the defaults for max_call_seconds and the three
// limits, each only where the configuration does not name that option, then every configured
// option as given. The first refusal stops with a reason.
bool ConfigureComponent(const Config& c, std::string& why) {
  if (pxSetOption("policy", c.policy.c_str()) != PX_S_OK) {
    why = "the policy \"" + c.policy + "\" cannot be read";
    return false;
  }
  // Each member call is bounded by the request's deadline.
  std::string limit = std::to_string(std::max(1, int(c.deadline + 0.999)));
  bool callLimitSet = false;
  for (auto& [name, value] : c.options) callLimitSet = callLimitSet || name == "max_call_seconds";
  if (!callLimitSet && pxSetOption("max_call_seconds", limit.c_str()) != PX_S_OK) {
    why = "max_call_seconds refused";
    return false;
  }
  // Images from outside and images members make stay within 50 M pixels
  // (a 12 MP photo has room four times over) unless the configuration says otherwise.
  // PNG answers at zlib level 1: about a third of the default's encoding time.
  const std::pair<const char*, const char*> defaults[] = {
      {"max_input_pixels", "50000000"}, {"max_output_pixels", "50000000"}, {"png_compression", "1"}};
  for (auto [name, fallback] : defaults) {
    bool set = false;
    for (auto& [n, value] : c.options) set = set || n == name;
    if (!set && pxSetOption(name, fallback) != PX_S_OK) {
      why = std::string(name) + " refused";
      return false;
    }
  }
  for (auto& [name, value] : c.options) {
    if (pxSetOption(name.c_str(), value.c_str()) != PX_S_OK) {
      why = "the component refuses option." + name + " = " + value;
      return false;
    }
  }
  return true;
}

int g_signalPipe[2] = {-1, -1};

// Does only what a signal handler may: one write of the signal number to the pipe, with errno
// restored for the interrupted code.
void OnSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

// Starts up in order: signals, configuration, component options, presets, address, then workers
// and reaper, then the HTTP daemon. It then blocks reading signals. The workers exist before the
// daemon starts, so the first queued request already has a taker.
int Main(int argc, char** argv) {
  // Signals reach the main thread through a pipe, whichever thread the
  // kernel (or a library's own thread) lets take them.
  if (pipe2(g_signalPipe, O_CLOEXEC) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  // Writes to a closed client socket then return an error instead of ending the process; SIGXFSZ
  // is ignored likewise.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Service s;
  g_service = &s;
  // LoadConfig returns -1 to go on; otherwise its value is the exit status.
  if (int status = LoadConfig(argc, argv, s.config); status >= 0) return status;
  Config& c = s.config;
  std::string why;
  if (!ConfigureComponent(c, why)) {
    std::fprintf(stderr, "pixavon-serve: %s\n", why.c_str());
    return 2;
  }
  {
    // The first call, without a buffer, gives the length; the buffer gets one extra byte for the
    // terminator. Decoding counts as isolated when the policy text contains the line
    // isolate_decoding = 1.
    int n = pxGetOption("policy_in_force", nullptr, 0);
    std::vector<char> text(size_t(std::max(n, 0)) + 1);
    pxGetOption("policy_in_force", text.data(), uint32_t(text.size()));
    s.isolated = std::strstr(text.data(), "isolate_decoding = 1") != nullptr;
  }
  if (!LoadPresets(c.presets, s.presets, why)) {
    std::fprintf(stderr, "pixavon-serve: %s\n", why.c_str());
    return 2;
  }

  sockaddr_storage address{};
  socklen_t addressLength = 0;
  // Uses an internal polling thread with the best available poller, suspend and resume for the
  // hand-off to workers, and error messages routed to MhdLog.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // The listen text is tried as IPv4, then as IPv6. The port goes into the socket address and is
  // also passed to the daemon.
  if (inet_pton(AF_INET, c.listen.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(uint16_t(c.port));
    addressLength = sizeof *v4;
  } else if (inet_pton(AF_INET6, c.listen.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(uint16_t(c.port));
    addressLength = sizeof *v6;
    flags |= MHD_USE_IPv6;
  } else {
    std::fprintf(stderr, "pixavon-serve: --listen takes an IPv4 or IPv6 address, not %s\n", c.listen.c_str());
    return 2;
  }
  (void)addressLength;

  std::vector<std::thread> workers;
  for (unsigned i = 0; i < c.workers; ++i) workers.emplace_back(Worker, std::ref(s));
  std::atomic<bool> stopReaper{false};
  std::thread reaper(Reaper, std::ref(s), std::ref(stopReaper));

  // Each connection may use at most 128 KiB for buffering. The idle time-out is rounded to whole
  // seconds for libmicrohttpd, so 15 stays 15.
  s.daemon = MHD_start_daemon(flags, uint16_t(c.port), nullptr, nullptr, &Access, &s, MHD_OPTION_EXTERNAL_LOGGER,
                              &MhdLog, nullptr, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_URI_LOG_CALLBACK, &UriLog,
                              &s, MHD_OPTION_NOTIFY_COMPLETED, &Completed, &s, MHD_OPTION_NOTIFY_CONNECTION, &Notify,
                              &s, MHD_OPTION_CONNECTION_TIMEOUT, unsigned(c.idleTimeout + 0.5),
                              MHD_OPTION_CONNECTION_LIMIT, c.maxConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                              size_t(128 * 1024), MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_END);
  // Stops the workers first, after queued requests finish, then the reaper.
  auto stopThreads = [&] {
    {
      std::lock_guard<std::mutex> lock(s.queueMutex);
      s.stopWorkers = true;
    }
    s.queueCv.notify_all();
    for (std::thread& t : workers) t.join();
    stopReaper = true;
    reaper.join();
  };
  // If the daemon did not start, the threads already running are stopped before returning.
  if (!s.daemon) {
    std::fprintf(stderr, "pixavon-serve: cannot listen on %s port %d: %s\n", c.listen.c_str(), c.port,
                 std::strerror(errno));
    stopThreads();
    return 1;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
  // With port 0, the bound port is read back so the log names the real one.
  int port = info ? info->port : c.port;
  LogLine("{\"event\":\"listening\",\"address\":" + JsonText(c.listen) + ",\"port\":" + std::to_string(port) +
          ",\"workers\":" + std::to_string(c.workers) + ",\"queue\":" + std::to_string(c.queue) + ",\"presets\":" +
          std::to_string(s.presets->size()) + ",\"isolated_decoding\":" + (s.isolated ? "true" : "false") + "}");

  while (true) {
    unsigned char byte = 0;
    ssize_t got = read(g_signalPipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    // End of file, or any read error other than EINTR, ends the loop the same way as SIGTERM.
    if (got != 1) break;
    const int sig = byte;
    if (sig == SIGHUP) {
      std::shared_ptr<const PresetSet> fresh;
      // A failed reload is logged and the previous set stays. Requests in flight keep whichever
      // set they copied.
      if (LoadPresets(c.presets, fresh, why)) {
        size_t n = fresh->size();
        {
          std::lock_guard<std::mutex> lock(s.presetMutex);
          s.presets = std::move(fresh);
        }
        LogLine("{\"event\":\"reload\",\"presets\":" + std::to_string(n) + "}");
      } else {
        LogLine("{\"event\":\"reload_failed\",\"reason\":" + JsonText(why) + "}");
      }
      continue;
    }
    break;  // SIGTERM or SIGINT
  }
  // Drain: stop accepting, answer what arrived, within the grace period.
  s.draining = true;
  // Quiescing stops new connections from being accepted; the listening socket it returns is closed
  // here.
  MHD_socket listener = MHD_quiesce_daemon(s.daemon);
  if (listener != MHD_INVALID_SOCKET) close(listener);
  LogLine("{\"event\":\"draining\",\"active\":" + std::to_string(s.active.load()) + "}");
  auto until = After(c.grace);
  while (s.active > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Past the grace period, the process exits at once with status 0, without stopping the daemon or
  // joining threads.
  if (s.active > 0) {
    LogLine("{\"event\":\"grace_over\",\"active\":" + std::to_string(s.active.load()) + "}");
    _exit(0);
  }
  // The daemon stops before the workers, whose queue is empty by now.
  MHD_stop_daemon(s.daemon);
  stopThreads();
  LogLine("{\"event\":\"stopped\"}");
  return 0;
}

}  // namespace pixavon::serve

int main(int argc, char** argv) { return pixavon::serve::Main(argc, argv); }
