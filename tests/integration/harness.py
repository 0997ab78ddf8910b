"""Drives the real program on a virtual desktop.

    with Desktop() as desk:              # Xvfb + openbox (+ xcompmgr) + private D-Bus + temp HOME
                                         # + the fake web services (desk.web) in its environment
        with desk.launch() as app:        # build/nimbara with automation, attached to WebKitWebDriver
            app.call("set_visible", {"visible": True})
            app.screenshot("/tmp/x.png")

Every process is started here and stopped by PID when the context ends, even after a failure.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from fakeweb import FakeWeb
from processes import (alive_group, child_comms, child_pids, comm, end_group,  # noqa: F401
                       program_pid, resident, spawn, stop)
from waiting import wait_for, within  # noqa: F401 (the tests import them from here)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = os.environ.get("NIMBARA_PROGRAM", os.path.join(ROOT, "build", "nimbara"))

# A runner started in the background of a script (`cmd &`, as a CI job may start the whole run)
# ignores SIGINT and SIGQUIT, and every program it starts would inherit that (as it would a mask
# that blocks them), where a script's trap cannot take them back. The tests stand for a terminal's
# foreground command: the runner and all it starts have their defaults.
if signal.getsignal(signal.SIGINT) == signal.SIG_IGN:
    signal.signal(signal.SIGINT, signal.default_int_handler)
if signal.getsignal(signal.SIGQUIT) == signal.SIG_IGN:
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)
signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT, signal.SIGQUIT})


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# A session bus that can start nothing by itself: no Secret Service unless a test runs one.
BARE_SESSION_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Desktop:
    """A display, a window manager, a session bus, a home folder and fake web services of its own.

    The fake's variables sit in `env`, so every program started here, by launch() or directly,
    sends its requests (the host's and the page's) to the fake and never to a real address.

    secrets: None leaves the bus as Debian sets it up; "keyring" runs an unlocked GNOME Keyring
    on it; "absent" gives a bus with no service folders, so no Secret Service can appear.
    """

    def __init__(self, width=1280, height=800, compositor=True, window_manager=True, secrets=None):
        self.size = (width, height)
        self.compositor = compositor
        self.window_manager = window_manager
        self.secrets = secrets
        self.procs = []
        self.env = None
        self.web = None

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="nimbara-home-")
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "WAYLAND"))}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   NO_AT_BRIDGE="1", GDK_BACKEND="x11")
        try:
            self.web = FakeWeb().__enter__()
            env.update(self.web.env())
            read_fd, write_fd = os.pipe()
            xvfb = spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                          f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp"],
                         env, pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
            os.close(write_fd)
            self.procs.append(xvfb)
            with os.fdopen(read_fd) as r:
                number = r.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            env["DISPLAY"] = ":" + number
            bus_config = ["--session"]
            if self.secrets is not None:
                path = os.path.join(self.home, "session-bus.conf")
                with open(path, "w") as f:
                    f.write(BARE_SESSION_BUS)
                bus_config = ["--config-file=" + path]
            bus = spawn(["dbus-daemon", *bus_config, "--nofork", "--print-address=1"], env,
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.procs.append(bus)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            self.env = env
            if self.secrets == "keyring":
                self._start_keyring()
            if self.window_manager:
                self.procs.append(spawn(["openbox", "--sm-disable"], env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
            if self.compositor:
                self.procs.append(spawn(["xcompmgr"], env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
            time.sleep(0.3)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_keyring(self):
        keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            env=self.env, start_new_session=True, stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(keyring)
        keyring.stdin.write(b"test-password")
        keyring.stdin.close()

        def owned():
            out = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"])
            return "boolean true" in out.stdout
        wait_for(owned, timeout=10, what="the Secret Service")

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            stop(proc)
            if proc.stdout:
                proc.stdout.close()
        self.procs.clear()
        if self.web is not None:
            self.web.__exit__(None, None, None)
            self.web = None
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, args, **kw):
        """Runs a helper command (xdotool, xprop, ...) on this desktop."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30, **kw)

    def launch(self, automation=True, extra_env=None, wrapper=()):
        return App(self, automation=automation, extra_env=extra_env, wrapper=wrapper)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.run(["import", "-window", "root", path], check=True)
        return path


class WebDriverError(RuntimeError):
    pass


class App:
    """The program on a desktop, with a WebDriver session on its page."""

    def __init__(self, desk: Desktop, automation=True, extra_env=None, wrapper=()):
        """wrapper: a command the program runs under (a profiler), its arguments before the
        program's path; the program is then the wrapper's child, not `proc`."""
        self.desk = desk
        self.wrapper = list(wrapper)
        self.automation = automation
        self.extra_env = extra_env or {}
        self.proc = None
        self.driver = None
        self.session = None
        self.log_path = None

    # -- life -------------------------------------------------------------------------------

    def __enter__(self):
        # A port found free can be taken by another test run before the program binds it; the
        # program then runs without its inspector, and is started again on another port.
        for _ in range(3):
            if self._start():
                return self
        raise RuntimeError("the program's inspector found no free port in three starts")

    def _inspector_refused(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return "Failed to start remote inspector server" in f.read()

    def _start(self):
        """Starts the program and its session; False when its inspector's port was taken."""
        env = dict(self.desk.env)
        env.update(self.extra_env)
        if self.automation:
            inspector = free_port()
            env["NIMBARA_AUTOMATION"] = "1"
            env["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{inspector}"
        fd, self.log_path = tempfile.mkstemp(prefix="nimbara-log-", suffix=".txt")
        self.log = os.fdopen(fd, "w")
        self.proc = spawn([*self.wrapper, PROGRAM], env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            if self.automation:
                port = free_port()
                self.driver = spawn(["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{inspector}"],
                                    self.desk.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.base = f"http://127.0.0.1:{port}"
                wait_for(self._driver_up, what="the WebDriver server")
                self.session = wait_for(lambda: "refused" if self._inspector_refused() else
                                        self.try_new_session(), timeout=20, what="a WebDriver session")
                if self.session == "refused":
                    self.__exit__(None, None, None)
                    self.session = None
                    return False
                wait_for(self._page_loaded, what="the page to load")
                self._quiet_prayers()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return True

    def _quiet_prayers(self):
        # The default city's prayer reminders peek, and pause playing media, whenever a run happens to
        # fall near one of its prayer times (Jakarta's asr is around 08:10 UTC): no test may depend on
        # the hour it runs at. A test about prayers sets its own prayer settings.
        # A page that loads again at start (its storage opened afresh) is between documents for a
        # moment: the settings go to the page that is there once one is.
        def quieted():
            try:
                return self.js("const t = window.__nimbaraTest; if (!t) return false;"
                               " t.settingsStore.set((s) => ({prayer: {...s.prayer, notify: false, autoPause: false}}));"
                               " for (const a of t.uiStore.get().alerts)"
                               "   if (String(a.key).startsWith('prayer')) t.dismissAlert(a.id);"
                               " return true;")
            except WebDriverError:
                return False
        wait_for(quieted, what="the page's test hooks")

    def __exit__(self, *exc):
        stop(self.driver)
        stop(self.proc)
        self.log.close()

    @property
    def pid(self):
        """The program itself (with the web engine's helpers as its children); the watching
        parent is `proc`."""
        return wait_for(lambda: program_pid(self.proc.pid) or self._unwatched(), timeout=10,
                        what="the program under its watching parent")

    def _unwatched(self):
        # A program run without a watching parent (NIMBARA_PROGRAM set to another build) is `proc`
        # itself, the parent of the web engine's helpers.
        return self.proc.pid if program_pid(self.proc.pid) is None and child_comms(self.proc.pid) & {
            "WebKitNetworkPr", "WebKitWebProces"} else None

    def output(self) -> str:
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def wait_exit(self, timeout=10.0) -> int:
        return self.proc.wait(timeout)

    # -- WebDriver ----------------------------------------------------------------------------

    def _request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null")
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def _driver_up(self):
        try:
            self._request("GET", "/status", timeout=2)
            return True
        except (OSError, WebDriverError):
            return False

    def _page_loaded(self):
        # While the page is still loading the driver may answer with an error instead of a state.
        try:
            return self.js("return document.readyState") == "complete"
        except WebDriverError:
            return False

    def try_new_session(self):
        """A new WebDriver session's id, None while the program's page cannot take one."""
        if self.proc.poll() is not None:
            raise RuntimeError("the program ended before the driver could attach:\n" + self.output())
        try:
            caps = {"capabilities": {"alwaysMatch": {"browserName": "nimbara"}}}
            return self._request("POST", "/session", caps, timeout=10)["value"]["sessionId"]
        except (OSError, WebDriverError):
            return None

    def js(self, script, *args, timeout=30):
        return self._request("POST", f"/session/{self.session}/execute/sync",
                             {"script": script, "args": list(args)}, timeout=timeout)["value"]

    def js_async(self, script, *args):
        """Runs `script` with `done` as its last argument; returns what it passes to done()."""
        body = "const done = arguments[arguments.length - 1];\n" + script
        return self._request("POST", f"/session/{self.session}/execute/async",
                             {"script": body, "args": list(args)})["value"]

    def reload(self, before="", *args, what="the page to load again", timeout=15.0):
        """Loads the page again, after running `before` (with `args`) in the page that goes, and
        waits for the new one. The page that goes marks itself: until the new one replaces it, the
        old one is still loaded and complete, and a wait for that alone would act on the page about
        to go."""
        self.js(before + "; window.__leaving = true; location.reload(); return null;", *args)

        def loaded():
            try:
                return self.js("return !window.__leaving && document.readyState === 'complete'"
                               " && !!window.__nimbaraTest")
            except WebDriverError:  # the document is being replaced
                return None
        wait_for(loaded, timeout=timeout, what=what)

    def page_clock_ahead(self, ms):
        """Runs the page's clock `ms` ahead of the machine's, 0 putting it back; the program's own
        clock and the page's timers keep real time."""
        self.js("""const Real = window.__realDate || Date; window.__realDate = Real;
            const shift = arguments[0];
            window.Date = shift ? class extends Real {
                constructor(...a) { if (a.length) super(...a); else super(Real.now() + shift); }
                static now() { return Real.now() + shift; }
            } : Real; return null;""", int(ms))

    def fire(self, command, args=None):
        """Calls a command without waiting for its answer (quit_app may end the page first)."""
        try:
            self.js("window.__NIMBARA__.invoke(arguments[0], arguments[1]).catch(() => {}); return null;",
                    command, {} if args is None else args)
        except (OSError, WebDriverError):
            pass

    def call(self, command, args=None):
        """Calls a host command through the page's bridge: {"ok": value} or {"error": text}."""
        return self.js_async(
            "window.__NIMBARA__.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v === undefined ? null : v}), e => done({error: String(e)}));",
            command, {} if args is None else args)

    def quiet(self):
        """Waits until no transition or one-off animation runs, so things are where they will stay."""
        wait_for(lambda: self.js(
            "return document.getAnimations().every(a => a.playState !== 'running'"
            " || a.effect.getComputedTiming().iterations === Infinity)"), what="animations to finish")

    def point_at(self, selector, dx=0.5, dy=0.5):
        """Screen coordinates of a spot inside the first element matching `selector`."""
        r = self.js("const el = document.querySelector(arguments[0]);"
                    " el.scrollIntoView({block: 'nearest'});"
                    " const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];", selector)
        g = self.geometry()
        return int(g["X"] + r[0] + r[2] * dx), int(g["Y"] + r[1] + r[3] * dy)

    def click(self, selector, **kw):
        """Clicks the element with the real pointer."""
        self.quiet()

        # The button goes down once the page has the pointer on the element: a click chained to
        # the move, or aimed from a layout the web view has not caught up with yet, lands elsewhere.
        def on_it():
            x, y = self.point_at(selector, **kw)
            self.desk.run(["xdotool", "mousemove", str(x), str(y)])
            return within(lambda: self.js(
                "return document.querySelector(arguments[0]).matches(':hover')", selector), timeout=1)

        wait_for(on_it, what=f"the pointer on {selector}")
        self.desk.run(["xdotool", "click", "1"])

    # -- the window ---------------------------------------------------------------------------

    def window_id(self):
        # GTK also names its hidden group-leader window; the island is the one created last.
        out = self.desk.run(["xdotool", "search", "--pid", str(self.pid), "--name", "^Nimbara$"])
        ids = out.stdout.split()
        return ids[-1] if ids else None

    def geometry(self):
        wid = self.window_id()
        out = self.desk.run(["xdotool", "getwindowgeometry", "--shell", wid]).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return {k: int(v) for k, v in values.items() if k in ("X", "Y", "WIDTH", "HEIGHT")}

    def is_viewable(self):
        wid = self.window_id()
        if not wid:
            return False
        out = self.desk.run(["xwininfo", "-id", wid]).stdout
        return "IsViewable" in out

    def screenshot(self, path):
        return self.desk.screenshot(path)


class ProgramTestCase(unittest.TestCase):
    """One desktop and one running program shared by every test of the class."""

    desktop_options = {}
    program_env = {}

    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(**cls.desktop_options).__enter__()
        cls.web = cls.desk.web
        try:
            cls.app = cls.desk.launch(extra_env=cls.program_env).__enter__()
        except BaseException:
            cls.desk.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)
