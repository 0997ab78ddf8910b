"""Start-up of the real program on odd desktops: runtime folders that cannot be used, no display, a
first instance that does not answer, combinations the hotkey must refuse, the test variables, and
what the program offers the libraries it loads."""
import glob
import os
import signal
import subprocess
import time
import unittest

from harness import PROGRAM, Desktop, program_pid, spawn, stop, wait_for


def window_of(desk, proc):
    return desk.run(["xdotool", "search", "--pid", str(program_pid(proc.pid) or proc.pid), "--name", "^Nimbara$"]).stdout.split()


class RuntimeFolder(unittest.TestCase):
    """The tray writes its picture and the debug log into the user's own folder; a
    runtime folder that is missing, relative, a file or someone else's must not stop the program."""

    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(compositor=False).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def start(self, **changes):
        env = dict(self.desk.env, PLEN_DEBUG="")
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        proc = spawn([PROGRAM], env, cwd=self.desk.home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (stop(proc), proc.stdout.close()))
        wait_for(lambda: window_of(self.desk, proc) or proc.poll() is not None, timeout=20, what="the window")
        time.sleep(1.5)  # the tray comes up in the setup hook, just after the window
        if proc.poll() is not None:
            self.fail(f"the program ended with {proc.returncode}:\n" + proc.stdout.read().decode(errors="replace"))
        return proc

    def test_an_unusable_runtime_folder_sends_the_icon_to_the_cache_folder(self):
        a_file = os.path.join(self.desk.home, "not-a-folder")
        open(a_file, "w").close()
        theirs = os.path.join(self.desk.home, "theirs")
        os.makedirs(theirs, mode=0o700, exist_ok=True)
        cases = [("missing", None), ("relative", "run"), ("a file", a_file), ("open to all", None)]
        if os.geteuid() == 0:
            os.chown(theirs, 65534, 65534)
            cases.append(("another user's", theirs))
        open_to_all = os.path.join(self.desk.home, "open")
        os.makedirs(open_to_all, exist_ok=True)
        os.chmod(open_to_all, 0o755)
        for why, runtime in cases:
            if why == "open to all":
                runtime = open_to_all
            with self.subTest(runtime=why):
                cache = os.path.join(self.desk.home, "cache-" + why.replace(" ", "-").replace("'", ""))
                icon = os.path.join(cache, "nimbara-tray.png")
                proc = self.start(XDG_RUNTIME_DIR=runtime, XDG_CACHE_HOME=cache)
                wait_for(lambda: os.path.exists(icon), timeout=5, what="the icon in the cache folder")
                self.assertEqual(os.stat(icon).st_mode & 0o777, 0o600)
                # The relative value would have named home/run, which exists.
                self.assertEqual(glob.glob(os.path.join(self.desk.home, "run", "nimbara-tray*")), [])
                stop(proc)

    def test_with_nowhere_to_write_the_program_still_starts(self):
        a_file = os.path.join(self.desk.home, "blocker")
        open(a_file, "w").close()
        self.start(XDG_RUNTIME_DIR=a_file, XDG_CACHE_HOME=os.path.join(a_file, "cache"))

    def test_one_icon_file_per_user_whatever_the_number_of_launches(self):
        runtime = self.desk.env["XDG_RUNTIME_DIR"]
        icon = os.path.join(runtime, "nimbara-tray.png")

        def inode():
            return os.stat(icon).st_ino if os.path.exists(icon) else None
        for _ in range(2):
            before = inode()
            proc = self.start()
            # The icon is written beside its place and renamed over it: a stop before that rename
            # leaves the half-made file behind, so each launch is stopped once its icon is in place.
            wait_for(lambda: inode() not in (None, before), timeout=10, what="this launch's icon")
            stop(proc)
        self.assertEqual(sorted(os.path.basename(p) for p in glob.glob(os.path.join(runtime, "nimbara-tray*"))),
                         ["nimbara-tray.png"])
        log = os.path.join(runtime, "nimbara-debug.log")
        wait_for(lambda: os.path.exists(log), timeout=5, what="the debug log")
        self.assertEqual(os.stat(log).st_mode & 0o777, 0o600, "the log is the user's alone")


class Launches(unittest.TestCase):
    def test_without_a_display_the_programs_own_message_comes_first(self):
        with Desktop(compositor=False, window_manager=False) as desk:
            run = subprocess.run([PROGRAM], env=dict(desk.env, DISPLAY=":999"), capture_output=True,
                                 text=True, timeout=30)
            self.assertEqual(run.returncode, 1, run.stderr)
            lines = [line for line in run.stderr.splitlines() if not line.startswith("nimbara: test hooks")]
            self.assertEqual(lines[0], "gagal menjalankan Nimbara: cannot open display :999", run.stderr)

    def test_a_second_launch_gives_a_silent_first_instance_up_and_ends_with_zero(self):
        with Desktop(compositor=False) as desk, desk.launch() as first:
            os.kill(first.pid, signal.SIGSTOP)
            try:
                started = time.monotonic()
                second = subprocess.run([PROGRAM], env=desk.env, capture_output=True, text=True, timeout=20)
                waited = time.monotonic() - started
            finally:
                os.kill(first.pid, signal.SIGCONT)
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertGreater(waited, 5, "it gave the first instance its time")
            self.assertIn("did not answer", second.stderr)
            # The first instance goes on as before.
            self.assertEqual(first.call("set_visible", {"visible": True}), {"ok": None})
            self.assertIsNone(first.proc.poll())

    def test_an_instance_lock_that_cannot_be_taken_is_no_leave_to_start(self):
        with Desktop(compositor=False) as desk:
            blocker = os.path.join(desk.home, "blocker")
            open(blocker, "w").close()
            env = dict(desk.env, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus",
                       XDG_DATA_HOME=os.path.join(blocker, "share"))
            run = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=30)
            # No island runs, so the launch is no success.
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn("cannot be told", run.stderr)

    def test_one_program_per_data_folder_whatever_the_bus(self):
        theme = "window.__nimbaraTest.settingsStore.set({theme: arguments[0]}); return null;"
        stored = "return JSON.parse(localStorage.getItem('nimbara.settings.v1') || '{}').theme"
        with Desktop(compositor=False) as desk:
            other_bus = spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], desk.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.addCleanup(lambda: (stop(other_bus), other_bus.stdout.close()))
            buses = {"another bus": other_bus.stdout.readline().strip(), "no bus": "unix:path=/nonexistent/bus"}
            with desk.launch() as first:
                wait_for(lambda: first.js("return !!window.__nimbaraTest"), what="the automation handle")
                first.js(theme, "paper")
                for name, address in buses.items():
                    with self.subTest(second=name):
                        second = spawn([PROGRAM], dict(desk.env, DBUS_SESSION_BUS_ADDRESS=address),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                        try:
                            self.assertEqual(second.wait(20), 0)
                            self.assertIn("another Nimbara already runs on the data folder", second.stderr.read())
                        finally:
                            stop(second)
                            second.stderr.close()
                # The first goes on, and what it writes is what stays.
                first.js(theme, "obsidian")
                wait_for(lambda: first.js(stored) == "obsidian", what="the change written")
                os.kill(first.proc.pid, signal.SIGTERM)
                self.assertEqual(first.wait_exit(10), 0)
            with desk.launch() as again:
                self.assertEqual(again.js(stored), "obsidian")

    def test_hotkeys_that_would_swallow_typing_are_refused(self):
        with Desktop(compositor=False) as desk, desk.launch() as app:
            self.assertEqual(app.call("set_hotkey", {"combo": "ctrl+alt+g"}), {"ok": None})
            self.assertEqual(app.call("set_hotkey", {"combo": "f"}),
                             {"error": 'kombinasi tidak valid: "f" needs a modifier'})
            self.assertEqual(app.call("set_hotkey", {"combo": "F7"}), {"ok": None})
            long = app.call("set_hotkey", {"combo": "ctrl+" + "x" * 100000})
            self.assertEqual(long, {"error": 'kombinasi tidak valid: unknown key "' + "x" * 32 + '…"'})


class TestVariables(unittest.TestCase):
    def test_a_connect_to_target_off_this_machine_is_ignored_and_the_run_says_so(self):
        with Desktop(compositor=False) as desk:
            desk.web.route({"host": "example.test", "path": "/hooks", "body": "reached"})
            port = desk.web.info["https_port"]
            # 0.0.0.0 reaches this machine's servers too, yet it is no loopback address: the same
            # entry with 127.0.0.1 is the control.
            with desk.launch(extra_env={"NIMBARA_TEST_CONNECT_TO": f"example.test:443:127.0.0.1:{port}"}) as app:
                self.assertEqual(app.call("fetch_text", {"url": "https://example.test/hooks"}), {"ok": "reached"})
                self.assertIn("nimbara: test hooks are on (NIMBARA_TEST_CONNECT_TO, NIMBARA_TEST_CA_FILE,",
                              app.output())
            desk.web.reset()
            desk.web.route({"host": "example.test", "path": "/hooks", "body": "reached"})
            with desk.launch(extra_env={"NIMBARA_TEST_CONNECT_TO": f"example.test:443:0.0.0.0:{port}"}) as app:
                answer = app.call("fetch_text", {"url": "https://example.test/hooks"})
                self.assertIn("error", answer)
                self.assertNotIn("example.test", [r["host"] for r in desk.web.requests()])
                notice = [line for line in app.output().splitlines() if line.startswith("nimbara: test hooks")]
                self.assertEqual(len(notice), 1, app.output())
                self.assertIn("2 of their values ignored", notice[0])


class Linking(unittest.TestCase):
    def test_the_program_exports_none_of_its_own_code(self):
        # WebKit's libraries carry the C++ library's inline code too; a copy the program exported
        # would be bound in its place, and the sanitizer build's copies abort inside WebKit.
        # Left: data the libraries own (copied into the program, each with its library's version)
        # and the sanitizer runtime's own.
        out = subprocess.run(["nm", "-D", "--defined-only", PROGRAM], capture_output=True,
                             text=True, check=True).stdout
        symbols = [line.split()[-2:] for line in out.splitlines()]
        code = [name for kind, name in symbols if kind in ("T", "W")]
        data = [name for kind, name in symbols if kind in ("B", "D", "V") and "@" not in name
                and not name.startswith(("__asan", "__ubsan", "xcb_"))]
        self.assertEqual(code, [])
        self.assertEqual(data, [])


if __name__ == "__main__":
    unittest.main()
