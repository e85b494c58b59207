#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the update tests.

It answers each GET from a table of routes that the test writes (routes.json in the work
folder, read again for every request) and records every request it gets, one JSON line each,
in requests.jsonl. It prints its port on the first line of its output, and ends when its
parent process is gone or after --lifetime seconds, whichever comes first.

A route (all keys optional):
  status     the answer's status (200)
  body       the body as text, or
  file       a file whose bytes are the body
  length     the Content-Length to announce; null announces none (the body ends with the connection)
  send       how many body bytes to really send (all)
  headers    further headers, an object
  stall      seconds to wait before answering at all, then close (bounded by the lifetime)
  drip       [bytes, milliseconds]: send the body in pieces, one piece per interval
  hold       seconds to keep the connection open after the body (bounded by the lifetime)
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse

work = None
stopping = threading.Event()
log_lock = threading.Lock()


def load_routes():
    try:
        with open(os.path.join(work, "routes.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def record(handler, path, query):
    entry = {
        "path": path,
        "query": query,
        "headers": {k: v for k, v in handler.headers.items()},
        "time": time.time(),
    }
    with log_lock:
        with open(os.path.join(work, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")
            f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        record(self, parsed.path, parsed.query)
        route = load_routes().get(parsed.path)

        if route is None:
            self.send_error(404)
            return

        if "stall" in route:
            stopping.wait(float(route["stall"]))
            return

        if "file" in route:
            with open(route["file"], "rb") as f:
                size = os.fstat(f.fileno()).st_size
                self.answer(route, size, lambda count: self.send_file(f, count))
        else:
            body = route.get("body", "").encode("utf-8")
            self.answer(route, len(body), lambda count: self.send_bytes(body[:count], route.get("drip")))

    def answer(self, route, size, send_body):
        self.send_response(int(route.get("status", 200)))
        for key, value in route.get("headers", {}).items():
            self.send_header(key, str(value))
        length = route.get("length", size)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()
        try:
            send_body(min(size, int(route.get("send", size))))
            if "hold" in route:
                stopping.wait(float(route["hold"]))
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_file(self, f, count):
        sent = 0
        while sent < count and not stopping.is_set():
            sent += self.connection.sendfile(f, offset=sent, count=count - sent) or 0
            if sent == 0:
                break

    def send_bytes(self, data, drip):
        if not drip:
            self.wfile.write(data)
            return
        piece, interval = int(drip[0]), float(drip[1]) / 1000.0
        for start in range(0, len(data), piece):
            if stopping.wait(interval):
                return
            self.wfile.write(data[start:start + piece])
            self.wfile.flush()


def watch_parent(parent, lifetime, server):
    deadline = time.time() + lifetime
    while time.time() < deadline and os.getppid() == parent:
        time.sleep(0.2)
    stopping.set()
    server.shutdown()


def main():
    global work
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    work = args.work

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    print(server.server_address[1], flush=True)
    threading.Thread(target=watch_parent, args=(os.getppid(), args.lifetime, server), daemon=True).start()
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()
