"""Desktop notifications in the real program: a notification server on the program's bus, other
programs' notify-send, and what reaches the page as notif://status and notif://new."""
import json
import os
import queue
import subprocess
import threading
import time
import unittest

from harness import Desktop, resident, stop, wait_for

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes",
                      "notification_server.py")
BURST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notify_burst.py")
MIB = 1024 * 1024
LISTEN = ("window.__notif = {status: [], items: []};"
          "window.__NIMBARA__.listen('notif://status', p => window.__notif.status.push(p));"
          "window.__NIMBARA__.listen('notif://new', p => "
          "window.__notif.items.push({...p, order: Object.keys(p).join(',')})); return null;")


class NotificationServer:
    """tests/fakes/notification_server.py on a desktop's bus."""

    def __init__(self, env, args=()):
        self.env = env
        self.args = list(args)
        self.lines = queue.Queue()

    def __enter__(self):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", SERVER, "--address", self.env["DBUS_SESSION_BUS_ADDRESS"],
             *self.args],
            env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
            start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        if "ready" not in self.lines.get(timeout=15):
            raise RuntimeError("the notification server did not start")
        return self

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(json.loads(line))

    def __exit__(self, *exc):
        stop(self.proc)
        self.proc.stdin.close()
        self.proc.stdout.close()


class Watcher:
    """A desktop with a notification server and the program, its debug log in its own folder."""

    def __init__(self, extra_env=None, server_args=()):
        self.extra_env = extra_env or {}
        self.server_args = server_args

    def __enter__(self):
        self.desk = Desktop(compositor=False).__enter__()
        try:
            self.server = NotificationServer(self.desk.env, self.server_args).__enter__()
            # The debug log lives in the user's private runtime folder.
            self.log_path = os.path.join(self.desk.env["XDG_RUNTIME_DIR"], "nimbara-debug.log")
            self.app = self.desk.launch(extra_env={"PLEN_DEBUG": "", **self.extra_env}).__enter__()
            self.app.js(LISTEN)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for part in ("app", "server"):
            if hasattr(self, part):
                getattr(self, part).__exit__(None, None, None)
        self.desk.__exit__(None, None, None)

    def debug_lines(self):
        """The watcher's lines of the debug log."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line.startswith("notif: ")]

    def seen(self):
        return self.app.js("return window.__notif;")

    def notify_send(self, *args):
        self.desk.run(["notify-send", *args], check=True)

    def burst(self, count, body_bytes=0):
        """`count` notifications sent at once by one program; the ids the server gave."""
        done = subprocess.run(["/usr/bin/python3", BURST, str(count), str(body_bytes)],
                              env=self.desk.env, capture_output=True, text=True, timeout=300,
                              check=True)
        return json.loads(done.stdout)



class SwitchedByThePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.w = Watcher().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.w.__exit__(None, None, None)

    def test_on_reports_allowed_then_each_new_notification_and_off_stops(self):
        w = self.w
        # The page's default is off: the watcher never touches the bus.
        time.sleep(2)
        self.assertEqual(w.seen(), {"status": [], "items": []})
        self.assertEqual(w.debug_lines(), [])
        self.assertIn("error", w.app.call("notif_set_enabled", {"enabled": "yes"}))

        self.assertEqual(w.app.call("notif_set_enabled", {"enabled": True}), {"ok": None})
        wait_for(lambda: w.seen()["status"] == ["allowed"], timeout=10, what="the allowed status")
        self.assertEqual(w.debug_lines(), ["notif: memeriksa izin akses",
                                           "notif: GetAccessStatus=unspecified",
                                           "notif: status=allowed"])
        before = int(time.time() * 1000)
        w.notify_send("-a", "Chat", "Ana", "hello\n \n<i>world</i>")
        item = wait_for(lambda: (w.seen()["items"] or [None])[0], timeout=10,
                        what="the notification in the page")
        self.assertEqual(item["order"], "id,app,title,text,ts")
        self.assertEqual((item["app"], item["title"], item["text"]), ("Chat", "Ana", "hello · world"))
        self.assertGreaterEqual(item["ts"], before)
        self.assertEqual(w.debug_lines()[-1], "notif: baru dari 'Chat' (judul 3 huruf)")

        self.assertEqual(w.app.call("notif_set_enabled", {"enabled": False}), {"ok": None})
        time.sleep(2)  # one cycle to close the monitor
        w.notify_send("-a", "Chat", "while off")
        time.sleep(3.5)
        self.assertEqual(len(w.seen()["items"]), 1)
        self.assertEqual(w.seen()["status"], ["allowed"])


class RestartedServer(unittest.TestCase):
    def test_a_new_server_numbering_from_1_again_is_mirrored_whole(self):
        with Watcher() as w:
            self.assertEqual(w.app.call("notif_set_enabled", {"enabled": True}), {"ok": None})
            wait_for(lambda: w.seen()["status"] == ["allowed"], timeout=10, what="the allowed status")
            w.notify_send("-a", "Mail", "first")
            wait_for(lambda: len(w.seen()["items"]) == 1, timeout=10, what="the first notification")

            # A daemon that crashed or was reloaded: the next one numbers from 1 again.
            w.server.__exit__(None, None, None)
            w.server = NotificationServer(w.desk.env).__enter__()
            w.notify_send("-a", "Mail", "second")
            w.notify_send("-a", "Mail", "line one\nline two", "body")
            items = wait_for(lambda: (lambda i: i if len(i) == 3 else None)(w.seen()["items"]),
                             timeout=10, what="both notifications of the new server")
            self.assertEqual([(i["id"], i["title"], i["text"]) for i in items],
                             [(1, "first", ""), (1, "second", ""), (2, "line one", "body")])


class SwitchedOffAndOnAtOnce(unittest.TestCase):
    def test_the_page_gets_a_fresh_status_for_the_new_start(self):
        with Watcher() as w:
            self.assertEqual(w.app.call("notif_set_enabled", {"enabled": True}), {"ok": None})
            wait_for(lambda: w.seen()["status"] == ["allowed"], timeout=10, what="the allowed status")
            # Both within one 1.5 s cycle: the watcher never sees the feature off.
            w.app.js("window.__NIMBARA__.invoke('notif_set_enabled', {enabled: false});"
                     "window.__NIMBARA__.invoke('notif_set_enabled', {enabled: true}); return null;")
            wait_for(lambda: w.seen()["status"] == ["allowed", "allowed"], timeout=10,
                     what="the status of the new start")
            w.notify_send("-a", "Chat", "after the new start")
            item = wait_for(lambda: (w.seen()["items"] or [None])[0], timeout=10,
                            what="the notification in the page")
            self.assertEqual(item["title"], "after the new start")


class Bursts(unittest.TestCase):
    def setUp(self):
        # A busy server: every call of a burst has come before the first is answered.
        self.w = Watcher(extra_env={"PLEN_NOTIF_TEST": ""},
                         server_args=["--answer-delay-ms", "1000"]).__enter__()
        self.addCleanup(self.w.__exit__, None, None, None)
        wait_for(lambda: "notif: status=allowed" in self.w.debug_lines(), timeout=10,
                 what="the watcher to start")

    def count(self):
        return self.w.app.js("return window.__notif.items.length;")

    def test_a_burst_of_300_at_once_is_mirrored_whole(self):
        # The server answers in the order it was called: every one of them is answered.
        ids = self.w.burst(300)
        self.assertEqual(len(set(ids)), 300)
        wait_for(lambda: self.count() == 300, timeout=30, what="all 300 in the page")
        titles = self.w.app.js("return window.__notif.items.map(i => i.title);")
        self.assertEqual(sorted(titles), sorted(f"Burst {i}" for i in range(300)))
        self.assertFalse([l for l in self.w.debug_lines() if "dilewatkan" in l])

    def test_huge_bodies_leave_the_program_as_big_as_it_was(self):
        # 100 bodies of 4 MiB from another program: each call keeps only the lines the island
        # shows, so nothing of the rest stays behind in the program.
        self.w.burst(3)
        wait_for(lambda: self.count() == 3, timeout=30, what="the first notifications")
        start = resident(self.w.app.pid)
        self.w.burst(100, 4 * MIB)
        wait_for(lambda: self.count() == 103, timeout=120, what="the big ones in the page")
        texts = self.w.app.js("return window.__notif.items.slice(3).map(i => i.text.length);")
        self.assertTrue(all(0 < n <= 4096 for n in texts), texts[:5])
        grown = resident(self.w.app.pid) - start
        with open(f"/proc/{self.w.app.pid}/maps") as f:
            if "libasan" in f.read():
                return  # the sanitizer holds freed memory back (256 MiB) to catch late uses
        self.assertLess(grown, 50 * MIB, f"{grown / MIB:.1f} MiB more")


class ForcedOnForTests(unittest.TestCase):
    def test_the_test_variable_turns_the_watcher_on_whatever_the_page_says(self):
        with Watcher(extra_env={"PLEN_NOTIF_TEST": ""}) as w:
            wait_for(lambda: "notif: status=allowed" in w.debug_lines(), timeout=10,
                     what="the watcher to start on its own")
            self.assertEqual(w.app.call("notif_set_enabled", {"enabled": False}), {"ok": None})
            w.notify_send("-a", "Mail", "Inbox", "1 new message")
            item = wait_for(lambda: (w.seen()["items"] or [None])[0], timeout=10,
                            what="the notification in the page")
            self.assertEqual((item["app"], item["title"], item["text"]), ("Mail", "Inbox", "1 new message"))


if __name__ == "__main__":
    unittest.main()
