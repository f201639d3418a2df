/*
 * Builds the service's Config from three sources and checks every value through ApplySetting, the
 * same way wherever it comes from. LoadConfig first scans the command line only to find --config
 * and to collect the other flags. It then applies the file, then the PIXAVON_SERVE_* environment
 * variables, then the collected flags, so each later source overwrites the earlier ones. Once all
 * sources are in, a workers value of 0 becomes the number of online processors. It returns -1 to
 * go on, 0 after --help, and 2 after printing an error.
 */
#include "config.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "script.h"

namespace pixavon::serve {

namespace {

const char* kHelp =
    "usage: pixavon-serve [OPTIONS]       (also: pixavon serve [OPTIONS])\n"
    "\n"
    "Serves presets (runner scripts in the preset folder) over HTTP:\n"
    "  POST /process/PRESET[.EXT][?ARG=VALUE...]     the image as the body, or a multipart form's file\n"
    "  GET  /SIGNATURE/PRESET/BASE64URL(SOURCE)[.EXT][?ARG=VALUE...]   the source fetched by URL\n"
    "  GET  /health, /ready, /metrics\n"
    "\n"
    "Options (each also a line NAME = VALUE of the --config file, and PIXAVON_SERVE_NAME in the environment;\n"
    "the command line wins over the environment, which wins over the file):\n"
    "  --config FILE           read settings from FILE\n"
    "  --listen ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port N                port (default 8080; 0: any free port, logged at start)\n"
    "  --presets DIR           folder of the presets, NAME.pxs each (default ./presets)\n"
    "  --allow-unsigned        accept \"_\" in place of a signature\n"
    "  --workers N             requests processed at a time (default: one per processor)\n"
    "  --queue N               requests that may wait for a worker; more are answered 503 (default 64)\n"
    "  --max-body BYTES        largest upload (default 52428800)\n"
    "  --max-buffered BYTES    uploads held by all requests together; more answer 503 (default 536870912)\n"
    "  --deadline SECONDS      time a request may take once received; 504 after (default 20)\n"
    "  --client-timeout SECONDS  time a client has to send headers and body (default 10)\n"
    "  --idle-timeout SECONDS  time a kept-alive connection may be idle (default 15)\n"
    "  --grace SECONDS         time SIGTERM waits for running requests (default 25)\n"
    "  --max-connections N     open connections (default 1024)\n"
    "  --cache-max-age SECONDS Cache-Control max-age of results (default 3600)\n"
    "  --key HEX, --salt HEX   HMAC-SHA256 key and salt of signatures (prefer the file or the environment)\n"
    "  --sources PREFIX,...    source URLs allowed for GET (prefixes such as https://img.example.com/; * any)\n"
    "  --policy NAME|FILE      the component's policy (default strict)\n"
    "  --set NAME=VALUE        any setting; option.NAME=VALUE sets a component option (pxSetOption)\n"
    "SIGTERM stops accepting, finishes running requests within the grace period and exits 0; SIGHUP reloads\n"
    "the presets (a preset that does not check keeps the old set). See docs/serve.md.\n";

// The whole string must parse as a finite number inside [lo, hi], so empty text, trailing
// characters, nan, inf or an out-of-range value fail. Exponents pass, so 5e7 is accepted.
bool Number(const std::string& v, double lo, double hi, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(v.c_str(), &end);
  return !v.empty() && !*end && !errno && std::isfinite(out) && out >= lo && out <= hi;
}

// Items are trimmed and empty ones dropped, so "a, ,b," gives a and b. The loop runs while start
// <= size so that the item after the last comma is still read.
std::vector<std::string> SplitList(const std::string& v) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) comma = v.size();
    std::string item = script::Trim(v.substr(start, comma - start));
    if (!item.empty()) out.push_back(item);
    start = comma + 1;
  }
  return out;
}

}  // namespace

// Two characters make one byte, e.g. 0aFF gives 0x0A and 0xFF, and an odd length fails at once.
// Checking the first character, and that strtol stopped at the end, refuses pairs such as +f or a
// leading blank that strtol alone would accept or skip.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    std::string pair = hex.substr(i, 2);
    long b = std::strtol(pair.c_str(), &end, 16);
    if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out += char(b);
  }
  return true;
}

// The name is lowered and its dashes become underscores, so --max-body, max_body and MAX-BODY all
// reach the same branch; rawName is kept for messages. The integer settings are truncated by their
// casts, so port 80.9 gives 80.
bool ApplySetting(Config& c, const std::string& rawName, const std::string& value, std::string& why) {
  std::string name = script::Lower(rawName);
  for (char& ch : name)
    if (ch == '-') ch = '_';
  double n = 0;
  // On failure the message names the setting as written and the accepted range, e.g. port takes a
  // number from 0 to 65535, not "http".
  auto number = [&](double lo, double hi) {
    if (Number(value, lo, hi, n)) return true;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s takes a number from %g to %g, not \"%s\"", rawName.c_str(), lo, hi,
                  value.c_str());
    why = buf;
    return false;
  };
  // Accepts 1, true, yes and on, or 0, false, no and off, in any case; anything else leaves the
  // flag untouched and fails.
  auto flag = [&](bool& out) {
    std::string v = script::Lower(value);
    if (v == "1" || v == "true" || v == "yes" || v == "on") {
      out = true;
    } else if (v == "0" || v == "false" || v == "no" || v == "off") {
      out = false;
    } else {
      why = rawName + " takes true or false";
      return false;
    }
    return true;
  };
  if (name == "listen") {
    if (value.empty()) return why = "listen needs an address", false;
    c.listen = value;
  } else if (name == "port") {
    if (!number(0, 65535)) return false;
    c.port = int(n);
  } else if (name == "presets") {
    if (value.empty()) return why = "presets needs a folder", false;
    c.presets = value;
  } else if (name == "allow_unsigned") {
    return flag(c.allowUnsigned);
  } else if (name == "workers") {
    // 0 is allowed here and later stands for one worker per online processor.
    if (!number(0, 256)) return false;
    c.workers = unsigned(n);
  } else if (name == "queue") {
    if (!number(0, 100000)) return false;
    c.queue = unsigned(n);
  } else if (name == "max_body" || name == "max_body_bytes") {
    if (!number(1, 1e10)) return false;
    c.maxBodyBytes = size_t(n);
  } else if (name == "max_buffered" || name == "max_buffered_bytes") {
    if (!number(1, 1e12)) return false;
    c.maxBufferedBytes = size_t(n);
  } else if (name == "deadline") {
    if (!number(0.1, 3600)) return false;
    c.deadline = n;
  } else if (name == "client_timeout") {
    if (!number(0.1, 3600)) return false;
    c.clientTimeout = n;
  } else if (name == "idle_timeout") {
    if (!number(1, 3600)) return false;
    c.idleTimeout = n;
  } else if (name == "grace") {
    if (!number(0, 3600)) return false;
    c.grace = n;
  } else if (name == "max_connections") {
    if (!number(1, 100000)) return false;
    c.maxConnections = unsigned(n);
  } else if (name == "cache_max_age") {
    if (!number(0, 1e9)) return false;
    c.cacheMaxAge = unsigned(n);
  } else if (name == "key" || name == "salt") {
    std::string bytes;
    if (!FromHex(value, bytes)) return why = name + " is written in hex", false;
    (name == "key" ? c.key : c.salt) = bytes;
  } else if (name == "sources") {
    c.sources = SplitList(value);
  } else if (name == "policy") {
    c.policy = value;
  } else if (name.rfind("option.", 0) == 0 && name.size() > 7) {
    c.options.emplace_back(name.substr(7), value);
  } else {
    why = "unknown setting " + rawName;
    return false;
  }
  return true;
}

int LoadConfig(int argc, char** argv, Config& c) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"config", required_argument, nullptr, 'c'},
      {"listen", required_argument, nullptr, 'L'},
      {"port", required_argument, nullptr, 'p'},
      {"presets", required_argument, nullptr, 'P'},
      {"allow-unsigned", no_argument, nullptr, 'U'},
      {"workers", required_argument, nullptr, 'w'},
      {"queue", required_argument, nullptr, 'q'},
      {"max-body", required_argument, nullptr, 'b'},
      {"max-buffered", required_argument, nullptr, 'B'},
      {"deadline", required_argument, nullptr, 'd'},
      {"client-timeout", required_argument, nullptr, 't'},
      {"idle-timeout", required_argument, nullptr, 'i'},
      {"grace", required_argument, nullptr, 'g'},
      {"max-connections", required_argument, nullptr, 'm'},
      {"cache-max-age", required_argument, nullptr, 'a'},
      {"key", required_argument, nullptr, 'k'},
      {"salt", required_argument, nullptr, 's'},
      {"sources", required_argument, nullptr, 'S'},
      {"policy", required_argument, nullptr, 'y'},
      {"set", required_argument, nullptr, 'o'},
      {nullptr, 0, nullptr, 0},
  };
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "pixavon-serve: %s\n(pixavon-serve --help explains the command line)\n", why.c_str());
    return 2;
  };
  // First pass: the configuration file, so that the environment and the
  // command line can override it.
  std::vector<std::pair<std::string, std::string>> flags;
  opterr = 0;
  optind = 1;
  int ch;
  // This pass applies nothing. Without a leading - in the option string, GNU getopt_long by
  // default moves plain arguments to the end, and any left at optind afterwards are refused.
  while ((ch = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1) {
    if (ch == 'h') {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // With ':' leading the option string, a missing value returns ':', and argv[optind - 1] is
    // then the option that lacked it.
    if (ch == ':') return fail(std::string(argv[optind - 1]) + " needs a value");
    if (ch == '?') return fail(std::string("unknown option ") + argv[optind - 1]);
    const option* o = kOptions;
    while (o->name && o->val != ch) ++o;
    if (ch == 'c') {
      c.configFile = optarg;
    } else if (ch == 'o') {
      std::string kv = optarg;
      size_t eq = kv.find('=');
      if (eq == std::string::npos) return fail("--set takes NAME=VALUE");
      flags.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else {
      // Flags are remembered by long name and applied only after the file and the environment.
      // --allow-unsigned has no value and is stored as true.
      flags.emplace_back(o->name, optarg ? optarg : "true");
    }
  }
  if (optind < argc) return fail(std::string("unexpected argument ") + argv[optind]);
  std::string why;
  if (!c.configFile.empty()) {
    std::ifstream in(c.configFile);
    if (!in) return fail("cannot read the configuration file " + c.configFile);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      // A # starts a comment anywhere on the line, so a value cannot contain #. NAME and VALUE are
      // trimmed around the first =, and errors name the file and its 1-based line.
      size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      line = script::Trim(line);
      if (line.empty()) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos ||
          !ApplySetting(c, script::Trim(line.substr(0, eq)), script::Trim(line.substr(eq + 1)), why))
        return fail(c.configFile + ":" + std::to_string(number) + ": " +
                    (eq == std::string::npos ? "a line is NAME = VALUE" : why));
    }
  }
  // Only these names are read from the environment, upper-cased behind the prefix, e.g. max_body
  // from PIXAVON_SERVE_MAX_BODY; component options and the configuration file path have no
  // variable.
  static const char* const kEnv[] = {"listen",       "port",     "presets",         "allow_unsigned", "workers",
                                     "queue",        "max_body", "max_buffered",    "deadline",       "client_timeout",
                                     "idle_timeout", "grace",    "max_connections", "cache_max_age",  "key",
                                     "salt",         "sources",  "policy"};
  for (const char* name : kEnv) {
    std::string var = "PIXAVON_SERVE_";
    for (const char* p = name; *p; ++p) var += char(std::toupper(static_cast<unsigned char>(*p)));
    if (const char* v = std::getenv(var.c_str()))
      if (!ApplySetting(c, name, v, why)) return fail(var + ": " + why);
  }
  for (auto& [name, value] : flags)
    if (!ApplySetting(c, name, value, why)) return fail("--" + name + ": " + why);
  // This runs only after every source is applied, so a 0 from any of them means one worker per
  // online processor, or 1 when sysconf cannot tell.
  if (c.workers == 0) {
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    c.workers = unsigned(cpus > 0 ? cpus : 1);
  }
  return -1;
}

}  // namespace pixavon::serve
