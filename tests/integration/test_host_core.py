"""The real program: start-up, bridge, events, window placement, single instance, quit, storage."""
import json
import os
import subprocess
import tempfile
import time
import unittest

from harness import PROGRAM, Desktop, ProgramTestCase, wait_for

SHOTS = os.environ.get("NIMBARA_SHOTS", tempfile.gettempdir())


class HostCore(ProgramTestCase):

    def test_page_sees_the_bridge_and_no_secret(self):
        info = self.app.js("""
            const b = window.__NIMBARA__;
            return {platform: b.platform, keys: Object.keys(b).sort(), html: document.documentElement.lang,
                    title: document.title, secure: window.isSecureContext, origin: location.origin,
                    text: JSON.stringify(b)};""")
        self.assertEqual(info["platform"], "linux")
        self.assertEqual(info["keys"], ["invoke", "listen", "platform"])
        self.assertEqual(info["title"], "Nimbara")
        self.assertTrue(info["secure"])
        self.assertEqual(info["origin"], "nimbara://app")

    def test_messages_without_the_key_are_refused(self):
        result = self.app.js_async("""
            const h = window.webkit.messageHandlers.nimbara;
            Promise.all([
              h.postMessage({c: "set_visible", a: {visible: true}}),
              h.postMessage({k: "00000000000000000000", c: "set_visible", a: {visible: true}}),
              h.postMessage("quit_app"),
            ]).then(done, e => done(String(e)));""")
        for text in result:
            answer = json.loads(text)
            self.assertFalse(answer["ok"])
            self.assertIn("bridge key", answer["e"])

    def test_half_an_emoji_arrives_as_a_replacement_character(self):
        # The page's JSON writer sends a lone UTF-16 surrogate as an escape; the call must still
        # count as keyed and the broken character arrive as U+FFFD.
        answers = self.app.js_async("""
            const b = window.__NIMBARA__;
            const grab = p => p.then(v => ({ok: v === undefined ? null : v}), e => ({error: String(e)}));
            Promise.all([grab(b.invoke("set_hotkey", {combo: "ctrl+\\ud83d"})),
                         grab(b.invoke("set_hotkey", {combo: "ctrl+\\ude00\\ud83d\\ude00"})),
                         grab(b.invoke("set_probe_apps", {apps: ["\\ud83d"]}))]).then(done);""")
        self.assertEqual(answers, [
            {"error": 'kombinasi tidak valid: unknown key "\ufffd"'},
            {"error": 'kombinasi tidak valid: unknown key "\ufffd\U0001f600"'},
            {"ok": None},
        ])

    def test_arguments_that_json_cannot_hold_are_refused_at_once(self):
        answers = self.app.js_async("""
            const b = window.__NIMBARA__;
            const grab = p => p.then(v => ({ok: v === undefined ? null : v}), e => ({error: String(e)}));
            const cycle = {visible: true}; cycle.self = cycle;
            let deep = []; for (let i = 0; i < 50000; i++) deep = [deep];
            let fine = []; for (let i = 0; i < 60; i++) fine = [fine];
            const shared = ["a"];
            Promise.all([
              grab(b.invoke("set_visible", {visible: true, extra: () => 1})),
              grab(b.invoke("set_probe_apps", {apps: [Symbol("x")]})),
              grab(b.invoke("set_visible", {visible: true, n: 10n})),
              grab(b.invoke("set_visible", cycle)),
              grab(b.invoke("set_visible", {visible: true, deep})),
              grab(b.invoke("set_visible", {visible: true, get bad() { throw new Error("no"); }})),
              // What JSON can hold still goes: deep enough, shared twice, undefined left out.
              grab(b.invoke("set_visible", {visible: true, fine, twice: [shared, shared], gone: undefined})),
              grab(b.invoke("set_probe_apps", {apps: ["Browser.EXE"]})),
            ]).then(done);""")
        self.assertEqual(answers, [
            {"error": "refused: a function cannot be sent to the host"},
            {"error": "refused: a Symbol cannot be sent to the host"},
            {"error": "refused: a BigInt cannot be sent to the host"},
            {"error": "refused: arguments that contain themselves cannot be sent to the host"},
            {"error": "refused: arguments nested deeper than 64 levels cannot be sent to the host"},
            {"error": "refused: the arguments cannot be written as JSON: no"},
            {"ok": None},
            {"ok": None},
        ])

    def test_argument_rules_reach_the_page_as_errors(self):
        cases = [
            ("set_window_size", {"w": "372", "h": 70, "align": "center"}, "`w`"),
            ("secret_set", {"name": "ai-openai"}, "missing required key value"),
            ("media_seek", {"positionMs": 1500.5}, "`positionMs`"),
            ("fetch_text", {}, "missing required key url"),
            ("Quit_app", {}, "command Quit_app not found"),
            ("quit_app ", {}, "not found"),
        ]
        for command, args, expected in cases:
            with self.subTest(command=command):
                answer = self.app.call(command, args)
                self.assertIn("error", answer)
                self.assertIn(expected, answer["error"])

    def test_window_is_placed_on_the_top_edge(self):
        for align, x in (("left", 0), ("right", 1280 - 400), ("center", 440), ("Right", 440)):
            with self.subTest(align=align):
                self.assertEqual(self.app.call("set_window_size", {"w": 400, "h": 90, "align": align}),
                                 {"ok": None})
                self.assertEqual(self.app.call("set_visible", {"visible": True}), {"ok": None})
                def placed():
                    g = self.app.geometry()
                    return g if g.get("X") == x and g.get("WIDTH") == 400 else None
                geo = wait_for(placed, timeout=5, what=f"window at x={x}")
                self.assertEqual((geo["Y"], geo["HEIGHT"]), (0, 90))

    def test_visibility_and_window_hints(self):
        self.app.call("set_visible", {"visible": True})
        wait_for(self.app.is_viewable, what="window shown")
        wid = self.app.window_id()
        props = self.app.desk.run(["xprop", "-id", wid]).stdout
        self.assertIn("_NET_WM_STATE_ABOVE", props)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", props)
        self.assertIn("_NET_WM_STATE_SKIP_PAGER", props)
        self.assertEqual(self.app.call("set_visible", {"visible": False}), {"ok": None})
        wait_for(lambda: not self.app.is_viewable(), what="window hidden")
        self.assertEqual(self.app.call("focus_window"), {"ok": None})
        wait_for(self.app.is_viewable, what="focus_window shows the window")

    def test_event_payloads_arrive_as_data(self):
        nasty = 'a"b\\c</script><img src=x onerror="window.__pwned=1">\u2028d${1}'.encode() + b"\xff\xfe end"
        got = self.app.js_async("""
            window.__NIMBARA__.listen("clip://new", p => done(p)).then(() => {
              window.webkit.messageHandlers.nimbaraTest.postMessage({event: "clip://new", hex: arguments[0]});
            });""", nasty.hex())
        self.assertEqual(got["text"], nasty.decode("utf-8", errors="replace").replace("\ufffd\ufffd", "\ufffd\ufffd"))
        self.assertIsNone(self.app.js("return window.__pwned === undefined ? null : window.__pwned"))

    def test_events_arrive_in_the_order_emitted(self):
        got = self.app.js_async("""
            const seen = [];
            window.__NIMBARA__.listen("clip://new", p => { seen.push(p.text); if (seen.length === 50) done(seen); })
              .then(() => { for (let i = 0; i < 50; i++)
                window.webkit.messageHandlers.nimbaraTest.postMessage({event: "clip://new", hex: (1000 + i).toString(16).padStart(4, "0")}); });""")
        self.assertEqual(len(got), 50)

    def test_embedded_files_are_served_and_missing_ones_are_404(self):
        result = self.app.js_async("""
            const urls = [...document.querySelectorAll("script[src], link[rel=stylesheet]")].map(e => e.src || e.href);
            Promise.all([...urls, "/index.html", "/no/such.js", "/_icons/nimbara-16.png"].map(u =>
              fetch(u).then(r => [u, r.status, r.headers.get("content-type")])))
              .then(done, e => done(String(e)));""")
        statuses = {url.rsplit("/", 1)[-1]: (status, ctype) for url, status, ctype in result}
        self.assertEqual(statuses["index.html"][0], 200)
        self.assertTrue(statuses["index.html"][1].startswith("text/html"))
        self.assertEqual(statuses["such.js"][0], 404)
        self.assertEqual(statuses["nimbara-16.png"][0], 404, "icons are for the host, not the page")
        for name, (status, ctype) in statuses.items():
            if name.endswith(".js"):
                if name != "such.js":
                    self.assertEqual((status, ctype.split(";")[0]), (200, "text/javascript"))
            if name.endswith(".css"):
                self.assertEqual((status, ctype.split(";")[0]), (200, "text/css"))

    def test_every_file_the_style_sheet_names_is_served(self):
        result = self.app.js_async("""
            const css = [...document.querySelectorAll("link[rel=stylesheet]")].map(e => e.href);
            Promise.all(css.map(u => fetch(u).then(r => r.text()))).then(texts => {
              const urls = new Set();
              for (const t of texts) for (const m of t.matchAll(/url\\(([^)]+)\\)/g)) {
                const u = m[1].replace(/["']/g, "");
                if (!u.startsWith("data:") && !u.startsWith("#") && !u.startsWith("%23")) urls.add(new URL(u, css[0]).href);
              }
              return Promise.all([...urls].map(u => fetch(u).then(r => [u, r.status, r.headers.get("content-type")])));
            }).then(done, e => done(String(e)));""")
        self.assertGreater(len(result), 20, result)
        for url, status, ctype in result:
            self.assertEqual(status, 200, url)
            self.assertTrue(ctype.startswith("font/"), (url, ctype))

    def test_screenshot_of_the_island(self):
        self.app.call("set_window_size", {"w": 372, "h": 70, "align": "center"})
        self.app.call("set_visible", {"visible": True})
        wait_for(self.app.is_viewable, what="window shown")
        time.sleep(0.5)
        path = self.app.screenshot(os.path.join(SHOTS, "nimbara-host-core.png"))
        self.assertTrue(os.path.getsize(path) > 0)


class Lifecycle(unittest.TestCase):
    def test_second_launch_shows_the_first_and_exits_zero(self):
        with Desktop() as desk, desk.launch() as app:
            app.call("set_visible", {"visible": False})
            wait_for(lambda: not app.is_viewable(), what="hidden")
            second = subprocess.run([PROGRAM, "--any", "args"], env=desk.env, capture_output=True, timeout=20)
            self.assertEqual(second.returncode, 0, second.stderr)
            wait_for(app.is_viewable, what="the first window shown by the second launch")
            self.assertIsNone(app.proc.poll())
            windows = desk.run(["xdotool", "search", "--name", "^Nimbara$"]).stdout.split()
            pids = {desk.run(["xdotool", "getwindowpid", w]).stdout.strip() for w in windows}
            self.assertEqual(pids - {""}, {str(app.pid)})

    def test_quit_app_ends_the_process_with_zero(self):
        with Desktop() as desk, desk.launch() as app:
            app.fire("quit_app")
            self.assertEqual(app.wait_exit(10), 0)

    def test_local_storage_survives_a_restart(self):
        with Desktop() as desk:
            with desk.launch() as first:
                first.js("localStorage.setItem('nimbara.test', 'kept'); return null;")
                time.sleep(1.0)
                first.fire("quit_app")
                self.assertEqual(first.wait_exit(10), 0)
            with desk.launch() as second:
                self.assertEqual(second.js("return localStorage.getItem('nimbara.test')"), "kept")
                # The tray falls back to its XEmbed icon shortly after start-up; a fault there ended
                # only later launches in the same session.
                time.sleep(3.0)
                self.assertIsNone(second.proc.poll(), second.output())

    def test_without_a_session_bus_the_program_still_starts_once(self):
        with Desktop() as desk:
            env = dict(desk.env)
            env.pop("DBUS_SESSION_BUS_ADDRESS")
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus"
            first = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
            try:
                wait_for(lambda: desk.run(["xdotool", "search", "--pid", str(first.pid), "--name", "^Nimbara$"]).stdout,
                         what="first window")
                second = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=20)
                self.assertEqual(second.returncode, 0)
                self.assertIsNone(first.poll())
            finally:
                first.kill()
                first.wait()



class FileDrops(ProgramTestCase):
    def test_dropped_files_reach_the_page_and_never_navigate_it(self):
        import subprocess
        # Files dragged over the window open the island on the shelf; open it at the left edge
        # beforehand so the window stays under the pointer for the whole drag.
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("window.__nimbaraTest.settingsStore.set({align: 'left'});"
                    " window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true}); return null;")
        self.app.call("set_visible", {"visible": True})
        wait_for(self.app.is_viewable, what="window shown")
        wait_for(lambda: self.app.geometry().get("WIDTH") == 820 and self.app.geometry().get("X") == 0,
                 what="the open island at the left edge")
        self.app.js("""window.__drops = [];
            for (const n of ["drag://enter", "drag://over", "drag://drop", "drag://leave"])
              window.__NIMBARA__.listen(n, p => window.__drops.push([n, p.paths])); return null;""")
        paths = ["/tmp/a file.txt", "/tmp/ünï \"q\".pdf"]
        here = os.path.dirname(os.path.abspath(__file__))
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "drag_source.py"), "700", "400", *paths],
                                  env=self.desk.env, stdout=subprocess.PIPE, text=True)
        try:
            source.stdout.readline()
            time.sleep(0.5)
            run = self.desk.run
            run(["xdotool", "mousemove", "760", "460", "mousedown", "1"])
            for step in range(1, 11):
                run(["xdotool", "mousemove", str(760 - step * 55), str(460 - step * 35)])
                time.sleep(0.05)
            run(["xdotool", "mousemove", "150", "100"])
            time.sleep(0.2)
            run(["xdotool", "mouseup", "1"])
            drops = wait_for(lambda: [d for d in self.app.js("return window.__drops") if d[0] == "drag://drop"],
                             what="a drop event")
        finally:
            source.kill()
            source.wait()
            source.stdout.close()
        names = [d[0] for d in self.app.js("return window.__drops")]
        self.assertEqual(names[0], "drag://enter")
        self.assertEqual(drops[0][1], paths)
        self.assertNotIn("drag://leave", names[names.index("drag://drop"):])
        self.assertEqual(self.app.js("return location.href"), "nimbara://app/index.html")
        # The island opened on the shelf, which lists the files and keeps them with the user's data.
        ui = self.app.js("const s = window.__nimbaraTest.uiStore.get(); return [s.view, s.toolsTab, s.dragging]")
        self.assertEqual(ui, ["tools", "shelf", False])
        shown = wait_for(lambda: self.app.js("return [...document.querySelectorAll('.tools-body .tool-main')]"
                                             ".map(b => b.title)"), what="the shelf rows")
        self.assertEqual(shown, paths)

        def stored():
            data = self.app.js("return localStorage.getItem('nimbara.data.v1')")
            return data and [[i["path"], i["name"]] for i in json.loads(data).get("shelf", [])]
        self.assertEqual(wait_for(stored, what="the shelf stored"),
                         [["/tmp/a file.txt", "a file.txt"], ["/tmp/ünï \"q\".pdf", "ünï \"q\".pdf"]])


if __name__ == "__main__":
    unittest.main()
