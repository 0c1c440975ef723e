#!/usr/bin/env python3
"""A node_exporter that misbehaves on request, for the hosts' fault tests.

    fake_exporter.py --port N --metrics FILE --mode-file FILE --stats FILE [--tls CERT KEY]

Every request reads the mode file afresh, so a test changes the behaviour
between two requests by writing one word into it:

    good            the metrics file, as node_exporter sends it
    slow            the metrics after 30 s
    garbage         200 and bytes that are no exposition text
    error           500
    huge-length     200 declaring 100 MiB, then streaming them
    huge-stream     200 without a length, streaming 100 MiB until the peer leaves
    redirect-other  302 to the same server under another host name (localhost)
    redirect-same   302 to /moved on this host, which serves the metrics
    auth            the metrics for "Authorization: Bearer s3cr3t", else 401
    prom-error      400 and a Prometheus server's own error, as for a bad query

After every request the stats file holds, as JSON: requests per Host header,
and the bytes the last huge answer got out before the peer left.
"""
import argparse
import http.server
import json
import os
import ssl
import threading
import time

HUGE = 100 * 1024 * 1024
PROM_ERROR = b'{"status":"error","errorType":"bad_data","error":"1:6: parse error: unexpected \\"}\\""}'
CHUNK = 64 * 1024


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.by_host = {}
        self.huge_sent = 0
        with open(args.metrics, "rb") as f:
            self.metrics = f.read()

    def mode(self):
        try:
            with open(self.args.mode_file) as f:
                return f.read().strip() or "good"
        except OSError:
            return "good"

    def record(self, host, huge_sent=None):
        with self.lock:
            self.by_host[host] = self.by_host.get(host, 0) + 1
            if huge_sent is not None:
                self.huge_sent = huge_sent
            tmp = self.args.stats + ".tmp"
            with open(tmp, "w") as f:
                json.dump({"by_host": self.by_host, "huge_sent": self.huge_sent}, f)
            os.replace(tmp, self.args.stats)


def handler_for(state):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send_body(self, status, body, content_type="text/plain; version=0.0.4; charset=utf-8"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def stream_huge(self, declare_length):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            if declare_length:
                self.send_header("Content-Length", str(HUGE))
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            line = b"node_filler_metric{a=\"" + b"x" * 100 + b"\"} 1\n"
            chunk = line * (CHUNK // len(line))
            sent = 0
            try:
                while sent < HUGE:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                pass
            return sent

        def do_GET(self):
            host = self.headers.get("Host", "")
            mode = state.mode()
            if mode in ("huge-length", "huge-stream"):
                sent = self.stream_huge(mode == "huge-length")
                state.record(host, sent)
                return
            state.record(host)
            if mode == "slow":
                time.sleep(30)
                self.send_body(200, state.metrics)
            elif mode == "garbage":
                self.send_body(200, b"\x00\x01hello, this is not what you asked for\n\xff\xfe")
            elif mode == "error":
                self.send_body(500, b"broken\n")
            elif mode == "prom-error":
                self.send_body(400, PROM_ERROR, "application/json")
            elif mode == "redirect-other":
                self.send_response(302)
                self.send_header("Location", "http://localhost:%d/metrics" % state.args.port)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif mode == "redirect-same" and self.path != "/moved":
                self.send_response(302)
                self.send_header("Location", "/moved")
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif mode == "auth" and self.headers.get("Authorization") != "Bearer s3cr3t":
                self.send_body(401, b"who are you\n")
            else:
                self.send_body(200, state.metrics)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--metrics", required=True)
    parser.add_argument("--mode-file", required=True)
    parser.add_argument("--stats", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    state = State(args)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler_for(state))
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
