"""The real program on a data folder that takes no writes: full (a small tmpfs filled to the last
block) or read-only. The web engine takes every write into memory and fails later on the disk, so
the page alone would never know; the user must be told, nothing stored before may be harmed, and a
change must land once there is room again."""
import contextlib
import glob
import json
import os
import signal
import sqlite3
import subprocess
import threading
import unittest

from harness import Desktop, WebDriverError, wait_for

# The page tells a save's fate once the engine's write is seen or 3 s have passed, and asks again
# every 3 s; the waits leave room for a machine running a second full test run beside this one.
TOLD = 20
FULL = "Storage is full: the latest changes were not saved."
READ_ONLY = "Saving failed: the data folder is read-only, changes are not saved."


def mount(*args):
    return subprocess.run(["mount", *args], capture_output=True, text=True)


def can_mount():
    if os.geteuid() != 0:
        return False
    probe = subprocess.run(["mktemp", "-d"], capture_output=True, text=True).stdout.strip()
    try:
        ok = mount("-t", "tmpfs", "-o", "size=1m", "tmpfs", probe).returncode == 0
        if ok:
            subprocess.run(["umount", probe])
        return ok
    finally:
        os.rmdir(probe)


@unittest.skipUnless(can_mount(), "needs root to mount a small tmpfs as the data folder")
class DataFolderTakesNoWrites(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(compositor=False).__enter__()
        self.data = self.desk.env["XDG_DATA_HOME"]
        os.makedirs(self.data)
        self.assertEqual(mount("-t", "tmpfs", "-o", "size=6m,mode=0700", "tmpfs", self.data).returncode, 0)

    def tearDown(self):
        subprocess.run(["umount", "-l", self.data])
        self.desk.__exit__(None, None, None)

    def start(self):
        app = self.desk.launch().__enter__()
        self.addCleanup(app.__exit__, None, None, None)
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
        return app

    def quit(self, app):
        os.kill(app.proc.pid, signal.SIGTERM)
        self.assertEqual(app.wait_exit(10), 0)

    @staticmethod
    def change(app, **fields):
        app.js("window.__nimbaraTest.settingsStore.set(arguments[0]); return null;", fields)

    @staticmethod
    def stored(app):
        return json.loads(app.js("return localStorage.getItem('nimbara.settings.v1') || '{}'"))

    @staticmethod
    def disk_alerts(app, key="save-disk"):
        return app.js("return window.__nimbaraTest.uiStore.get().alerts"
                      ".filter(a => a.key === arguments[0]).map(a => a.title)", key)

    def database(self):
        return os.path.join(self.data, "nimbara", "webdata", "localstorage", "nimbara_app_0.localstorage")

    def on_disk(self, key="nimbara.settings.v1"):
        """A record as the engine's database on disk holds it (UTF-16); empty before there is one."""
        if not os.path.exists(self.database()):
            return ""
        with contextlib.closing(sqlite3.connect(f"file:{self.database()}?mode=ro", uri=True)) as db:
            row = db.execute("SELECT value FROM ItemTable WHERE key = ?", (key,)).fetchone()
        return bytes(row[0]).decode("utf-16-le") if row else ""

    def close_database(self):
        """The database as the engine leaves it when it closes it last: its log folded in and
        removed with its index, so a later start must make both again beside it."""
        def held():
            for fd in glob.glob("/proc/[0-9]*/fd/*"):
                with contextlib.suppress(OSError):
                    if os.readlink(fd).startswith(self.database()):
                        return True
            return False

        def closed():
            if held():
                return False
            with contextlib.closing(sqlite3.connect(self.database())) as db:
                db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
            return not os.path.exists(self.database() + "-wal") and not os.path.exists(self.database() + "-shm")
        wait_for(closed, timeout=20, interval=0.5, what="the engine's log folded into its database")

    def fill(self, leave=0):
        """Fills the data folder up to `leave` bytes free (to the last block when 0)."""
        filler = os.path.join(self.data, "filler" if leave == 0 else "filler-first")
        if leave:
            st = os.statvfs(self.data)
            with open(filler, "wb") as f:
                f.write(b"\0" * max(0, st.f_bavail * st.f_frsize - leave))
            return filler
        with contextlib.suppress(OSError), open(filler, "wb") as f:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        with contextlib.suppress(OSError), open(filler, "ab") as f:
            while True:
                f.write(b"\0" * 512)
                f.flush()
        return filler

    def test_a_full_data_folder_is_told_harms_nothing_and_a_change_lands_once_there_is_room(self):
        app = self.start()
        self.change(app, theme="paper", hotkey="ctrl+alt+k")
        wait_for(lambda: self.stored(app).get("theme") == "paper", what="the first change stored")
        # Past the engine's own write, about half a second later.
        wait_for(lambda: os.path.getsize(os.path.join(self.data, "nimbara", "webdata", "localstorage",
                                                      "nimbara_app_0.localstorage-wal")) > 0,
                 what="the engine's log")
        self.quit(app)
        app = self.start()
        self.assertEqual(self.stored(app).get("theme"), "paper")

        filler = self.fill()
        self.change(app, theme="obsidian")
        self.assertEqual(wait_for(lambda: self.disk_alerts(app), timeout=TOLD, what="the save alert"), [FULL])
        self.quit(app)

        # Still full: what was stored before is all there; the change the user was told of is not.
        app = self.start()
        self.assertEqual(self.stored(app).get("theme"), "paper")
        self.assertEqual(self.stored(app).get("hotkey"), "ctrl+alt+k")
        self.change(app, theme="kawung")
        self.assertEqual(wait_for(lambda: self.disk_alerts(app), timeout=TOLD, what="the save alert"), [FULL])

        os.remove(filler)
        wait_for(lambda: self.disk_alerts(app) == [], timeout=TOLD, what="the alert gone once there is room")
        wait_for(lambda: '"kawung"' in self.on_disk(), timeout=TOLD, what="the change on disk")
        self.quit(app)
        app = self.start()
        self.assertEqual(self.stored(app).get("theme"), "kawung")
        self.assertEqual(self.stored(app).get("hotkey"), "ctrl+alt+k")

    def test_a_read_only_data_home_without_its_folder_starts_and_tells_the_user(self):
        # A first run on a read-only data home: the program's folder cannot even be made.
        self.assertEqual(mount("-o", "remount,ro", self.data).returncode, 0)
        app = self.start()
        self.assertEqual(wait_for(lambda: self.disk_alerts(app), timeout=TOLD, what="the save alert"), [READ_ONLY])
        # The island works on for this run; nothing lands on the disk.
        self.change(app, theme="obsidian")
        self.assertEqual(app.js("return window.__nimbaraTest.settingsStore.get().theme"), "obsidian")
        self.quit(app)
        self.assertEqual(os.listdir(self.data), [])

    def test_a_disk_that_fills_just_after_a_change_is_told_and_the_change_lands_once_there_is_room(self):
        app = self.start()
        self.change(app, theme="paper")
        wait_for(lambda: '"paper"' in self.on_disk(), what="the first change on disk")
        # Room enough when the page hands the change over, none when the engine writes it.
        first = self.fill(leave=2 << 20)
        self.change(app, theme="obsidian")
        filling = threading.Timer(0.2, self.fill)
        filling.start()
        self.addCleanup(filling.cancel)
        self.assertEqual(wait_for(lambda: self.disk_alerts(app), timeout=TOLD, what="the save alert"),
                         [FULL])
        filling.join()

        os.remove(os.path.join(self.data, "filler"))
        os.remove(first)
        wait_for(lambda: self.disk_alerts(app) == [], timeout=TOLD, what="the alert gone once there is room")
        wait_for(lambda: '"obsidian"' in self.on_disk(), timeout=TOLD, what="the change on disk")
        self.quit(app)
        app = self.start()
        self.assertEqual(self.stored(app).get("theme"), "obsidian")

    @staticmethod
    def shown(app, key):
        """A record as the page holds it; None while the page loads again, in a new process too."""
        script = "return window.__nimbaraTest ? localStorage.getItem(arguments[0]) : null"
        try:
            return app.js(script, key, timeout=5)
        except (OSError, WebDriverError) as e:
            # The engine's storage opened afresh takes the page's process with it; the page comes back.
            if "invalid session id" in str(e):
                app.session = app.try_new_session()
            return None

    def test_records_stored_before_a_start_on_a_full_folder_stay_and_show_once_there_is_room(self):
        self.records_stay_and_show("full")

    def test_records_stored_before_a_start_on_a_read_only_folder_stay_and_show_once_it_takes_writes(self):
        self.records_stay_and_show("read-only")

    def records_stay_and_show(self, way):
        app = self.start()
        self.change(app, theme="paper", hotkey="ctrl+alt+k")
        app.js("window.__nimbaraTest.dataStore.set({notes: 'beli susu',"
               " todos: [{id: 't1', text: 'bayar listrik', done: false, at: 1}]}); return null;")
        wait_for(lambda: '"paper"' in self.on_disk() and "beli susu" in self.on_disk("nimbara.data.v1"),
                 what="both records on disk")
        self.quit(app)
        self.close_database()

        filler = self.fill()
        if way == "read-only":
            os.remove(filler)
            self.assertEqual(mount("-o", "remount,ro", self.data).returncode, 0)
        app = self.start()

        def told_or_shown():
            told = self.disk_alerts(app, "storage-unreadable")
            return told or "bayar listrik" in (self.shown(app, "nimbara.data.v1") or "")
        told = wait_for(told_or_shown, timeout=TOLD, what="the records shown, or the user told why not")
        if told is not True:
            self.assertIn(told, [["The saved data cannot be read while the disk is full or read-only."],
                                 ["Data tersimpan tidak dapat dibaca selama disk penuh atau hanya bisa dibaca."]])
        # A change on an island made from defaults, then room: nothing of it is written over the records.
        if told is not True:
            self.change(app, theme="obsidian")
        if way == "read-only":
            self.assertEqual(mount("-o", "remount,rw", self.data).returncode, 0)
        else:
            os.remove(filler)
        wait_for(lambda: "bayar listrik" in (self.shown(app, "nimbara.data.v1") or ""), timeout=20,
                 what="the user's records shown once there is room")
        self.assertEqual(json.loads(self.shown(app, "nimbara.settings.v1"))["theme"], "paper")
        self.assertEqual(json.loads(self.shown(app, "nimbara.data.v1"))["notes"], "beli susu")
        self.quit(app)
        settings, data = json.loads(self.on_disk()), json.loads(self.on_disk("nimbara.data.v1"))
        self.assertEqual((settings["theme"], settings["hotkey"]), ("paper", "ctrl+alt+k"))
        self.assertEqual((data["notes"], [t["text"] for t in data["todos"]]), ("beli susu", ["bayar listrik"]))

    def test_a_read_only_data_folder_starts_tells_the_user_and_keeps_what_it_holds(self):
        app = self.start()
        self.change(app, theme="paper")
        wait_for(lambda: self.stored(app).get("theme") == "paper", what="the change stored")
        self.quit(app)
        # Refused while the engine's leftover processes still hold its files open for writing.
        wait_for(lambda: mount("-o", "remount,ro", self.data).returncode == 0, timeout=10, interval=0.2,
                 what="the data folder made read-only")

        app = self.start()
        self.assertEqual(wait_for(lambda: self.disk_alerts(app), timeout=TOLD, what="the save alert"), [READ_ONLY])
        self.change(app, theme="obsidian")
        self.quit(app)

        self.assertEqual(mount("-o", "remount,rw", self.data).returncode, 0)
        app = self.start()
        self.assertEqual(self.stored(app).get("theme"), "paper")
        self.assertEqual(self.disk_alerts(app), [])


if __name__ == "__main__":
    unittest.main()
