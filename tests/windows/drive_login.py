#!/usr/bin/env python3
"""Drives the real qelv-login.exe under Wine on an X display, as a user would, against the
reference service on loopback (the hosts of the "windows" preset):

- the window comes up 542x348 with the application's title; a user name and a password are typed, "remember
  password" ticked, Login pressed;
- the check-pass request reaches the service valid, its identity fields those that qelv-diag.exe
  prints, the password the one typed;
- the service's notice is answered and the signed login URL reaches the chosen browser (a
  recording program) as one argument, and the service accepts its signature;
- at close the settings are saved under %APPDATA% with the password protected by DPAPI; after a
  restart the user and the password are remembered and log in again;
- a double-click on Advanced makes the window 542x504, once;
- while the service never answers a login, the close face, Alt+F4 and the window manager's close
  each end the program at once with the settings saved, and no page reaches a browser.

Screenshots of both views go to --shots when given.

    drive_login.py --wine W --exe E --diag D --recorder R --service S [--shots DIR]
"""

import argparse
import base64
import getpass
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_close import close_window  # noqa: E402

# What the task bar and the window list show of the program.
TITLE = "柯澜箱包网客户端登录"
PORT = 18090
USER = "wineuser"
PASSWORD = "pass word&1"


SHOTS = []  # the folder for screenshots, when one is given


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    # What the screen showed when it failed.
    if SHOTS:
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS[0], "failure.png")],
                       check=False)
    sys.exit(1)


def wait_for(what, check, seconds=60.0, step=0.2):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    fail("timed out waiting for " + what)


def xdotool(*args, check=True):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    if check and done.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout.strip()


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Service:
    def __init__(self, script):
        self.process = subprocess.Popen(
            [sys.executable, script, "--port", str(PORT), "--exit-with-stdin"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().split()
        second = self.process.stdout.readline().split()
        if first[:1] != ["PORT"] or second[:1] != ["TOKEN"]:
            fail("the reference service did not start")
        self.token = second[1]

    def control(self, path, body=None):
        request = urllib.request.Request(
            "http://127.0.0.1:%d/control/%s" % (PORT, path),
            data=None if body is None else json.dumps(body).encode(),
            headers={"X-Control-Token": self.token})
        with urllib.request.urlopen(request, timeout=10) as reply:
            data = reply.read()
        return json.loads(data) if path == "requests" else data

    def checkpasses(self):
        return [r for r in self.control("requests") if r["kind"] == "checkpass"]

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


RUNNING = []


class Client:
    """One run of qelv-login.exe, its window found by the title its task-bar button shows."""

    def __init__(self, wine, exe, env):
        if Client.find(TITLE):
            fail("a window of the client is open already")
        self.process = subprocess.Popen([wine, exe], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        RUNNING.append(self.process)
        self.window = wait_for("the window", lambda: self.find(TITLE), seconds=90)
        xdotool("windowfocus", self.window, check=False)
        time.sleep(1.0)

    @staticmethod
    def find(name):
        ids = xdotool("search", "--onlyvisible", "--name", "^%s$" % name, check=False).split()
        return ids[0] if ids else None

    def geometry(self):
        shell = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.splitlines())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)
        xdotool("click", "1")
        time.sleep(0.3)

    def double_click(self, x, y):
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        time.sleep(0.3)

    def ended(self, seconds):
        """The program's exit status, or None when it still runs after `seconds`."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def drag(self, x, y, dx, dy):
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)
        xdotool("mousedown", "1")
        time.sleep(0.2)
        for step in range(1, 5):
            xdotool("mousemove", "--window", self.window, str(x + dx * step // 4),
                    str(y + dy * step // 4))
            time.sleep(0.1)
        xdotool("mouseup", "1")
        time.sleep(0.3)

    def type(self, text):
        xdotool("type", "--delay", "40", text)
        time.sleep(0.3)

    def shot(self, path):
        x, y, width, height = self.geometry()
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "+repage", path], check=True)

    def close(self):
        # The window's own close face, which saves the settings as every way of closing does.
        self.click(488 + 8, 24 + 8)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the window did not close")


def answer_notice():
    """The service's "info" notice is a message box: its OK is the default button."""
    box = wait_for("the notice box", lambda: Client.find("提示"), seconds=30)
    # No window manager runs: the box gets the keyboard from the X server itself, and the key
    # comes as typed, not as an event sent to one window.
    xdotool("windowfocus", box, check=False)
    time.sleep(0.3)
    xdotool("key", "Return")


def read_settings(appdata):
    path = os.path.join(appdata, "qelv", "Qelv_shoes_login.ini")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        text = f.read().decode("gbk")
    values = {}
    for line in text.splitlines():
        if "=" in line:
            key, _, value = line.partition("=")
            values[key.strip().lower()] = value
    return values


def main():
    parser = argparse.ArgumentParser()
    for name in ("wine", "exe", "diag", "recorder", "service"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        SHOTS.append(args.shots)

    prefix = os.environ["WINEPREFIX"]
    appdata = os.path.join(prefix, "drive_c", "users", getpass.getuser(), "AppData", "Roaming")
    folder = os.path.join(appdata, "qelv")
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    # The recording browser is the chosen one; the main station is chosen and kept.
    settings = ("[setup]\r\nwebsite=0\r\n[NavigateType]\r\ncount=1\r\ntype0=%s\r\nselected=2\r\n"
                % windows_path(args.recorder))
    with open(os.path.join(folder, "Qelv_shoes_login.ini"), "wb") as f:
        f.write(settings.encode("gbk"))

    work = tempfile.mkdtemp(prefix="qelv-drive-")
    args_file = os.path.join(work, "args.txt")
    env = dict(os.environ, QELV_ARGS_FILE=windows_path(args_file))

    diag = subprocess.run([args.wine, args.diag], env=env, capture_output=True, timeout=120)
    identity = dict(line.split(":", 1) for line in diag.stdout.decode("utf-8").splitlines()
                    if ":" in line)

    service = Service(args.service)
    try:
        # First run: type, remember, log in.
        client = Client(args.wine, args.exe, env)
        _, _, width, height = client.geometry()
        if (width, height) != (542, 348):
            fail("the window is %dx%d, not 542x348" % (width, height))
        if args.shots:
            client.shot(os.path.join(args.shots, "window-compact.png"))
        # The window's surface drags it, through the system's move loop, which takes the drag
        # from where it sees the cursor first; an edit box does not.
        for at, moves in (((300, 60), True), ((63 + 50, 276 + 7), False)):
            x0, y0, _, _ = client.geometry()
            client.drag(*at, 40, 30)
            if moves:
                # The move comes when the program has handled the drag, however busy it is.
                wait_for("the window to move after a drag from %r" % (at,),
                         lambda: all(now > before for now, before
                                     in zip(client.geometry()[:2], (x0, y0))))
                continue
            x1, y1, _, _ = client.geometry()
            if (x1, y1) != (x0, y0):
                fail("a drag from %r moved the window by %r" % (at, (x1 - x0, y1 - y0)))
        client.click(63 + 50, 276 + 7)
        xdotool("key", "ctrl+a")
        client.type(USER)
        client.click(211 + 50, 276 + 7)
        client.type(PASSWORD)
        client.click(339 + 6, 277 + 7)
        client.click(434 + 37, 270 + 9)
        answer_notice()
        wait_for("the browser's arguments", lambda: os.path.exists(args_file))
        with open(args_file, encoding="utf-8") as f:
            handed = f.read().splitlines()
        if len(handed) != 2 or handed[1] != "END":
            fail("the browser got %r, not one argument" % handed)
        url = handed[0]
        verified = subprocess.run([sys.executable, args.service, "verify-url", url,
                                   "--password", PASSWORD], capture_output=True, text=True)
        if verified.returncode != 0:
            fail("the login URL was refused: %s %s" % (verified.stdout, verified.stderr))
        checks = service.checkpasses()
        if len(checks) != 1 or not checks[0]["valid"]:
            fail("check-pass requests: %r" % checks)
        params = checks[0]["params"]
        import hashlib
        expected = {"UserName": USER, "PcName": identity.get("PcName"),
                    "cpuId": identity.get("Cpu"), "hdId": identity.get("Hd"),
                    "netId": identity.get("Net"), "Ver": "2.62"}
        for key, value in expected.items():
            if params.get(key) != value:
                fail("check-pass %s is %r, not %r" % (key, params.get(key), value))
        if checks[0]["password_md5"] != hashlib.md5(PASSWORD.encode()).hexdigest():
            fail("the check-pass request did not carry the typed password")
        client.close()

        saved = read_settings(appdata)
        if not saved or saved.get("user") != USER:
            fail("the settings were not saved: %r" % saved)
        blob = base64.b64decode(saved.get("password", ""))
        # A DPAPI blob begins with its version, 1; the password is nowhere in it as typed.
        if PASSWORD.encode() in blob or not blob.startswith(b"\x01\x00\x00\x00") or \
                len(blob) < 64:
            fail("the password is not stored as a DPAPI blob")

        # Second run: remembered, so Login alone logs in; then the expanded view.
        service.control("reset", {})
        os.remove(args_file)
        client = Client(args.wine, args.exe, env)
        client.click(434 + 37, 270 + 9)
        answer_notice()
        checks = wait_for("the second check-pass", service.checkpasses, seconds=30)
        if checks[0]["params"].get("UserName") != USER or \
                checks[0]["password_md5"] != hashlib.md5(PASSWORD.encode()).hexdigest():
            fail("the remembered user and password did not log in: %r" % checks)
        # The login has ended once the browser has its URL.
        wait_for("the browser's arguments", lambda: os.path.exists(args_file))
        time.sleep(1.0)
        # A double-click is one action: a second one would collapse the window again at once.
        client.double_click(434 + 37, 296 + 9)
        size = wait_for("the expanded view",
                        lambda: client.geometry()[2:] == (542, 504) and (542, 504))
        if size != (542, 504):
            fail("the expanded window is %dx%d, not 542x504" % size)
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            if client.geometry()[2:] != (542, 504):
                fail("a double-click on Advanced expanded the window and collapsed it again")
            time.sleep(0.1)
        # The latency round of the start has had its time (four echoes of 1 s at most).
        time.sleep(2)
        if args.shots:
            client.shot(os.path.join(args.shots, "window-expanded.png"))
        client.close()

        # A login that the service never answers: every way to close ends the program at once.
        closes = (("the close face", lambda c: c.click(488 + 8, 24 + 8)),
                  ("Alt+F4", lambda c: (xdotool("windowfocus", c.window, check=False),
                                        time.sleep(0.3), xdotool("key", "alt+F4"))),
                  ("the window manager's close", lambda c: close_window(int(c.window))))
        for number, (how, close) in enumerate(closes):
            service.control("reset", {})
            service.control("push", {"fault": "stall", "seconds": 600})
            if os.path.exists(args_file):
                os.remove(args_file)
            user = "%s-%d" % (USER, number)
            client = Client(args.wine, args.exe, env)
            client.click(63 + 50, 276 + 7)
            xdotool("key", "ctrl+a")
            client.type(user)
            client.click(434 + 37, 270 + 9)
            wait_for("the check-pass request", service.checkpasses, seconds=30)
            close(client)
            status = client.ended(30)
            if status is None:
                fail("closing by %s during a login did not end the program" % how)
            if status != 0:
                fail("closing by %s during a login ended with status %d" % (how, status))
            saved = read_settings(appdata)
            if not saved or saved.get("user") != user:
                fail("closing by %s during a login did not save the settings: %r" % (how, saved))
            if os.path.exists(args_file):
                fail("closing by %s during a login still opened a page" % how)
    finally:
        for process in RUNNING:
            if process.poll() is None:
                process.kill()
        service.stop()
    print("driven login under Wine: ok")


if __name__ == "__main__":
    main()
