#!/usr/bin/env python3
"""A small HTTP proxy on 127.0.0.1 for tests: CONNECT tunnels and plain forwarding of absolute-URI
requests, to loopback targets only. The first line on standard output is "PORT <n>"; then one line
"REQUEST <request line>" for each request, before it is answered. Ends when standard input closes.
"""

import ipaddress
import select
import socket
import socketserver
import sys
import threading
import urllib.parse

LOCK = threading.Lock()


def loopback(host: str) -> bool:
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return host == "localhost"


def report(line: str) -> None:
    with LOCK:
        sys.stdout.write("REQUEST " + line + "\n")
        sys.stdout.flush()


def relay(a: socket.socket, b: socket.socket) -> None:
    sockets = [a, b]
    while True:
        ready, _, _ = select.select(sockets, [], [], 30)
        if not ready:
            return
        for source in ready:
            data = source.recv(65536)
            if not data:
                return
            (b if source is a else a).sendall(data)


class Handler(socketserver.StreamRequestHandler):
    def answer(self, status: str) -> None:
        body = status.encode("ascii")
        self.wfile.write(b"HTTP/1.1 " + body + b"\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                         % len(body) + body)

    def handle(self) -> None:
        line = self.rfile.readline(65537).decode("latin-1").rstrip("\r\n")
        headers = []
        while True:
            header = self.rfile.readline(65537)
            if header in (b"\r\n", b"\n", b""):
                break
            headers.append(header)
        report(line)
        parts = line.split(" ")
        if len(parts) != 3:
            self.answer("400 Bad Request")
            return
        method, target, version = parts
        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            path = None
        else:
            url = urllib.parse.urlsplit(target)
            if url.scheme != "http" or not url.hostname:
                self.answer("400 Bad Request")
                return
            host, port = url.hostname, url.port or 80
            path = url.path or "/"
            if url.query:
                path += "?" + url.query
        host = host.strip("[]")
        if not loopback(host):
            self.answer("403 Forbidden")
            return
        try:
            upstream = socket.create_connection((host, int(port)), timeout=5)
        except (OSError, ValueError):
            self.answer("502 Bad Gateway")
            return
        with upstream:
            if path is None:
                self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
            else:
                kept = [h for h in headers
                        if not h.lower().startswith((b"proxy-", b"connection:"))]
                upstream.sendall(("%s %s %s\r\n" % (method, path, version)).encode("latin-1")
                                 + b"".join(kept) + b"Connection: close\r\n\r\n")
            self.wfile.flush()
            try:
                relay(self.connection, upstream)
            except OSError:
                pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main() -> int:
    server = Server(("127.0.0.1", 0), Handler)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
