// The service's settings: defaults, then a configuration file, then
// PIXAVON_SERVE_* environment variables, then the command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pixavon::serve {

struct Config {
  std::string listen = "127.0.0.1";             // address to bind (IPv4 or IPv6)
  int port = 8080;                              // 0: any free port (logged at start)
  std::string presets = "presets";              // folder of *.pxs presets
  bool allowUnsigned = false;                   // "_" in place of a signature
  unsigned workers = 0;                         // 0: one per processor
  unsigned queue = 64;                          // requests waiting for a worker; more get 503
  size_t maxBodyBytes = 50u << 20;              // largest POST body
  size_t maxBufferedBytes = size_t(512) << 20;  // bodies held by all requests together
  double deadline = 20;                         // seconds a request may take once received (504 after)
  double clientTimeout = 10;                    // seconds a client has to send a request's headers and body
  double idleTimeout = 15;                      // seconds a kept-alive connection may sit idle
  double grace = 25;                            // seconds SIGTERM waits for running requests
  unsigned maxConnections = 1024;
  unsigned cacheMaxAge = 3600;                               // Cache-Control max-age of results
  std::string key, salt;                                     // HMAC-SHA256 key and salt (hex)
  std::vector<std::string> sources;                          // allowed source URL prefixes ("*": any the policy allows)
  std::string policy = "strict";                             // the component's policy preset or policy file
  std::vector<std::pair<std::string, std::string>> options;  // option.NAME = VALUE: pxSetOption
  std::string configFile;
};

// Applies one `name = value` setting; false with the reason.
bool ApplySetting(Config& c, const std::string& name, const std::string& value, std::string& why);

// Reads the whole configuration; returns -1 to go on, else the exit status
// (0 after --help, 2 after a mistake, with its message printed).
int LoadConfig(int argc, char** argv, Config& c);

// Decodes hex; false when the text is not hex.
bool FromHex(const std::string& hex, std::string& out);

}  // namespace pixavon::serve
