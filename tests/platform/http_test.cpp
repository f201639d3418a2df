#include "platform/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/options.h"
#include "platform/text.h"
#include "support/http_server.h"
#include "support/test_support.h"

namespace pixavon {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 31 + 7) & 255);
  return v;
}

std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

bool Get(const std::string& url, std::vector<uint8_t>& body, const HttpLimits& limits = HttpLimits{}) {
  return DownloadURL(ToUtf16(url), body, limits);
}

// One plain HTTP server for the suite.
class HttpDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The local servers must be reached directly, whatever proxy the machine names.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    server = new test::HttpTestServer();
    ASSERT_TRUE(server->Start()) << "the local HTTP server did not start";
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static std::string Url(const std::string& path) { return server->Url(path); }
  static test::HttpTestServer* server;
};
test::HttpTestServer* HttpDownload::server = nullptr;

TEST_F(HttpDownload, ReturnsTheExactBytes) {
  for (size_t n : {size_t(1), size_t(1023), size_t(1024), size_t(300000)}) {
    std::vector<uint8_t> body;
    ASSERT_TRUE(Get(Url("/data?n=" + std::to_string(n)), body)) << n;
    EXPECT_EQ(body, Pattern(n)) << n;
  }
  // A body without a length, ended by the connection.
  std::vector<uint8_t> body;
  ASSERT_TRUE(Get(Url("/stream?n=200000"), body));
  EXPECT_EQ(body, Pattern(200000));
  // The scheme is read in any letter case.
  ASSERT_TRUE(Get("HTTP://127.0.0.1:" + std::to_string(server->Port()) + "/data?n=5", body));
  EXPECT_EQ(body, Pattern(5));
}

TEST_F(HttpDownload, SendsPathQueryCredentialsAndAgentQuietly) {
  std::vector<uint8_t> body;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool ok = Get("http://user:p%40ss@127.0.0.1:" + std::to_string(server->Port()) + "/echo?a=1&b=two", body);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok);
  EXPECT_EQ(AsText(body),
            "path=/echo?a=1&b=two\n"
            "auth=Basic dXNlcjpwQHNz\n"  // user:p@ss
            "ua=VantorImaging\n"
            "pragma=no-cache\n");
  // Nothing is written anywhere, credentials least of all.
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST_F(HttpDownload, FollowsRedirectsBetweenHttpUrls) {
  std::vector<uint8_t> body;
  ASSERT_TRUE(Get(Url("/redirect?to=/data%3Fn%3D10"), body));
  EXPECT_EQ(body, Pattern(10));
  std::string chained = Url("/redirect?to=") + "/redirect%3Fto%3D/data%253Fn%253D7";
  ASSERT_TRUE(Get(chained, body));
  EXPECT_EQ(body, Pattern(7));
}

TEST_F(HttpDownload, RefusesEveryOtherScheme) {
  std::string port = std::to_string(server->Port());
  for (std::string url : {
           std::string("file:///etc/hostname"),
           "ftp://127.0.0.1:" + port + "/data?n=5",
           "gopher://127.0.0.1:" + port + "/",
           "127.0.0.1:" + port + "/data?n=5",  // no scheme: nothing is guessed
           std::string("/etc/hostname"),
           std::string("not a url"),
           std::string("http://"),
           // Redirects to other schemes.
           Url("/redirect?to=file:///etc/hostname"),
           Url("/redirect?to=ftp://127.0.0.1:" + port + "/data"),
           Url("/redirect?to=dict://127.0.0.1:" + port + "/"),
       }) {
    std::vector<uint8_t> body{1};
    EXPECT_FALSE(Get(url, body)) << url;
    EXPECT_TRUE(body.empty()) << url;
  }
  std::vector<uint8_t> body;
  EXPECT_FALSE(DownloadURL(u"", body));
  std::u16string withNull = ToUtf16(Url("/data?n=5"));
  withNull += u'\0';
  withNull += u"x";
  EXPECT_FALSE(DownloadURL(withNull, body));
}

TEST_F(HttpDownload, ErrorStatusBodyIsTheResultAndAnEmptyBodyFails) {
  // The status is not examined: an error page is data, and the loader's
  // format detection then refuses it.
  std::vector<uint8_t> body;
  ASSERT_TRUE(Get(Url("/notfound"), body));
  EXPECT_EQ(AsText(body), "<html><body>Not found</body></html>");
  EXPECT_FALSE(Get(Url("/notfound-empty"), body));
  EXPECT_FALSE(Get(Url("/empty"), body));
}

TEST_F(HttpDownload, BodiesAboveTheCapAreRefused) {
  HttpLimits limits;
  limits.maxBodyBytes = 65536;
  std::vector<uint8_t> body;
  EXPECT_TRUE(Get(Url("/data?n=65536"), body, limits));
  EXPECT_EQ(body.size(), 65536u);
  EXPECT_TRUE(Get(Url("/stream?n=65536"), body, limits));
  EXPECT_EQ(body.size(), 65536u);
  EXPECT_FALSE(Get(Url("/data?n=65537"), body, limits));  // announced length
  EXPECT_TRUE(body.empty());
  EXPECT_FALSE(Get(Url("/stream?n=200000"), body, limits));  // no length: counted while receiving
  EXPECT_TRUE(body.empty());
  // The real cap refuses an announced length above it before any body arrives.
  EXPECT_FALSE(Get(Url("/declare?n=" + std::to_string(kHttpMaxBodyBytes + 1)), body));
}

TEST_F(HttpDownload, UnreachableAndSilentServersFail) {
  // A port that nothing listens on.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  close(s);
  std::vector<uint8_t> body;
  EXPECT_FALSE(Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/data?n=5", body));

  // A server that does not answer within the total time.
  HttpLimits limits;
  limits.totalTimeoutMs = 300;
  EXPECT_FALSE(Get(Url("/stall"), body, limits));
  EXPECT_TRUE(body.empty());
}

DownloadFailure::Kind FailureOf(const std::string& url, const HttpLimits& limits = PolicyHttpLimits()) {
  std::vector<uint8_t> body;
  DownloadFailure why;
  EXPECT_FALSE(DownloadURL(ToUtf16(url), body, limits, &why)) << url;
  EXPECT_TRUE(body.empty()) << url;
  return why.kind;
}

// The policy judges the address actually connected to: every spelling of a
// blocked address, and a redirect to one, is refused before connecting.
TEST_F(HttpDownload, BlockedAddressesAreRefusedInEverySpelling) {
  const std::string port = std::to_string(server->Port());
  // By default: the wildcard address (which Linux connects to this
  // machine) and link-local addresses (the cloud metadata service).
  for (const std::string& url :
       {"http://0.0.0.0:" + port + "/data?n=5", "http://0:" + port + "/data?n=5", "http://[::]:" + port + "/data?n=5",
        std::string("http://169.254.169.254/"), std::string("http://[::ffff:169.254.169.254]/"),
        Url("/redirect?to=http://0.0.0.0:" + port + "/data")})
    EXPECT_EQ(FailureOf(url), DownloadFailure::Policy) << url;

  ASSERT_TRUE(SetOption("blocked_addresses", "loopback, 10.0.0.0/8"));
  for (const char* host :
       {"127.0.0.1", "localhost", "2130706433", "0x7f000001", "0177.0.0.1", "127.1", "[::ffff:127.0.0.1]", "[::1]"})
    EXPECT_EQ(FailureOf(std::string("http://") + host + ":" + port + "/data?n=5"), DownloadFailure::Policy) << host;
  ClearOption("blocked_addresses");

  // A redirect from an allowed address to a blocked one.
  ASSERT_TRUE(SetOption("blocked_addresses", "127.0.0.2"));
  EXPECT_EQ(FailureOf(Url("/redirect?to=http://127.0.0.2:" + port + "/data%3Fn%3D5")), DownloadFailure::Policy);
  std::vector<uint8_t> body;
  EXPECT_TRUE(Get(Url("/data?n=5"), body));
  ClearOption("blocked_addresses");

  ASSERT_TRUE(SetOption("url_schemes", "https"));
  EXPECT_EQ(FailureOf(Url("/data?n=5")), DownloadFailure::Policy);
  ClearOption("url_schemes");
}

// Proxies: the environment's are never used (a proxy would connect where the
// address rules cannot see); the policy's is, and then the target's own
// address is judged before the request goes to it, on every redirect too.
// The suite's server records what it receives as a proxy.
TEST_F(HttpDownload, ProxiesGoNowhereTheAddressRulesForbid) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server->Port());
  std::vector<uint8_t> body;
  auto recorded = [&] {  // (leaving out the questions for the record itself)
    std::vector<uint8_t> list;
    EXPECT_TRUE(Get(Url("/proxied"), list));
    std::string text, line;
    for (char c : AsText(list)) {
      line += c;
      if (c != '\n') continue;
      if (line.find("/proxied") == std::string::npos) text += line;
      line.clear();
    }
    return text;
  };
  const std::string before = recorded();
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
    setenv(variable, proxy.c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  EXPECT_EQ(FailureOf("http://169.254.169.254/latest/meta-data/"), DownloadFailure::Policy);
  ASSERT_TRUE(Get(Url("/data?n=3"), body));  // directly
  EXPECT_EQ(recorded(), before);
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(variable);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);

  // The policy's proxy carries what the rules allow ...
  ASSERT_TRUE(SetOption("proxy", proxy));
  ASSERT_TRUE(SetOption("connect_timeout", "2"));
  const std::string port = std::to_string(server->Port());
  ASSERT_TRUE(Get("http://localhost:" + port + "/data?n=9", body));
  EXPECT_EQ(body, Pattern(9));
  EXPECT_NE(recorded().find("http://localhost:" + port + "/data?n=9\n"), std::string::npos);
  // ... and nothing they forbid, named in any spelling or reached by a redirect.
  const std::string withAllowed = recorded();
  EXPECT_EQ(FailureOf("http://169.254.169.254/latest/meta-data/"), DownloadFailure::Policy);
  EXPECT_EQ(FailureOf("http://[::ffff:169.254.169.254]/"), DownloadFailure::Policy);
  ASSERT_TRUE(SetOption("blocked_addresses", "private, 127.0.0.2"));
  EXPECT_EQ(FailureOf("http://10.0.0.1/"), DownloadFailure::Policy);
  EXPECT_EQ(recorded(), withAllowed);
  EXPECT_EQ(FailureOf(Url("/redirect?to=http://127.0.0.2:" + port + "/data%3Fn%3D5")), DownloadFailure::Policy);
  const std::string after = recorded();
  EXPECT_EQ(after.find("\nhttp://127.0.0.2"), std::string::npos);  // only the first hop went through
  ClearOption("blocked_addresses");
  // A redirect to an allowed place is followed through the proxy.
  ASSERT_TRUE(Get(Url("/redirect?to=http://localhost:" + port + "/data%3Fn%3D4"), body));
  EXPECT_EQ(body, Pattern(4));
  ClearOption("connect_timeout");
  ClearOption("proxy");
}

// A server sending a byte a second is abandoned by the low-speed limit, and
// an endless body stops at the cap with memory inside the cap.
TEST_F(HttpDownload, SlowAndEndlessServersAreCutShort) {
  HttpLimits limits;
  limits.lowSpeedBytes = 100;
  limits.lowSpeedSeconds = 2;
  EXPECT_EQ(FailureOf(Url("/trickle?n=60"), limits), DownloadFailure::TimeLimit);

  limits.maxBodyBytes = 1 << 20;
  EXPECT_EQ(FailureOf(Url("/endless"), limits), DownloadFailure::TooLarge);
  std::vector<uint8_t> body;
  ASSERT_TRUE(Get(Url("/stream?n=1048576"), body, limits));
  EXPECT_EQ(body.size(), 1u << 20);
  EXPECT_LE(body.capacity(), size_t(1) << 20);
}

TEST_F(HttpDownload, ObjectsOnSeveralThreadsDownloadAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> ok(6, 0);
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      std::vector<uint8_t> body;
      ok[t] = Get(Url("/data?n=" + std::to_string(5000 + t)), body) && body == Pattern(5000 + t);
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 6; ++t) EXPECT_TRUE(ok[t]) << t;
}

// HTTPS: a self-signed certificate is refused by the system's trust store; the
// same server is accepted when its certificate is trusted explicitly, which
// shows that the refusal is the certificate check; a trusted certificate for
// another host name is refused.
TEST(HttpsDownload, CertificatesAndHostNamesAreVerified) {
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  test::TempDir dir;
  std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
  std::string otherCert = dir.File("other.pem"), otherKey = dir.File("other-key.pem");
  ASSERT_TRUE(test::MakeCertificate(cert, key, "IP:127.0.0.1,DNS:localhost")) << "openssl failed";
  ASSERT_TRUE(test::MakeCertificate(otherCert, otherKey, "DNS:other.example")) << "openssl failed";
  test::HttpTestServer good, other;
  ASSERT_TRUE(good.Start(cert, key));
  ASSERT_TRUE(other.Start(otherCert, otherKey));

  std::vector<uint8_t> body;
  EXPECT_FALSE(Get(good.Url("/data?n=100"), body));  // self-signed: refused
  EXPECT_TRUE(body.empty());

  HttpLimits trusted;
  trusted.caFile = cert;
  ASSERT_TRUE(Get(good.Url("/data?n=100"), body, trusted));
  EXPECT_EQ(body, Pattern(100));
  ASSERT_TRUE(Get(good.Url("/data?n=100", "localhost"), body, trusted));
  EXPECT_EQ(body, Pattern(100));

  HttpLimits trustedOther;
  trustedOther.caFile = otherCert;
  EXPECT_FALSE(Get(other.Url("/data?n=100"), body, trustedOther));  // name does not match 127.0.0.1
  EXPECT_TRUE(body.empty());

  // A redirect from HTTPS to the refused server fails as well.
  EXPECT_FALSE(Get(good.Url("/redirect?to=" + other.Url("/data%3Fn%3D5")), body, trusted));
}

}  // namespace
}  // namespace pixavon
