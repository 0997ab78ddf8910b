#!/usr/bin/python3
"""Local stand-in for the web services the host talks to.

Starts, all on 127.0.0.1 and on free ports:
  * an HTTPS server with a certificate from a throw-away test authority made at start-up,
  * the same server over plain HTTP,
  * a forward proxy (CONNECT tunnels to the HTTPS server; plain-HTTP requests answered itself),
  * a plain-HTTP control port where tests add routes and read the request log.

When ready it prints one JSON line on standard output:
  {"https_port": N, "http_port": N, "proxy_port": N, "control_port": N, "ca_file": "...",
   "cert_file": "..."}
(cert_file: the server's own certificate, for clients that accept it by name instead of
trusting the authority.)
and it stops when its standard input closes, so it never outlives the test that started it.

Routes (JSON objects; the newest matching route wins):
  host          match the Host header without its port (optional)
  path          exact path, without the query
  path_prefix   instead of path: every path that begins with it
  query         exact raw query string (optional)
  status        default 200
  headers       extra response headers
  body | body_file (relative to --fixtures) | body_hex | body_repeat {"text", "count"}
  delay_ms      wait before the head
  trickle       {"interval_ms", "chunk"}: head at once, then the body a chunk at a time
  hang          true: read the request, never answer
  endless       hex bytes sent again and again after the body, without a length, until the
                client leaves
  redirects     N: answer N redirects in a row (via ?hop=k) before sending to "then"
  then          where the last redirect points
  location      a Location header for a single redirect-like answer
  OPTIONS       every preflight is answered allowing any origin (routes add
                "Access-Control-Allow-Origin" through headers themselves)
  sse           a list of steps answered as a chunked event stream (text/event-stream):
                  {"raw": text} or {"hex": bytes}  one chunk, flushed at once
                  {"sleep_ms": N}                  a pause
                  {"gate": name}                   wait until POST /release names the gate
                  {"cut": true}                    close without the last (empty) chunk
                  {"hold": true}                   stay silent until the client leaves
The log entries hold method, host, target, scheme, peer_port (one per connection), headers and,
for a POST, its body.

Control port: POST /routes (a route or a list), POST /reset, GET /log, GET /proxy-log (request
lines the proxy saw), GET /closed (peer ports of connections the client has closed),
POST /release ({"gate": name} opens that gate; without a name every gate waited on).
"""

import argparse
import json
import os
import select
import shutil
import socket
import socketserver
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from test_authority import make_certificates

DEFAULT_HOSTS = ["query1.finance.yahoo.com", "api.coingecko.com", "localhost", "fake.test",
                 "api.anthropic.com", "api.openai.com", "generativelanguage.googleapis.com"]

STOP = threading.Event()


class State:
    def __init__(self, fixtures):
        self.fixtures = fixtures
        self.lock = threading.Lock()
        self.routes = []
        self.log = []
        self.proxy_log = []
        self.closed = []  # peer ports of connections that have ended
        self.gates = {}  # name -> threading.Event

    def add(self, routes):
        with self.lock:
            self.routes.extend(routes if isinstance(routes, list) else [routes])

    def reset(self):
        with self.lock:
            self.routes.clear()
            self.log.clear()
            self.proxy_log.clear()
            self.closed.clear()
            for gate in self.gates.values():
                gate.set()  # nobody may stay parked on a gate of an earlier test
            self.gates.clear()

    def gate(self, name):
        with self.lock:
            return self.gates.setdefault(name, threading.Event())

    def release(self, name=None):
        with self.lock:
            gates = [self.gates.setdefault(name, threading.Event())] if name else list(self.gates.values())
        for gate in gates:
            gate.set()

    def find(self, host, path, query):
        with self.lock:
            for r in reversed(self.routes):
                if r.get("host") not in (None, host):
                    continue
                if "path_prefix" in r:
                    if not path.startswith(r["path_prefix"]):
                        continue
                elif r.get("path") != path:
                    continue
                if "query" in r and r["query"] != query:
                    continue
                return dict(r)
        return None

    def body_of(self, route):
        if "body_file" in route:
            with open(os.path.join(self.fixtures, route["body_file"]), "rb") as f:
                return f.read()
        if "body_hex" in route:
            return bytes.fromhex(route["body_hex"])
        if "body_repeat" in route:
            repeat = route["body_repeat"]
            return repeat.get("text", "a").encode() * int(repeat["count"])
        body = route.get("body", "")
        if isinstance(body, (dict, list)):
            return json.dumps(body).encode()
        return body.encode()


class ServiceHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Head and body go out in separate writes; with Nagle on, a reused connection would wait
    # for the client's delayed acknowledgement (about 40 ms) before sending the body.
    disable_nagle_algorithm = True
    state = None  # set per server class

    def log_message(self, *args):
        pass

    def finish(self):
        super().finish()
        with self.state.lock:
            self.state.closed.append(self.client_address[1])

    def do_GET(self):
        self.serve()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.serve(self.rfile.read(length) if length else b"")

    def do_OPTIONS(self):
        # A page's cross-origin preflight: any origin, method and header is allowed here.
        self.answer(204, {"Access-Control-Allow-Origin": "*",
                          "Access-Control-Allow-Methods": "GET, POST",
                          "Access-Control-Allow-Headers": self.headers.get(
                              "Access-Control-Request-Headers", "*"),
                          "Access-Control-Max-Age": "600"}, b"")

    def serve(self, body=None):
        host = self.headers.get("Host") or ""
        host = host[:host.find("]") + 1] if host.startswith("[") else host.split(":", 1)[0]
        split = urllib.parse.urlsplit(self.path)
        entry = {
            "method": self.command, "host": self.headers.get("Host"), "target": self.path,
            "scheme": "https" if isinstance(self.connection, ssl.SSLSocket) else "http",
            "peer_port": self.client_address[1],
            "headers": [[k, v] for k, v in self.headers.items()],
        }
        if body is not None:
            entry["body"] = body.decode("utf-8", "replace")
        with self.state.lock:
            self.state.log.append(entry)
        route = self.state.find(host, split.path, split.query)
        if route is None:
            return self.answer(404, {"Content-Type": "text/plain"}, b"no route\n")
        if route.get("hang"):
            STOP.wait()
            self.close_connection = True
            return
        if route.get("delay_ms"):
            if STOP.wait(route["delay_ms"] / 1000.0):
                return
        if "redirects" in route:
            return self.redirect_chain(route, split)
        if "sse" in route:
            return self.event_stream(route)
        if "endless" in route:
            return self.endless(route)
        headers = {"Content-Type": "application/json"}
        headers.update(route.get("headers", {}))
        if "location" in route:
            headers["Location"] = route["location"]
        body = self.state.body_of(route)
        self.answer(int(route.get("status", 200)), headers, body, route.get("trickle"))

    def redirect_chain(self, route, split):
        hop = int(urllib.parse.parse_qs(split.query).get("hop", ["0"])[0])
        total = int(route["redirects"])
        if hop + 1 < total:
            target = split.path + "?hop=" + str(hop + 1)
        else:
            target = route.get("then", "/")
        self.answer(int(route.get("status", 302)), {"Location": target, "Content-Type": "text/plain"},
                    b"moved\n")

    def client_gone(self, timeout):
        """True once the client has closed its side; waits at most `timeout` seconds."""
        try:
            ready, _, _ = select.select([self.connection], [], [], timeout)
            if not ready:
                return False
            return not self.connection.recv(1)
        except (ssl.SSLError, OSError):
            return True

    def pause_or_gone(self, seconds):
        """Waits `seconds`; True early when the bench stops or the client has closed its side."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if STOP.is_set() or self.client_gone(min(left, 0.1)):
                return True
        return STOP.is_set()

    def event_stream(self, route):
        self.send_response(int(route.get("status", 200)))
        headers = {"Content-Type": "text/event-stream", "Cache-Control": "no-cache"}
        headers.update(route.get("headers", {}))
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.close_connection = True
        try:
            self.wfile.flush()
            for step in route["sse"]:
                if "raw" in step or "hex" in step:
                    data = bytes.fromhex(step["hex"]) if "hex" in step else step["raw"].encode()
                    if data:
                        self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")
                        self.wfile.flush()
                elif "sleep_ms" in step:
                    if STOP.wait(step["sleep_ms"] / 1000.0):
                        return
                elif "gate" in step:
                    gate = self.state.gate(step["gate"])
                    while not gate.wait(0.05):
                        if STOP.is_set() or self.client_gone(0):
                            return
                elif step.get("cut"):
                    return
                elif step.get("hold"):
                    while not STOP.is_set() and not self.client_gone(0.1):
                        pass
                    return
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def endless(self, route):
        self.send_response(int(route.get("status", 200)))
        for k, v in route.get("headers", {}).items():
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.close_connection = True
        block = bytes.fromhex(route["endless"]) * max(1, 65536 // max(1, len(route["endless"]) // 2))
        try:
            self.end_headers()
            self.wfile.write(self.state.body_of(route))
            while not STOP.is_set():
                self.wfile.write(block)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def answer(self, status, headers, body, trickle=None):
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(body)))
        try:
            # The headers go out here; a client that left before its answer is no fault of the fake.
            self.end_headers()
            if status in (204, 304):
                pass
            elif trickle:
                chunk = int(trickle.get("chunk", 1))
                pause = trickle.get("interval_ms", 500) / 1000.0
                for i in range(0, len(body), chunk):
                    self.wfile.write(body[i:i + chunk])
                    self.wfile.flush()
                    # A client that has left is noticed at once, not at the next failed write.
                    if self.pause_or_gone(pause):
                        self.close_connection = True
                        return
            else:
                self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, handler, tls=None):
        super().__init__(("127.0.0.1", 0), handler)
        self.tls = tls

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread, so a client that never
        # completes it holds up nobody else.
        if self.tls is not None:
            try:
                request.settimeout(30)
                request = self.tls.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


class ProxyHandler(socketserver.BaseRequestHandler):
    state = None
    upstream_port = 0

    def handle(self):
        conn = self.request
        head = b""
        while b"\r\n\r\n" not in head:
            data = conn.recv(4096)
            if not data:
                return
            head += data
            if len(head) > 65536:
                return
        head, _, rest = head.partition(b"\r\n\r\n")
        request_line = head.split(b"\r\n", 1)[0].decode("latin-1")
        with self.state.lock:
            self.state.proxy_log.append(request_line)
        method, target = (request_line.split(" ") + ["", ""])[:2]
        if method == "CONNECT":
            upstream = socket.create_connection(("127.0.0.1", self.upstream_port))
            conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            self.pipe(conn, upstream)
            return
        body = ("proxied " + target + "\n").encode()
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                     b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)

    @staticmethod
    def pipe(a, b):
        socks = [a, b]
        try:
            while not STOP.is_set():
                ready, _, _ = select.select(socks, [], [], 0.5)
                for s in ready:
                    data = s.recv(65536)
                    if not data:
                        return
                    (b if s is a else a).sendall(data)
        except OSError:
            pass
        finally:
            b.close()


class ThreadingTCP(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None

    def log_message(self, *args):
        pass

    def reply(self, value, status=200):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with self.state.lock:
            if self.path == "/log":
                return self.reply(list(self.state.log))
            if self.path == "/proxy-log":
                return self.reply(list(self.state.proxy_log))
            if self.path == "/closed":
                return self.reply(list(self.state.closed))
        self.reply({"error": "unknown"}, 404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        data = self.rfile.read(length) if length else b""
        if self.path == "/routes":
            try:
                self.state.add(json.loads(data))
            except ValueError as e:
                return self.reply({"error": str(e)}, 400)
            return self.reply({"ok": True})
        if self.path == "/reset":
            self.state.reset()
            return self.reply({"ok": True})
        if self.path == "/release":
            try:
                name = (json.loads(data) if data else {}).get("gate")
            except ValueError as e:
                return self.reply({"error": str(e)}, 400)
            self.state.release(name)
            return self.reply({"ok": True})
        self.reply({"error": "unknown"}, 404)


def serve(server):
    t = threading.Thread(target=server.serve_forever, daemon=True)
    t.start()
    return server


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixtures", default=os.path.join(here, "fixtures"))
    parser.add_argument("--hosts", default=",".join(DEFAULT_HOSTS),
                        help="comma-separated names the certificate is valid for")
    parser.add_argument("--routes", help="a JSON file with routes to load at start")
    args = parser.parse_args()

    workdir = tempfile.mkdtemp(prefix="nimbara-fake-")
    try:
        ca, cert, key = make_certificates(workdir, [h for h in args.hosts.split(",") if h])
        state = State(args.fixtures)
        if args.routes:
            with open(args.routes) as f:
                state.add(json.load(f))

        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(cert, key)

        handler = type("Handler", (ServiceHandler,), {"state": state})
        https = serve(Server(handler, tls))
        http = serve(Server(handler))
        proxy_handler = type("Proxy", (ProxyHandler,), {
            "state": state, "upstream_port": https.server_address[1]})
        proxy = serve(ThreadingTCP(("127.0.0.1", 0), proxy_handler))
        control = serve(Server(type("Control", (ControlHandler,), {"state": state})))

        print(json.dumps({
            "https_port": https.server_address[1], "http_port": http.server_address[1],
            "proxy_port": proxy.server_address[1], "control_port": control.server_address[1],
            "ca_file": ca, "cert_file": cert,
        }), flush=True)

        while sys.stdin.buffer.read(4096):
            pass
        STOP.set()
        for s in (https, http, proxy, control):
            s.shutdown()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
