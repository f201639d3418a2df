"""pixavon-serve on 127.0.0.1 with a temporary configuration: presets by POST
and by signed GET from a local source server, signatures, arguments, every
corpus file and a table of broken and bomb files, slow clients, a full queue,
the deadline, SIGHUP and SIGTERM."""
import base64
import hashlib
import hmac
import http.client
import http.server
import json
import os
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib

SERVE = os.environ.get("PIXAVON_SERVE")
MAKE_SAMPLE = os.environ.get("PIXAVON_MAKE_SAMPLE")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.environ.get("PIXAVON_CORPUS") or os.path.join(ROOT, "..", "shared", "corpus")

KEY = bytes.fromhex("6b6579206f662074686520746573742c206e6f7420612073656372657421")
SALT = bytes.fromhex("73616c74")

PRESETS = {
    "typical": """' The typical request.
Param w = 800, 1, 4000
Param h = 600, 1, 4000
Param caption = "Pixavon Imaging", 0, 40
Draft w, h
LoadInput
AdjustBrightness 20
Resize w, h, "Fit"
SetFont "DejaVu Sans", 24, "#FFFFFF", , True, , , , True
DrawTextNormal caption, 10, 10
""",
    "fit": "LoadInput\nResize 64, 64, \"Fit\"\n",
    "slow": "LoadInput\nFilterMedian 3\nResize 64, 64\n",
    "slower": "LoadInput\n" + "FilterOilPaint 5\n" * 12,
}


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", data[:40]
    return struct.unpack(">II", data[16:24])


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(width, height, rows=None):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = rows if rows is not None else b"\x00" * (1 + 3 * width) * min(height, 4)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def hostile_files(sample):
    """Broken and bomb files, made here: (name, bytes)."""
    bmp = bytearray(54)
    bmp[0:2] = b"BM"
    struct.pack_into("<IHHI", bmp, 2, 154, 0, 0, 54)
    struct.pack_into("<IiiHHIIiiII", bmp, 14, 40, 16383, 16383, 1, 24, 0, 0, 0, 0, 0, 0)
    gif = b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\xf7\x00\x00" + b"\x00" * 768 + \
        b",\x00\x00\x00\x00" + struct.pack("<HH", 65535, 65535) + b"\x00\x08\x02\x4c\x01\x00;"
    return [
        ("empty-ish", b"\x00"),
        ("random", os.urandom(4096)),
        ("truncated-jpeg", sample[: len(sample) // 3]),
        ("jpeg-header-only", sample[:600]),
        ("corrupt-jpeg", sample[:2000] + bytes(b ^ 0x5A for b in sample[2000:6000]) + sample[6000:]),
        ("png-bomb-header", png(60000, 60000)),
        ("png-missing-rows", png(4000, 4000)),
        ("png-bad-crc", png(8, 8)[:-5] + b"\x00\x00\x00\x00\x00"),
        ("bmp-16383-header-only", bytes(bmp) + b"\x00" * 100),
        ("ppm-16383", b"P6\n16383 16383\n255\n\x00\x00"),
        ("gif-65535", gif),
        ("jng-zeros", b"\x8bJNG\r\n\x1a\n" + b"\x00" * 125),
        ("tiff-header", b"II*\x00\x08\x00\x00\x00" + b"\xff" * 64),
        ("svg-text", b"<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='99999'/>"),
    ]


class SourceHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@unittest.skipUnless(SERVE and MAKE_SAMPLE, "PIXAVON_SERVE and PIXAVON_MAKE_SAMPLE name the programs")
class Serve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        os.makedirs(os.path.join(d, "presets"))
        os.makedirs(os.path.join(d, "source"))
        for name, text in PRESETS.items():
            with open(os.path.join(d, "presets", name + ".pxs"), "w") as f:
                f.write(text)
        cls.sample_path = os.path.join(d, "source", "sample.jpg")
        subprocess.run([MAKE_SAMPLE, cls.sample_path], check=True)
        with open(cls.sample_path, "rb") as f:
            cls.sample = f.read()
        # The source server: 127.0.0.1 on a port of its own.
        handler = lambda *a, **k: SourceHandler(*a, directory=os.path.join(d, "source"), **k)
        cls.source = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.source.serve_forever, daemon=True).start()
        cls.source_prefix = "http://127.0.0.1:%d/" % cls.source.server_address[1]
        cls.server = cls.start_server()

    @classmethod
    def tearDownClass(cls):
        cls.stop_server(cls.server)
        cls.source.shutdown()
        cls.dir.cleanup()

    @classmethod
    def start_server(cls, **settings):
        d = cls.dir.name
        config = {
            "listen": "127.0.0.1", "port": "0", "presets": os.path.join(d, "presets"),
            "key": KEY.hex(), "salt": SALT.hex(), "sources": cls.source_prefix,
            # The test's source is on loopback, which the strict policy refuses: allowed here only.
            "option.blocked_addresses": "linklocal,wildcard",
            "workers": "2", "queue": "2", "deadline": "15", "client_timeout": "2", "grace": "20",
        }
        config.update(settings)
        path = os.path.join(d, "serve-%d.conf" % len(os.listdir(d)))
        with open(path, "w") as f:
            f.write("# made by the test\n")
            for k, v in config.items():
                f.write("%s = %s\n" % (k, v))
        log = open(os.path.join(d, "log-%d.txt" % len(os.listdir(d))), "w+")
        proc = subprocess.Popen([SERVE, "--config", path], stdout=log, stderr=subprocess.PIPE)
        port = None
        for _ in range(200):
            log.seek(0)
            for line in log:
                event = json.loads(line)
                if event.get("event") == "listening":
                    port = event["port"]
            if port or proc.poll() is not None:
                break
            time.sleep(0.05)
        if not port:
            raise RuntimeError("the service did not start: %s" % proc.stderr.read())
        proc.port, proc.log = port, log
        return proc

    @classmethod
    def stop_server(cls, proc):
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            proc.wait(30)
        proc.log.close()
        proc.stderr.close()

    def request(self, method, path, body=None, headers=None, port=None, timeout=30):
        conn = http.client.HTTPConnection("127.0.0.1", port or self.server.port, timeout=timeout)
        conn.request(method, path, body=body, headers=headers or {})
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r.status, dict(r.getheaders()), data

    def signed(self, preset, url, ext="", query=""):
        rest = "/%s/%s%s%s" % (preset, base64.urlsafe_b64encode(url.encode()).decode().rstrip("="), ext, query)
        sig = base64.urlsafe_b64encode(hmac.new(KEY, SALT + rest.encode(), hashlib.sha256).digest()).decode()
        return "/" + sig.rstrip("=") + rest

    def assertFailure(self, status, data, expected, code=None):
        self.assertEqual(status, expected, data[:300])
        answer = json.loads(data)
        self.assertEqual(set(answer), {"member", "reason", "code"})
        self.assertTrue(answer["reason"])
        if code:
            self.assertEqual(answer["code"], code, answer)
        return answer

    def test_typical_request_by_post_and_signed_get(self):
        status, headers, data = self.request("POST", "/process/typical.png", self.sample,
                                             {"Content-Type": "image/jpeg"})
        self.assertEqual(status, 200, data[:300])
        self.assertEqual(headers["Content-Type"], "image/png")
        self.assertEqual(int(headers["Content-Length"]), len(data))
        self.assertEqual(png_size(data), (800, 600))
        self.assertIn("max-age=", headers["Cache-Control"])
        etag = headers["ETag"]
        # The same request again: 304 without work; other arguments: another ETag.
        status, headers, data = self.request("POST", "/process/typical.png", self.sample, {"If-None-Match": etag})
        self.assertEqual((status, data, headers["ETag"]), (304, b"", etag))
        status, headers, data = self.request("POST", "/process/typical.png?w=400&h=300&caption=hi", self.sample)
        self.assertEqual((status, png_size(data)), (200, (400, 300)))
        self.assertNotEqual(headers["ETag"], etag)
        # A multipart form with the file in it.
        boundary = "xYzBoundary"
        form = ("--%s\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
                "--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n\r\n" % (boundary, boundary)).encode() + self.sample + \
            ("\r\n--%s--\r\n" % boundary).encode()
        status, headers, data = self.request("POST", "/process/typical.png?w=320&h=240", form,
                                             {"Content-Type": "multipart/form-data; boundary=" + boundary})
        self.assertEqual((status, png_size(data)), (200, (320, 240)), data[:200])
        # By signed GET from the source server: the same picture as the POST.
        path = self.signed("typical", self.source_prefix + "sample.jpg", ".png", "?w=400&h=300&caption=hi")
        status, headers, got = self.request("GET", path)
        self.assertEqual((status, headers["Content-Type"], png_size(got)), (200, "image/png", (400, 300)), got[:300])
        status, _, posted = self.request("POST", "/process/typical.png?w=400&h=300&caption=hi", self.sample)
        self.assertEqual(got, posted)
        status, headers2, data = self.request("GET", path, headers={"If-None-Match": headers["ETag"]})
        self.assertEqual((status, data), (304, b""))
        # Without an extension the image keeps its own format.
        status, headers, data = self.request("GET", self.signed("fit", self.source_prefix + "sample.jpg"))
        self.assertEqual((status, headers["Content-Type"], data[:2]), (200, "image/jpeg", b"\xff\xd8"))

    def test_wrong_signatures_and_sources_are_refused(self):
        url = self.source_prefix + "sample.jpg"
        good = self.signed("fit", url, ".png")
        sig, rest = good[1:].split("/", 1)
        flipped = ("A" if sig[0] != "A" else "B") + sig[1:]
        cases = [
            ("/" + flipped + "/" + rest, "signature"),                          # one character changed
            ("/" + sig[:-2] + "/" + rest, "signature"),                         # cut short
            ("/" + sig + "/" + rest + "?w=5", "signature"),                     # query added after signing
            ("/" + sig + "/" + rest.replace(".png", ".jpg"), "signature"),      # extension changed
            ("/" + sig + "/typical/" + rest.split("/", 1)[1], "signature"),     # preset changed
            ("/_/" + rest, "signature"),                                        # unsigned, not allowed
            ("/" + base64.urlsafe_b64encode(b"\x00" * 32).decode() + "/" + rest, "signature"),
            # Properly signed, but the source is not allowed.
            (self.signed("fit", "http://127.0.0.1:9/sample.jpg"), "source"),
            (self.signed("fit", self.source_prefix.rstrip("/") + "@169.254.169.254/x.jpg"), "source"),
            (self.signed("fit", "file:///etc/passwd"), "source"),
        ]
        for path, code in cases:
            with self.subTest(path=path):
                status, _, data = self.request("GET", path)
                self.assertFailure(status, data, 403, code)

    def test_arguments_are_typed_and_bounded(self):
        cases = [("w=0", "out of bounds"), ("w=4001", "out of bounds"), ("w=12abc", "whole number"),
                 ("w=", "whole number"), ("caption=" + "x" * 41, "may have 0 to 40"),
                 ("colour=red", "takes no argument"), ("w=10&w=20", "twice")]
        for query, reason in cases:
            with self.subTest(query=query):
                status, _, data = self.request("POST", "/process/typical.png?" + query, self.sample)
                answer = self.assertFailure(status, data, 400, "bad_argument")
                self.assertIn(reason, answer["reason"])
        for path, status in [("/process/nope", 404), ("/process/fit.xyz", 400), ("/nothing", 404)]:
            got, _, data = self.request("POST", path, self.sample)
            self.assertFailure(got, data, status)

    def test_body_limits_and_refused_configurations(self):
        server = self.start_server(max_body="100000", max_buffered="150000")
        try:
            status, _, data = self.request("POST", "/process/fit.png", self.sample, port=server.port)
            self.assertFailure(status, data, 413, "body_too_large")
            status, _, data = self.request("POST", "/process/fit.png", b"", port=server.port)
            self.assertFailure(status, data, 400, "empty_body")
            self.assertEqual(self.request("GET", "/health", port=server.port)[0], 200)
        finally:
            self.stop_server(server)
        # The runner starts the service beside it: pixavon serve ARGS.
        runner = os.path.join(os.path.dirname(SERVE), "pixavon")
        if os.path.exists(runner):
            r = subprocess.run([runner, "serve", "--help"], capture_output=True, text=True, timeout=30)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("pixavon-serve", r.stdout)
        # Settings that cannot be honoured stop the start (exit 2) with the reason.
        bad = os.path.join(self.dir.name, "bad-presets")
        os.makedirs(bad, exist_ok=True)
        with open(os.path.join(bad, "leak.pxs"), "w") as f:
            f.write('LoadInput\nWriteFile "/tmp/x", SaveToStream(3)\n')
        for args, env, reason in [
                (["--presets", bad], {}, "WriteFile is not allowed"),
                (["--presets", os.path.join(self.dir.name, "presets"), "--policy", "stirct"], {}, "stirct"),
                (["--presets", os.path.join(self.dir.name, "presets")], {"PIXAVON_SERVE_PORT": "abc"},
                 "PIXAVON_SERVE_PORT"),
                (["--key", "not hex"], {}, "hex"),
                (["--frobnicate"], {}, "unknown option")]:
            r = subprocess.run([SERVE, *args], capture_output=True, text=True, timeout=30,
                               env=dict(os.environ, **env))
            self.assertEqual(r.returncode, 2, (args, r.stderr))
            self.assertIn(reason, r.stderr)

    def test_every_corpus_file_and_hostile_file_is_answered(self):
        files = hostile_files(self.sample)
        if os.path.isdir(CORPUS):
            for folder, _, names in os.walk(CORPUS):
                for name in sorted(names):
                    with open(os.path.join(folder, name), "rb") as f:
                        files.append((os.path.relpath(os.path.join(folder, name), CORPUS), f.read()))
        else:
            print("corpus not found at %s: only the made files" % CORPUS)
        seen = {}
        for name, data in files:
            with self.subTest(file=name):
                status, headers, body = self.request("POST", "/process/fit.png", data or b"\x00")
                seen[status] = seen.get(status, 0) + 1
                # Bad input is the caller's fault: 200 or 422, never a 5xx.
                self.assertIn(status, (200, 422), (name, body[:300]))
                if status == 422:
                    self.assertFailure(status, body, 422)
                else:
                    self.assertLessEqual(max(png_size(body)), 64)
        status, _, _ = self.request("GET", "/health")
        self.assertEqual(status, 200)
        self.assertIsNone(self.server.poll())
        print("answers:", seen)

    def test_slow_clients_are_cut_without_holding_a_worker(self):
        slow = []
        for _ in range(3):  # more slow clients than workers
            s = socket.create_connection(("127.0.0.1", self.server.port))
            s.sendall(b"POST /process/fit HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n")
            slow.append(s)
        slowloris = socket.create_connection(("127.0.0.1", self.server.port))
        start = time.monotonic()
        # Meanwhile a normal request is served at once.
        status, _, _ = self.request("POST", "/process/fit.png", self.sample)
        self.assertEqual(status, 200)
        self.assertLess(time.monotonic() - start, 2.0)
        # A byte a second: the headers never finish within the client time-out (2 s).
        closed_after = None
        for i, byte in enumerate(b"GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 20):
            try:
                slowloris.sendall(bytes([byte]))
                slowloris.settimeout(0.001)
                if slowloris.recv(1) == b"":
                    closed_after = time.monotonic() - start
                    break
            except socket.timeout:
                pass
            except OSError:
                closed_after = time.monotonic() - start
                break
            time.sleep(0.5)
        self.assertIsNotNone(closed_after, "a slow client was never cut")
        self.assertLess(closed_after, 5)
        for s in slow:  # the bodies that never came were cut too
            s.settimeout(5)
            try:
                self.assertEqual(s.recv(100), b"")
            except ConnectionResetError:
                pass
            s.close()
        slowloris.close()

    def test_full_queue_answers_503_and_deadline_504(self):
        results = []

        def one():
            results.append(self.request("POST", "/process/slow.png", self.sample, timeout=60))
        threads = [threading.Thread(target=one) for _ in range(10)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        statuses = sorted(r[0] for r in results)
        self.assertIn(503, statuses)
        self.assertIn(200, statuses)
        self.assertEqual(set(statuses), {200, 503}, [(r[0], r[2][:200]) for r in results])
        for status, headers, data in results:
            if status == 503:
                self.assertEqual(headers["Retry-After"], "1")
                self.assertFailure(status, data, 503, "queue_full")
        # A request past the deadline (2 s here) is ended: 504, and the service goes on.
        server = self.start_server(deadline="2")
        try:
            start = time.monotonic()
            status, _, data = self.request("POST", "/process/slower.png", self.sample, port=server.port)
            self.assertFailure(status, data, 504, "time_limit")
            self.assertLess(time.monotonic() - start, 6)
            self.assertEqual(self.request("GET", "/health", port=server.port)[0], 200)
        finally:
            self.stop_server(server)
        status, _, metrics = self.request("GET", "/metrics")
        text = metrics.decode()
        for needle in ['pixavon_serve_requests_total{preset="slow",status="503"}',
                       'pixavon_serve_request_duration_seconds_bucket{preset="slow",le="+Inf"}',
                       "pixavon_serve_queue_length 0", 'pixavon_serve_decodes_total{isolated="1"}',
                       "pixavon_serve_bytes_in_total", "pixavon_serve_bytes_out_total"]:
            self.assertIn(needle, text)

    def test_health_ready_and_log_lines(self):
        for path in ("/health", "/ready"):
            status, headers, data = self.request("GET", path)
            self.assertEqual((status, json.loads(data)), (200, {"status": "ok"}))
        self.request("POST", "/process/fit.png?x=1", self.sample)
        # The line is written once the answer has gone out: wait for it a moment.
        for _ in range(50):
            with open(self.server.log.name) as f:
                requests = [e for e in map(json.loads, f) if e.get("event") == "request"]
            if any(e["path"] == "/process/fit.png?x=1" and e["status"] == 400 and e["reason"] for e in requests):
                break
            time.sleep(0.05)
        else:
            self.fail("no log line for the request: %r" % requests[-3:])
        for e in requests:
            self.assertTrue({"path", "preset", "status", "ms", "bytes_in", "bytes_out"} <= set(e))

    def test_sighup_reloads_and_sigterm_finishes_the_running_request(self):
        server = self.start_server()
        try:
            extra = os.path.join(self.dir.name, "presets", "tiny.pxs")
            with open(extra, "w") as f:
                f.write("LoadInput\nResize 8, 8\n")
            self.assertEqual(self.request("POST", "/process/tiny.png", self.sample, port=server.port)[0], 404)
            server.send_signal(signal.SIGHUP)
            time.sleep(0.5)
            status, _, data = self.request("POST", "/process/tiny.png", self.sample, port=server.port)
            self.assertEqual((status, png_size(data)), (200, (8, 8)))
            # A preset that does not check keeps the old set.
            with open(extra, "w") as f:
                f.write("LoadInput\nFrobnicate 8\n")
            server.send_signal(signal.SIGHUP)
            time.sleep(0.5)
            self.assertEqual(self.request("POST", "/process/tiny.png", self.sample, port=server.port)[0], 200)
            # SIGTERM while a request runs: it is answered, then the service exits 0.
            result = []
            t = threading.Thread(target=lambda: result.append(
                self.request("POST", "/process/slow.png", self.sample, port=server.port)))
            t.start()
            time.sleep(0.3)
            server.send_signal(signal.SIGTERM)
            t.join(30)
            self.assertEqual(result[0][0], 200, result[0][2][:300])
            self.assertEqual(server.wait(30), 0)
            with self.assertRaises(OSError):
                socket.create_connection(("127.0.0.1", server.port), timeout=2).close()
        finally:
            os.unlink(extra)
            self.stop_server(server)


if __name__ == "__main__":
    unittest.main()
