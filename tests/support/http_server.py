#!/usr/bin/env python3
"""A small HTTP/HTTPS server on 127.0.0.1 for the download tests.

Binds a free port, prints "PORT <n>" on its first line of output and serves
until its standard input closes (the test process ended or stopped it), or
after ten minutes at most.

Usage: http_server.py [--cert CERT.pem --key KEY.pem]

Paths:
  /data?n=N        N bytes of the pattern (i * 31 + 7) & 255, with Content-Length
  /stream?n=N      the same bytes without Content-Length (the end of the
                   connection ends the body)
  /declare?n=N     announces Content-Length N but sends only 16 bytes
  /echo...         a text with the request path, Authorization and User-Agent
  /redirect?to=U   302 to U
  /notfound        404 with a small HTML page
  /notfound-empty  404 without a body
  /empty          200 without a body
  /stall           waits up to 10 seconds before answering
  /trickle?n=N     N bytes, one a second
  /endless         the pattern without end and without a length
  /proxied         "record", then the absolute URLs of the requests it received as a proxy,
                   one a line (a request for http://host/path is recorded and
                   then answered as the request for /path)
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


def pattern(n):
    return bytes((i * 31 + 7) & 255 for i in range(n))


PROXIED = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=None, length=True):
        self.send_response(status)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("http://") or self.path.startswith("https://"):
            PROXIED.append(self.path)
            whole = urllib.parse.urlsplit(self.path)
            self.path = whole.path + ("?" + whole.query if whole.query else "")
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        n = int(query.get("n", ["0"])[0])
        try:
            if url.path == "/data":
                self.reply(200, pattern(n))
            elif url.path == "/stream":
                self.send_response(200)
                self.end_headers()
                data = pattern(n)
                for i in range(0, n, 65536):
                    self.wfile.write(data[i:i + 65536])
            elif url.path == "/declare":
                self.send_response(200)
                self.send_header("Content-Length", str(n))
                self.end_headers()
                self.wfile.write(pattern(16))
            elif url.path == "/echo":
                text = "path=%s\nauth=%s\nua=%s\npragma=%s\n" % (
                    self.path, self.headers.get("Authorization", ""),
                    self.headers.get("User-Agent", ""), self.headers.get("Pragma", ""))
                self.reply(200, text.encode())
            elif url.path == "/redirect":
                self.reply(302, headers={"Location": query["to"][0]})
            elif url.path == "/notfound":
                self.reply(404, b"<html><body>Not found</body></html>")
            elif url.path == "/notfound-empty":
                self.reply(404)
            elif url.path == "/empty":
                self.reply(200)
            elif url.path == "/trickle":  # one byte a second, n bytes
                self.send_response(200)
                self.end_headers()
                for _ in range(n):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(1)
            elif url.path == "/endless":  # a body without end or length
                self.send_response(200)
                self.end_headers()
                chunk = pattern(65536)
                while True:
                    self.wfile.write(chunk)
            elif url.path == "/proxied":
                self.reply(200, ("record\n" + "".join(u + "\n" for u in PROXIED)).encode())
            elif url.path == "/stall":
                time.sleep(10)
                self.reply(200, b"late")
            else:
                self.reply(400, b"unknown path")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def stop_when_stdin_closes():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        finally:
            os._exit(0)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    timer = threading.Timer(600, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
