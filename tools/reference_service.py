#!/usr/bin/env python3
"""Reference service for the Qelv login client, on loopback only.

It checks every request of the client on its own (escapes, parameter order, signatures), answers
the check-pass request with an envelope and a command list chosen by the caller, serves the browser
login, help and announcement pages, and records every request it got. Python standard library only,
so that it shares nothing with the client.

    reference_service.py [--bind ADDR]... [--port N] [--tls-cert PEM --tls-key PEM]
                         [--sign-constant C] [--offsets "a;b;..."]
    reference_service.py verify-url URL --password P [--sign-constant C] [--offsets ...]

With --tls-cert and --tls-key it speaks HTTPS, and "{base}" below begins with "https://". A
connection that opens with plain HTTP there is closed unanswered and recorded as kind "plain"; a
TLS handshake that fails (the client refused the certificate) is recorded as kind "handshake", with
its reason. The control requests then go to a plain port of their own on 127.0.0.1, printed as a
third line "CONTROL <n>"; any other request there is recorded as "plain" too and answered 404.

The first line on standard output is "PORT <n>", the second "TOKEN <t>": a random token that every
/control/ request but health must carry in the header "X-Control-Token", so that no other local
process can read the records or script the replies. Control, for tests (JSON bodies):
    POST /control/replies   a list of replies for the next check-pass requests, in order
    POST /control/push      one more reply
    POST /control/default   the reply used when the list is empty (null: the built-in one)
    POST /control/reset     forget replies and recorded requests
    GET  /control/requests  the recorded requests (check-pass passwords only as "***" and their MD5);
                            with "?kind=K" only those of that kind
    POST /control/verify    {"url": U, "password": P}: what verify-url says of U (P's bytes as the
                            characters U+0000 to U+00FF)
    POST /control/instance  {} or {"tls_cert": PEM, "tls_key": PEM}: one more service like this one
                            (the same addresses, a free port), with records, replies and a token of
                            its own, so that tests that run side by side never meet; answers
                            {"port": n, "token": t} and with TLS "control": n
    POST /control/close     ends a service that /control/instance started
A reply is one of:
    {"reply": "finish:..."}        the text in the envelope ("{base}" = http://<Host>, "{time}",
                                   "{target}" = the request's own path and query)
    {"raw": "..."} / {"raw_hex": "..."}   the page as given, no envelope
    {"fault": "stall" | "stall_body" | "error500" | "no_markers" | "error_text" | "big" | "nul"
              | "empty" | "drop" | "redirect" | "trickle" | "cut" | "reset" | "bad_chunk" | "bytes",
     "seconds": 30, "text": "...", "location": "...", "head": false, "keep": n, "size": n}
    ("trickle": a byte every 0.1 s for "seconds", in a header line with "head", else in the body;
    then the rest of a normal reply)
    ("cut", "reset", "bad_chunk": the envelope of "finish:info=cut", or its first "keep" bytes, after
    headers that promise more; then the connection is closed, reset, or sent a broken chunk)
    ("bytes": a body of "size" bytes, byte i being (i + 1) % 256, NUL bytes among them)
"""

import argparse
import base64
import hashlib
import hmac
import html
import ipaddress
import json
import secrets
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEFAULT_SIGN_CONSTANT = "qelv-sign-12"
DEFAULT_OFFSETS = "3;7;11;2;5;13;17;1;9;4"
DEFAULT_BINDS = ["127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"]
VERSION = b"2.62"
BEGIN = b"<!-----begin----->"
END = b"<!-----end----->"
UNRESERVED = frozenset(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~")
UPPER_HEX = frozenset(b"0123456789ABCDEF")
BIG_SIZE = 200000

CHECKPASS_KEYS = ["UserName", "PassWord", "PcId", "PcName", "cpuId", "hdId", "netId", "Ver",
                  "PcType", "Sign"]
CHECKPASS_UNESCAPED = {"Sign"}
LOGIN_KEYS = ["xb", "UserName", "Time", "PcName", "Ver", "PcType", "Sign"]
LOGINA_KEYS = ["xb", "UserName", "Time", "PcName", "Ver", "PcType", "hdId", "cpuId", "netId",
               "PcId", "Sign"]
FALLBACK_KEYS = ["UserName", "PcName", "Ver", "PcType", "hdId", "cpuId", "netId", "PcId", "Sign"]
LOGIN_UNESCAPED = {"xb", "Time", "PcId", "Sign"}


# ---------------------------------------------------------------- signing, written independently

def md5hex(data: bytes) -> bytes:
    return hashlib.md5(data).hexdigest().encode("ascii")


def parse_offsets(text: str) -> list:
    # "," as well, for command lines that cannot carry a ";" (CTest's).
    offsets = [int(x) for x in text.replace(",", ";").split(";")]
    if len(offsets) != 10 or any(o <= 0 for o in offsets):
        raise ValueError("ten positive offsets are needed")
    return offsets


def sign_key(constant: bytes, offsets: list) -> bytes:
    digest = md5hex(constant)
    return bytes((b + offsets[i % 10]) & 0xFF for i, b in enumerate(digest))


# ---------------------------------------------------------------- query parsing

def split_layout(query: bytes, keys: list):
    """Splits `query` by a fixed layout key1=..&key2=..; values may hold '&' (unescaped ones).

    Returns a dict of raw values, or None when the layout does not match."""
    first = keys[0].encode() + b"="
    if not query.startswith(first):
        return None
    values = {}
    pos = len(first)
    for i, key in enumerate(keys):
        if i + 1 < len(keys):
            marker = b"&" + keys[i + 1].encode() + b"="
            end = query.find(marker, pos)
            if end < 0:
                return None
            values[key] = query[pos:end]
            pos = end + len(marker)
        else:
            values[key] = query[pos:]
    return values


def escape_problem(raw: bytes, secret=False):
    """A value escaped by the client holds unreserved bytes and %XX (upper-case) only."""
    i = 0
    while i < len(raw):
        b = raw[i]
        if b == 0x25:
            pair = raw[i + 1:i + 3]
            if len(pair) != 2 or any(c not in UPPER_HEX for c in pair):
                return "'%' not followed by two upper-case hexadecimal digits"
            i += 3
            continue
        if b not in UNRESERVED:
            return "a byte not escaped" if secret else "byte 0x%02X not escaped" % b
        i += 1
    return None


# Windows code page 936 as the client's converter has it. Python's "gbk" (and its alias "cp936")
# lacks the single bytes 0x80 and 0xFF and the user-defined areas, so it is used for nothing that
# decides; GB18030 holds the same two-byte areas and serves for display.
CP936_SINGLE = {0x80: "\u20ac", 0xFF: "\uf8f5"}


def cp936_units(data: bytes):
    """Splits CP936 bytes into characters; yields (bytes, well_formed)."""
    i = 0
    while i < len(data):
        b = data[i]
        if b < 0x80 or b in CP936_SINGLE:
            yield data[i:i + 1], True
            i += 1
        elif i + 1 < len(data) and 0x40 <= data[i + 1] <= 0xFE and data[i + 1] != 0x7F:
            yield data[i:i + 2], True
            i += 2
        else:
            yield data[i:i + 1], False
            i += 1


def show(data: bytes) -> str:
    """CP936 bytes as text, for records and messages only: credentials are compared as bytes."""
    out = []
    for unit, ok in cp936_units(data):
        if not ok:
            out.append("\ufffd")
        elif len(unit) == 1:
            out.append(CP936_SINGLE.get(unit[0], chr(unit[0])))
        else:
            out.append(unit.decode("gb18030", errors="replace"))
    return "".join(out)


def to_cp936(text: str) -> bytes:
    """Text as the client's converter writes it; UnicodeEncodeError for what CP936 lacks."""
    out = b""
    for c in text:
        single = [b for b, t in CP936_SINGLE.items() if t == c]
        if single:
            out += bytes(single)
            continue
        try:
            out += c.encode("gbk")
        except UnicodeEncodeError:
            unit = c.encode("gb18030")  # a user-defined area
            if len(unit) != 2:
                raise
            out += unit
    return out


def redact_password(query: bytes) -> bytes:
    """A check-pass query with every password value replaced by "***", for records and messages."""
    marker = b"PassWord="
    out, pos = b"", 0
    while True:
        start = query.find(marker, pos)
        if start < 0:
            return out + query[pos:]
        start += len(marker)
        end = query.find(b"&PcId=", start)
        if end < 0:
            end = len(query)
        out += query[pos:start] + b"***"
        pos = end


def is_cp936(data: bytes) -> bool:
    return all(ok for _, ok in cp936_units(data))


def check_checkpass(query: bytes, key: bytes):
    """Returns (params, problems) for the raw query of a check-pass request."""
    problems = []
    raw = split_layout(query, CHECKPASS_KEYS)
    if raw is None:
        return {}, ["parameters missing or out of order: " + show(redact_password(query))]
    values = {}
    for name in CHECKPASS_KEYS:
        if name not in CHECKPASS_UNESCAPED:
            problem = escape_problem(raw[name], secret=name == "PassWord")
            if problem:
                problems.append("%s: %s" % (name, problem))
        values[name] = urllib.parse.unquote_to_bytes(raw[name])
    u, p = values["UserName"], values["PassWord"]
    if not u or not p:
        problems.append("empty user name or password")
    if u != u.strip(bytes(range(0x21))) or p != p.strip(bytes(range(0x21))):
        problems.append("user name or password not trimmed")
    for name in ("UserName", "PassWord", "PcName"):
        if not is_cp936(values[name]):
            problems.append("%s: not GBK" % name)
    if values["Ver"] != VERSION:
        problems.append("Ver is not 2.62")
    if not values["PcType"].isdigit():
        problems.append("PcType is not a decimal number")
    expected = md5hex(key + VERSION + values["PcId"] + p + u)
    if values["Sign"] != expected:
        problems.append("Sign does not match")
    return values, problems


def decode_login_query(text: bytes):
    """The query bytes of a browser-login URL: Base64 with its padding cut off."""
    if text.startswith(b"&"):
        text = text[1:]
    text = text + b"=" * (-len(text) % 4)
    return base64.b64decode(text, validate=True)


def check_login_query(query: bytes, password_md5: bytes, key: bytes):
    """Checks a decoded browser-login query against md5hex of the user's password.

    Returns (kind, params, problems)."""
    for kind, keys in (("loginA_url", LOGINA_KEYS), ("login_url", LOGIN_KEYS),
                       ("fallback", FALLBACK_KEYS)):
        raw = split_layout(query, keys)
        if raw is None:
            continue
        problems = []
        values = {}
        for name in keys:
            if name not in LOGIN_UNESCAPED:
                problem = escape_problem(raw[name])
                if problem:
                    problems.append("%s: %s" % (name, problem))
                values[name] = urllib.parse.unquote_to_bytes(raw[name])
            else:
                values[name] = raw[name]
        if "xb" in values and values["xb"] != b"2":
            problems.append("xb is not 2")
        if values["Ver"] != VERSION:
            problems.append("Ver is not 2.62")
        u = values["UserName"]
        if password_md5 is None:
            problems.append("no password known for this user")
        else:
            data = key + u + password_md5
            if kind != "fallback":
                data += values["Time"]
            if values["Sign"] != md5hex(data):
                problems.append("Sign does not match")
        return kind, values, problems
    return None, {}, ["not a browser-login query: " + show(query)]


def verify_login_url(url: str, password: bytes, key: bytes) -> dict:
    """Checks a browser-login URL as the client hands it to the browser."""
    parts = url.split("?", 1)
    if len(parts) != 2:
        return {"valid": False, "problems": ["no query"]}
    try:
        query = decode_login_query(parts[1].encode("latin-1"))
    except (ValueError, UnicodeEncodeError) as error:
        return {"valid": False, "problems": ["query is not Base64: %s" % error]}
    kind, values, problems = check_login_query(query, md5hex(password), key)
    return {"valid": not problems, "kind": kind, "query": show(query),
            "query_hex": query.hex(), "params": {k: show(v) for k, v in values.items()},
            "problems": problems}


# ---------------------------------------------------------------- pages

def page(title: str, body: str) -> bytes:
    text = """<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=GBK">
<title>%s</title>
<style>
body { margin: 0; font: 13px "SimSun", "Noto Sans CJK SC", sans-serif; color: #333;
       background: #f6f7fb; }
.box { max-width: 640px; margin: 40px auto; background: #fff; border: 1px solid #d9dcea;
       border-radius: 8px; padding: 24px 32px; box-shadow: 0 2px 8px rgba(85,91,165,.15); }
h1 { font-size: 20px; color: #555ba5; margin: 0 0 12px; }
.ok { color: #2e7d32; } .bad { color: #c62828; }
code { background: #f0f1f7; padding: 1px 4px; border-radius: 3px; }
</style></head><body><div class="box">%s</div></body></html>
""" % (title, body)
    return text.encode("gbk", errors="xmlcharrefreplace")


ANNOUNCEMENT = """<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=GBK">
<title>柯澜箱包网公告</title>
<style>
html, body { margin: 0; height: 100%; overflow: hidden; }
body { font: 12px "SimSun", "Noto Sans CJK SC", sans-serif; color: #444;
       background: linear-gradient(135deg, #ffffff 0%, #eef0fa 100%); }
.head { background: #555ba5; color: #fff; padding: 5px 12px; font-weight: bold;
        letter-spacing: 2px; }
.head span { float: right; font-weight: normal; letter-spacing: 0; opacity: .85; }
ul { margin: 6px 0 0; padding: 0 12px 0 28px; }
li { line-height: 21px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
li b { color: #d84315; }
.date { color: #999; float: right; margin-left: 8px; }
</style></head><body>
<div class="head">网站公告 <span>柯澜箱包网</span></div>
<ul>
<li><span class="date">今日</span><b>[新品]</b> 春季新款女包、休闲鞋已全部上架，欢迎选购。</li>
<li><span class="date">本周</span><b>[通知]</b> 电信、网通、铁通镜像站点已开通，可在“高级”中选择。</li>
<li><span class="date">本月</span>批发客户请联系客服开通会员价格，订单满额包邮。</li>
<li><span class="date">本月</span>请妥善保管帐号密码，客服人员不会向您索取密码。</li>
</ul>
</body></html>
""".encode("gbk")

HELP = page("帮助中心", """<h1>柯澜箱包网客户端帮助</h1>
<p>1. 输入帐号和密码后点击“登录”，客户端会验证您的帐号，并在浏览器中打开会员中心。</p>
<p>2. 点击“高级”可以选择线路（主站、电信、网通、铁通）和浏览器，并测试各线路的速度。</p>
<p>3. 勾选“记住密码”后，下次启动时会自动填写密码。</p>
<p>如有问题，请联系客服：<code>service@qelv.example</code></p>""")


# ---------------------------------------------------------------- the service

class ServiceState:
    def __init__(self, key: bytes, binds=None):
        self.key = key
        self.binds = binds  # where further instances listen; None in an instance itself
        self.servers = []
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.replies = []
        self.default = None
        self.records = []
        self.password_md5s = {}  # the browser-login signature needs no more
        self.token = secrets.token_hex(16)
        self.times = set()

    def record(self, entry: dict) -> None:
        with self.lock:
            entry["seq"] = len(self.records) + 1
            self.records.append(entry)

    def next_reply(self):
        with self.lock:
            if self.replies:
                return self.replies.pop(0)
            return self.default

    def new_time(self) -> str:
        now = str(int(time.time()))
        with self.lock:
            self.times.add(now.encode())
        return now


def quote_item(item: str) -> str:
    if any(c in item for c in ' ,"') or any(ord(c) < 0x21 for c in item):
        return '"' + item.replace('"', '""') + '"'
    return item


def default_reply(base: str, server_time: str) -> str:
    items = ["info=欢迎使用柯澜箱包网！帐号验证通过，正在为您打开会员中心。",
             "update_remote_server_time=" + server_time,
             "login_url=" + base + "/login/rlogins.php"]
    return "finish:" + ",".join(quote_item(i) for i in items)


class Handler(BaseHTTPRequestHandler):
    server_version = "QelvReference/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):  # quiet: requests are recorded, not logged
        pass

    @property
    def state(self) -> ServiceState:
        return self.server.state

    # -- helpers
    def send(self, status: int, body: bytes, content_type="text/html; charset=GBK") -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def raw_target(self):
        target = self.path
        # A client that goes through a proxy names the whole URL; a server takes that form too.
        scheme, sep, rest = target.partition("://")
        if sep and scheme.lower() in ("http", "https"):
            ends = [i for i in (rest.find("/"), rest.find("?")) if i >= 0]
            target = rest[min(ends):] if ends else ""
            if not target.startswith("/"):
                target = "/" + target
        path, _, query = target.partition("?")
        return path, query.encode("latin-1")

    def base_record(self, kind: str) -> dict:
        path, query = self.raw_target()
        return {"kind": kind, "method": self.command, "path": path,
                "query": query.decode("latin-1"), "host": self.headers.get("Host", ""),
                "headers": [[k, v] for k, v in self.headers.items()],
                "local": self.connection.getsockname()[0], "time": time.time()}

    def control_allowed(self) -> bool:
        """Answers 403 unless the request carries the token printed at start."""
        given = self.headers.get("X-Control-Token", "").encode("utf-8", errors="replace")
        if hmac.compare_digest(given, self.state.token.encode("ascii")):
            return True
        self.close_connection = True
        self.send(403, b"control token missing or wrong", "text/plain")
        return False

    def stall(self, seconds: float) -> None:
        self.state.stop.wait(seconds)
        self.close_connection = True

    def trickle(self, seconds: float, in_head: bool) -> None:
        """Never stalls, yet takes its time: a byte every 0.1 s, then the rest of the reply."""
        self.close_connection = True
        pad = b"." * int(seconds * 10)
        page_bytes = self.envelope(b"finish:info=trickled")
        opening, closing = (b"X-Pad: ", b"\r\n\r\n") if in_head else (b"\r\n", b"")
        length = len(page_bytes) + (0 if in_head else len(pad))
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n"
                             b"Content-Length: %d\r\n" % length + opening)
            for _ in pad:
                self.wfile.write(b".")
                self.wfile.flush()
                if self.state.stop.wait(0.1):
                    return
            self.wfile.write(closing + page_bytes)
        except OSError:  # the client gave up
            pass

    def cut_short(self, kind: str, keep: int) -> None:
        """A reply that breaks off after its headers, when some or all of the page has gone out."""
        self.close_connection = True
        body = self.envelope(b"finish:info=cut")
        if keep >= 0:
            body = body[:keep]
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=GBK")
        if kind == "bad_chunk":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n" % len(body) + body + b"\r\nnot-a-size\r\n")
        else:
            self.send_header("Content-Length", str(len(body) + 1000))
            self.end_headers()
            self.wfile.write(body)
        self.wfile.flush()
        if kind == "reset":
            # Time for the client to read what was sent, then a reset instead of a close.
            self.state.stop.wait(0.3)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()

    def outside_control(self, path: str) -> bool:
        """On the control port only control requests are served: anything else is clear text
        that the client under test should never have sent."""
        if not self.server.control_only or path.startswith("/control/"):
            return False
        self.state.record({"kind": "plain", "path": path, "time": time.time()})
        self.send(404, b"control only", "text/plain")
        return True

    # -- routes
    def do_GET(self):
        path, query = self.raw_target()
        if self.outside_control(path):
            return
        if path == "/login/rcheckpass.php":
            self.checkpass(query)
        elif path == "/login/rlogins.php":
            self.browser_login(query)
        elif path == "/service/help.php":
            self.state.record(self.base_record("help"))
            self.send(200, HELP)
        elif path == "/templates/user/login_ad2.html":
            self.state.record(self.base_record("announcement"))
            self.send(200, ANNOUNCEMENT)
        elif path.startswith("/login/report"):
            entry = self.base_record("report")
            entry["pcid"] = show(urllib.parse.unquote_to_bytes(
                urllib.parse.parse_qs(query.decode("latin-1")).get("pcid", [""])[0]))
            self.state.record(entry)
            self.send(200, b"OK", "text/plain")
        elif path == "/control/requests":
            if not self.control_allowed():
                return
            kind = urllib.parse.parse_qs(query.decode("latin-1")).get("kind", [None])[0]
            with self.state.lock:
                records = [r for r in self.state.records if kind is None or r["kind"] == kind]
                body = json.dumps(records, ensure_ascii=False).encode("utf-8")
            self.send(200, body, "application/json; charset=utf-8")
        elif path == "/control/health":
            self.send(200, b"ok", "text/plain")
        else:
            self.state.record(self.base_record("other"))
            self.send(404, page("404", "<h1>404</h1><p>页面不存在。</p>"))

    def do_POST(self):
        path, _ = self.raw_target()
        if self.outside_control(path) or not self.control_allowed():
            return
        length = int(self.headers.get("Content-Length") or 0)
        try:
            data = json.loads(self.rfile.read(length) or b"null")
        except ValueError as error:
            self.send(400, str(error).encode(), "text/plain")
            return
        if path == "/control/instance":
            self.start_instance(data)
            return
        if path == "/control/close":
            self.close_instance()
            return
        if path == "/control/verify" and isinstance(data, dict):
            result = verify_login_url(str(data.get("url", "")),
                                      str(data.get("password", "")).encode("latin-1"),
                                      self.state.key)
            self.send(200, json.dumps(result, ensure_ascii=False).encode("utf-8"),
                      "application/json; charset=utf-8")
            return
        with self.state.lock:
            if path == "/control/replies" and isinstance(data, list):
                self.state.replies = list(data)
            elif path == "/control/push" and isinstance(data, dict):
                self.state.replies.append(data)
            elif path == "/control/default" and (data is None or isinstance(data, dict)):
                self.state.default = data
            elif path == "/control/reset":
                self.state.replies, self.state.default, self.state.records = [], None, []
            else:
                self.send(400, b"unknown control request", "text/plain")
                return
        self.send(200, b"ok", "text/plain")

    def start_instance(self, data):
        if self.state.binds is None or not isinstance(data, dict):
            self.send(400, b"instances start only from the first service", "text/plain")
            return
        try:
            tls = tls_context(data.get("tls_cert"), data.get("tls_key"))
            instance = ServiceState(self.state.key)
            port, control = listen(self.state.binds, 0, instance, tls)
        except (OSError, ValueError, ssl.SSLError) as error:
            self.send(500, str(error).encode(), "text/plain")
            return
        answer = {"port": port, "token": instance.token}
        if control:
            answer["control"] = control
        self.send(200, json.dumps(answer).encode(), "application/json")

    def close_instance(self):
        if self.state.binds is not None:
            self.send(400, b"the first service ends with its process", "text/plain")
            return
        self.send(200, b"ok", "text/plain")
        self.state.stop.set()
        threading.Thread(target=close_servers, args=(self.state.servers,), daemon=True).start()

    def checkpass(self, query: bytes):
        entry = self.base_record("checkpass")
        entry["query"] = redact_password(query).decode("latin-1")
        values, problems = check_checkpass(query, self.state.key)
        password = values.pop("PassWord", None)
        # Records go to tests only, and still never hold the password itself.
        entry["params"] = {k: show(v) for k, v in values.items()}
        entry["params_hex"] = {k: v.hex() for k, v in values.items()}
        if password is not None:
            entry["params"]["PassWord"] = "***"
            entry["password_md5"] = md5hex(password).decode("ascii")
        entry["valid"] = not problems
        entry["problems"] = problems
        if not problems:
            with self.state.lock:
                self.state.password_md5s[values["UserName"]] = md5hex(password)
        reply = self.state.next_reply()
        entry["reply"] = reply
        self.state.record(entry)

        base = self.server.scheme + "://" + self.headers.get("Host", "127.0.0.1")
        if reply is None:
            if problems:
                text = "请求校验失败：" + "；".join(problems)
            else:
                text = default_reply(base, self.state.new_time())
            self.send(200, self.envelope(text.encode("gbk", errors="replace")))
            return
        self.answer(reply, base)

    def envelope(self, reply: bytes) -> bytes:
        return (b"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                b"charset=GBK\"></head><body>" + BEGIN + reply + END + b"</body></html>")

    def answer(self, reply: dict, base: str):
        def text_of(name, fallback=""):
            value = reply.get(name, fallback).replace("{base}", base).replace("{target}", self.path)
            if "{time}" in value:
                value = value.replace("{time}", self.state.new_time())
            return to_cp936(value)

        status = int(reply.get("status", 200))
        if "reply" in reply:
            self.send(status, self.envelope(text_of("reply")))
        elif "raw" in reply:
            self.send(status, text_of("raw"))
        elif "raw_hex" in reply:
            self.send(status, bytes.fromhex(reply["raw_hex"]))
        else:
            self.fault(reply.get("fault", ""), reply, text_of)

    def fault(self, kind: str, reply: dict, text_of):
        seconds = float(reply.get("seconds", 30))
        if kind == "stall":
            self.stall(seconds)
        elif kind == "stall_body":
            body = self.envelope(b"finish:info=never")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=GBK")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:20])
            self.wfile.flush()
            self.stall(seconds)
        elif kind == "error500":
            self.send(500, page("500 Internal Server Error",
                                "<h1>500 Internal Server Error</h1><p>服务器内部错误。</p>"))
        elif kind == "no_markers":
            self.send(200, page("柯澜箱包网", "<p>finish:info=outside the markers</p>"))
        elif kind == "error_text":
            self.send(200, text_of("text", "Error 1001: the service is closed for maintenance"))
        elif kind == "big":
            head = BEGIN + b"finish:info=big"
            filler = b"x" * (BIG_SIZE - len(head) - len(END))
            self.send(200, head + filler + END)
        elif kind == "nul":
            self.send(200, BEGIN + b"finish:info=before\0after,info=hidden" + END)
        elif kind == "empty":
            self.send(200, b"")
        elif kind == "bytes":
            self.send(200, bytes((i + 1) % 256 for i in range(int(reply.get("size", 0)))),
                      "application/octet-stream")
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", text_of("location", "{base}/service/help.php").decode(
                "latin-1"))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif kind == "trickle":
            self.trickle(seconds, bool(reply.get("head")))
        elif kind in ("cut", "reset", "bad_chunk"):
            self.cut_short(kind, int(reply.get("keep", -1)))
        else:
            self.send(500, b"unknown fault " + kind.encode("latin-1", "replace"), "text/plain")

    def browser_login(self, query: bytes):
        entry = self.base_record("login")
        try:
            decoded = decode_login_query(query)
        except ValueError as error:
            entry.update(valid=False, problems=["query is not Base64: %s" % error])
            self.state.record(entry)
            self.send(200, page("登录失败", "<h1 class=bad>登录失败</h1><p>登录地址无效。</p>"))
            return
        head = split_layout(decoded, ["xb", "UserName"]) or split_layout(decoded, ["UserName",
                                                                                   "PcName"])
        # UserName is escaped, so it runs to the next "&".
        user = urllib.parse.unquote_to_bytes(head["UserName"].split(b"&")[0]) if head else b""
        with self.state.lock:
            password_md5 = self.state.password_md5s.get(user)
        kind, values, problems = check_login_query(decoded, password_md5, self.state.key)
        entry.update(login_kind=kind, decoded=show(decoded), decoded_hex=decoded.hex(),
                     params={k: show(v) for k, v in values.items()}, valid=not problems,
                     problems=problems)
        self.state.record(entry)
        if problems:
            self.send(200, page("登录失败", "<h1 class=bad>登录校验失败</h1><ul>%s</ul>" % "".join(
                "<li>%s</li>" % html.escape(p) for p in problems)))
        else:
            self.send(200, page("会员中心", "<h1 class=ok>登录成功</h1><p>欢迎您，%s！"
                                "您已登录柯澜箱包网会员中心。</p>" % html.escape(show(user))))


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state: ServiceState, tls=None, control_only=False):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)
        self.state = state
        self.tls = tls
        self.control_only = control_only
        self.scheme = "https" if tls else "http"

    def finish_request(self, request, client_address):
        if self.tls is None:
            super().finish_request(request, client_address)
            return
        secure = self.accept_tls(request)
        if secure is None:
            return
        try:
            super().finish_request(secure, client_address)
        finally:
            self.shutdown_request(secure)

    def accept_tls(self, request):
        """The TLS side of a new connection, or None when it brought no good handshake."""
        # The handshake runs in the connection's own thread, never in the one that accepts.
        request.settimeout(10)
        try:
            first = request.recv(1, socket.MSG_PEEK)
        except OSError:
            return None
        if first and first != b"\x16":
            # Not a TLS record: a client that speaks plain HTTP here. Its request (which may hold a
            # password) is never read.
            self.state.record({"kind": "plain", "time": time.time()})
            return None
        try:
            secure = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.state.record({"kind": "handshake", "reason": getattr(error, "reason", None)
                               or str(error), "time": time.time()})
            return None
        secure.settimeout(None)
        return secure


def tls_context(certificate, key):
    """The server side of TLS with the given PEM files, or None for plain HTTP."""
    if bool(certificate) != bool(key):
        raise ValueError("a TLS certificate and its key go together")
    if not certificate:
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    return context


def listen(binds, port: int, state: ServiceState, tls):
    """Serves `state` on every address of `binds` on one port (0: a free one) and, with TLS, its
    control requests on a plain port of 127.0.0.1. Returns the port and the control port (0 without
    TLS); OSError when not even the first address can be had."""
    for address in binds:
        try:
            server = Server((address, port), state, tls)
        except OSError as error:
            if not state.servers:
                raise OSError("cannot listen on %s:%d: %s" % (address, port, error)) from error
            print("not listening on %s: %s" % (address, error), file=sys.stderr)
            continue
        port = server.server_address[1]
        state.servers.append(server)
    control = 0
    if tls:
        server = Server(("127.0.0.1", 0), state, control_only=True)
        state.servers.append(server)
        control = server.server_address[1]
    for server in state.servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    return port, control


def close_servers(servers) -> None:
    for server in servers:
        server.shutdown()
        server.server_close()


def loopback(address: str) -> bool:
    try:
        return ipaddress.ip_address(address).is_loopback
    except ValueError:
        return False


def add_signing_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--sign-constant", default=DEFAULT_SIGN_CONSTANT,
                        help="the 12-byte signing constant of the build")
    parser.add_argument("--offsets", default=DEFAULT_OFFSETS,
                        help="the ten scramble offsets of the build, ';'-separated")


def key_from(args) -> bytes:
    constant = to_cp936(args.sign_constant)
    if len(constant) != 12:
        raise SystemExit("the signing constant must be 12 bytes")
    return sign_key(constant, parse_offsets(args.offsets))


def verify_main(argv) -> int:
    parser = argparse.ArgumentParser(prog="reference_service.py verify-url")
    parser.add_argument("url")
    parser.add_argument("--password", required=True)
    add_signing_options(parser)
    args = parser.parse_args(argv)
    result = verify_login_url(args.url, to_cp936(args.password), key_from(args))
    print(json.dumps(result, ensure_ascii=False))
    return 0 if result["valid"] else 1


def serve_main(argv) -> int:
    parser = argparse.ArgumentParser(description="Reference service for the login client")
    parser.add_argument("--bind", action="append",
                        help="loopback address to listen on (repeatable); default 127.0.0.1-4")
    parser.add_argument("--port", type=int, default=18080, help="0 picks a free port")
    parser.add_argument("--tls-cert", help="PEM certificate chain: speak HTTPS with it")
    parser.add_argument("--tls-key", help="PEM private key of --tls-cert")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="end when standard input closes (the test that started it is gone)")
    add_signing_options(parser)
    args = parser.parse_args(argv)
    binds = args.bind or DEFAULT_BINDS
    for address in binds:
        if not loopback(address):
            parser.error("%s is not a loopback address" % address)

    if bool(args.tls_cert) != bool(args.tls_key):
        parser.error("--tls-cert and --tls-key go together")
    tls = tls_context(args.tls_cert, args.tls_key)

    state = ServiceState(key_from(args), binds)
    try:
        port, control = listen(binds, args.port, state, tls)
    except OSError as error:
        raise SystemExit(str(error))
    print("PORT %d" % port, flush=True)
    print("TOKEN %s" % state.token, flush=True)
    if control:
        print("CONTROL %d" % control, flush=True)
    for server in state.servers:
        print("listening on %s://%s:%d/" % ((server.scheme,) + server.server_address[:2]),
              file=sys.stderr)
    done = threading.Event()
    if args.exit_with_stdin:
        def watch():
            while sys.stdin.buffer.read(4096):
                pass
            done.set()
        threading.Thread(target=watch, daemon=True).start()
    try:
        done.wait()
    except KeyboardInterrupt:
        pass
    finally:
        state.stop.set()
        for server in state.servers:
            server.shutdown()
    return 0


def main() -> int:
    if len(sys.argv) > 1 and sys.argv[1] == "verify-url":
        return verify_main(sys.argv[2:])
    return serve_main(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
