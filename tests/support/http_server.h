// A local HTTP or HTTPS server for tests that download: tests/support/http_server.py
// run as a child process on 127.0.0.1 with a free port (see that script for
// the paths it serves), and self-signed certificates made with the openssl
// command. The server ends when the object goes (and by itself when the test
// process ends, since its standard input closes).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace pixavon::test {

// Runs a program found on PATH with its output discarded; true when it exits with 0.
inline bool RunQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A self-signed certificate (also usable as its own authority) for the given
// subject alternative names, e.g. "IP:127.0.0.1,DNS:localhost".
inline bool MakeCertificate(const std::string& certFile, const std::string& keyFile, const std::string& altNames) {
  return RunQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", keyFile, "-out", certFile, "-days", "2", "-subj", "/CN=pixavon-test", "-addext",
                   "subjectAltName=" + altNames});
}

class HttpTestServer {
 public:
  HttpTestServer() = default;
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;
  ~HttpTestServer() { Stop(); }

  // Starts the server (HTTPS when a certificate and key are given); true when
  // it reported its port.
  bool Start(const std::string& certFile = "", const std::string& keyFile = "") {
    Stop();
    std::string script = std::string(PIXAVON_TEST_SOURCE_DIR) + "/support/http_server.py";
    std::vector<std::string> args = {"python3", script};
    if (!certFile.empty()) args.insert(args.end(), {"--cert", certFile, "--key", keyFile});
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    int rc = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    if (rc != 0) {
      m_pid = -1;
      close(out[0]);
      Stop();
      return false;
    }
    // The first line is "PORT <n>".
    std::string line;
    char c;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.size() < 64 && poll(&pfd, 1, 20000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.rfind("PORT ", 0) != 0) {
      Stop();
      return false;
    }
    m_port = std::atoi(line.c_str() + 5);
    m_scheme = certFile.empty() ? "http" : "https";
    return m_port > 0;
  }

  void Stop() {
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    m_port = 0;
  }

  int Port() const { return m_port; }
  // The URL of a path on this server, e.g. Url("/data?n=10").
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return m_scheme + "://" + host + ":" + std::to_string(m_port) + path;
  }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_port = 0;
  std::string m_scheme = "http";
};

}  // namespace pixavon::test
