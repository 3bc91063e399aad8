"""Loopback HTTP server for the downloader tests.

Usage: download_server.py PORT. Serves until /quit, until the process that
started it ends, or for five minutes at most.

  /bytes/N        N pseudo-random bytes with their Content-Length
  /stream/N       N pseudo-random bytes without a length, ended by closing
  /stall          never answers
  /held           3 bytes as /bytes/3, once /release was asked
  /release        lets /held answer
  /trickle        announces 100 bytes, sends 10, then never sends more
  /redirect?to=X  302 to X
  /headers        the request's header lines as the body; sets the cookie "served=1"
  /auth           "granted" to a request with an Authorization header, else 401
                  "denied" with a Basic challenge
  /quit           ends the server
The bytes are x = (x * 1103515245 + 12345) mod 2^31 from x = 1, each (x >> 16) & 255.
"""
import http.server
import os
import sys
import threading
import time


RELEASED = threading.Event()


def pseudo_random(count):
    x, out = 1, bytearray(count)
    for i in range(count):
        x = (x * 1103515245 + 12345) % 2147483648
        out[i] = (x >> 16) & 255
    return bytes(out)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path.startswith("/bytes/") or path.startswith("/stream/"):
            body = pseudo_random(int(path.rsplit("/", 1)[1]))
            self.send_response(200)
            if path.startswith("/bytes/"):
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif path == "/stall":
            time.sleep(60)
        elif path == "/held":
            RELEASED.wait(60)
            self.answer(200, pseudo_random(3))
        elif path == "/release":
            RELEASED.set()
            self.answer(200, b"")
        elif path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(60)
        elif path == "/redirect":
            self.send_response(302)
            self.send_header("Location", query[len("to="):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/headers":
            self.answer(200, str(self.headers).encode(), [("Set-Cookie", "served=1; Path=/")])
        elif path == "/auth":
            if self.headers.get("Authorization"):
                self.answer(200, b"granted")
            else:
                self.answer(401, b"denied", [("WWW-Authenticate", 'Basic realm="test"')])
        elif path == "/quit":
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            threading.Thread(target=self.server.shutdown, daemon=True).start()
        else:
            self.send_error(404)


def watch_parent(server, parent):
    deadline = time.time() + 300
    while os.getppid() == parent and time.time() < deadline:
        time.sleep(0.5)
    os._exit(0)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.daemon_threads = True
    threading.Thread(target=watch_parent, args=(server, os.getppid()), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
