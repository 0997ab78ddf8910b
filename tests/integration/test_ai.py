"""Provider keys and streamed chats through the real program's bridge, with a real GNOME Keyring
and the local fake web services."""
import json
import os
import socket
import tempfile
import threading
import time
import unittest

from harness import Desktop, wait_for

KEY = "sk-test-7Hq2-never-shown"
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-ai-")


def openai_line(text):
    return "data: " + json.dumps({"choices": [{"delta": {"content": text}}]}) + "\n\n"


class AiWithKeyring(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(compositor=False, secrets="keyring").__enter__()
        cls.web = cls.desk.web
        cls.tmp = os.path.join(cls.desk.home, "tmp")
        os.makedirs(cls.tmp)
        env = dict(PLEN_DEBUG="", NIMBARA_CONSOLE="1", TMPDIR=cls.tmp)
        cls.app = cls.desk.launch(extra_env=env).__enter__()
        # The page collects every chat event, in arrival order.
        cls.app.js("""
            window.__ai = [];
            for (const name of ['ai://delta', 'ai://done'])
              window.__NIMBARA__.listen(name, p => window.__ai.push([name, p]));
            return null;""")

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)

    def secret_tool(self, *args, stdin=None):
        return self.desk.run(["secret-tool", *args], input=stdin)

    def text(self, selector):
        return self.app.js("const el = document.querySelector(arguments[0]); return el && el.textContent;", selector)

    def events(self, chat_id):
        return [[n, p] for n, p in self.app.js("return window.__ai;") if p["id"] == chat_id]

    def wait_done(self, chat_id, timeout=10):
        wait_for(lambda: any(n == "ai://done" for n, _ in self.events(chat_id)), timeout=timeout,
                 what=f"ai://done for {chat_id}")
        events = self.events(chat_id)
        self.assertEqual([n for n, _ in events].count("ai://done"), 1)
        self.assertEqual(events[-1][0], "ai://done")
        return events

    def chat(self, chat_id, provider="openai", base="https://api.openai.com/v1"):
        return self.app.call("ai_chat", {"id": chat_id, "provider": provider, "baseUrl": base,
                                         "model": "gpt-4o-mini", "system": "Be brief.",
                                         "messages": [{"role": "user", "content": "Halo"}]})

    def stream_in_view(self, path, steps, message):
        """Sends `message` from the chat view to an OpenAI route answering `steps`; the new chat's id."""
        self.app.call("secret_set", {"name": "ai-openai", "value": KEY})
        self.web.route({"host": "api.openai.com", "path": f"/{path}/chat/completions", "sse": steps})
        self.app.js("""const t = window.__nimbaraTest, ai = t.settingsStore.get().ai;
            t.settingsStore.set({ai: {...ai, provider: 'openai',
                cfg: {...ai.cfg, openai: {model: 'gpt-4o-mini', baseUrl: arguments[0]}}}});
            t.uiStore.set({mode: 'open', pinned: true, view: 'ai'}); return null;""", f"https://api.openai.com/{path}")
        wait_for(lambda: self.app.js("return !!document.querySelector('.ai-input textarea')"), what="the chat")
        known = {p["id"] for _, p in self.app.js("return window.__ai;")}
        self.app.js("""const t = document.querySelector('.ai-input textarea'); t.value = arguments[0];
            t.dispatchEvent(new Event('input', {bubbles: true}));
            t.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));
            return null;""", message)
        return wait_for(lambda: next((p["id"] for n, p in self.app.js("return window.__ai;")
                                      if n == "ai://delta" and p["id"] not in known), None), what="the first piece")

    def round_trip(self):
        """Seconds for one command through the page's bridge and back."""
        started = time.monotonic()
        self.assertEqual(self.app.call("secret_has", {"name": "ai-openai"}), {"ok": True})
        return time.monotonic() - started

    def stored_answer(self):
        return self.app.js("const d = JSON.parse(localStorage.getItem('nimbara.data.v1') || '{}');"
                           " return Array.isArray(d.chat) && d.chat.length ? d.chat.at(-1) : null;")

    def test_1_keys_are_set_checked_and_deleted_in_the_keyring(self):
        self.assertEqual(self.app.call("secret_set", {"name": "ai-openai", "value": "  " + KEY + "\n"}),
                         {"ok": None})
        lookup = self.secret_tool("lookup", "service", "Nimbara", "username", "ai-openai")
        self.assertEqual(lookup.stdout, KEY)
        listing = self.secret_tool("search", "--all", "service", "Nimbara", "username", "ai-openai")
        self.assertIn("label = ai-openai.Nimbara", listing.stdout)
        self.assertEqual(self.app.call("secret_has", {"name": "ai-openai"}), {"ok": True})
        self.assertEqual(self.app.call("secret_has", {"name": "ai"}), {"ok": False})
        self.assertEqual(self.app.call("secret_set", {"name": "AI-openai", "value": "x"}),
                         {"error": "nama rahasia tidak valid"})

        self.assertEqual(self.app.call("secret_set", {"name": "ai-custom", "value": "gone soon"}), {"ok": None})
        self.assertEqual(self.app.call("secret_delete", {"name": "ai-custom"}), {"ok": None})
        self.assertEqual(self.app.call("secret_delete", {"name": "ai-custom"}), {"ok": None})
        self.assertEqual(self.app.call("secret_has", {"name": "ai-custom"}), {"ok": False})
        self.assertNotEqual(self.secret_tool("lookup", "service", "Nimbara", "username", "ai-custom").returncode, 0)

    def test_2_an_earlier_entry_moves_on_first_read(self):
        stored = self.secret_tool("store", "--label=ai-gemini.ZedeZuviv", "service", "ZedeZuviv",
                                  "username", "ai-gemini", stdin="old-gemini-key")
        self.assertEqual(stored.returncode, 0, stored.stderr)
        self.assertEqual(self.app.call("secret_has", {"name": "ai-gemini"}), {"ok": True})
        listing = self.secret_tool("search", "--all", "username", "ai-gemini")
        self.assertIn("label = ai-gemini.Nimbara", listing.stdout)
        self.assertNotIn("ZedeZuviv", listing.stdout + listing.stderr)
        self.assertEqual(self.secret_tool("lookup", "service", "Nimbara", "username", "ai-gemini").stdout,
                         "old-gemini-key")

    def test_3_a_chat_streams_with_the_stored_key(self):
        self.app.call("secret_set", {"name": "ai-openai", "value": KEY})
        markup = "<img src=x onerror=alert(1)>"
        self.web.route({"host": "api.openai.com", "path": "/v1/chat/completions",
                        "sse": [{"raw": openai_line("Halo ")}, {"raw": openai_line(markup)},
                                {"raw": "data: [DONE]\n\n"}]})
        self.assertEqual(self.chat("s1"), {"ok": None})
        events = self.wait_done("s1")
        self.assertEqual(events, [["ai://delta", {"id": "s1", "text": "Halo "}],
                                  ["ai://delta", {"id": "s1", "text": markup}],
                                  ["ai://done", {"id": "s1", "error": None}]])
        # The payload keeps its key order: id first.
        order = self.app.js("return window.__ai.filter(e => e[1].id === 's1').map(e => Object.keys(e[1]).join(','));")
        self.assertEqual(order, ["id,text", "id,text", "id,error"])
        sent = [r for r in self.web.requests() if r["target"] == "/v1/chat/completions"][-1]
        self.assertIn(["Authorization", "Bearer " + KEY], sent["headers"])
        self.assertEqual(json.loads(sent["body"])["messages"][0], {"content": "Be brief.", "role": "system"})

    def test_4_stop_ends_a_held_stream_and_keeps_what_came(self):
        self.app.call("secret_set", {"name": "ai-openai", "value": KEY})
        self.web.route({"host": "api.openai.com", "path": "/gated/chat/completions",
                        "sse": [{"raw": openai_line("kept")}, {"gate": "stop-test"},
                                {"raw": openai_line("late")}, {"raw": "data: [DONE]\n\n"}]})
        self.chat("s2", base="https://api.openai.com/gated")
        wait_for(lambda: self.events("s2"), what="the first delta")
        started = time.monotonic()
        self.assertEqual(self.app.call("ai_cancel", {"id": "s2"}), {"ok": None})
        events = self.wait_done("s2", timeout=5)
        self.assertLess(time.monotonic() - started, 3)
        self.assertEqual(events, [["ai://delta", {"id": "s2", "text": "kept"}],
                                  ["ai://done", {"id": "s2", "error": None}]])
        self.web.release("stop-test")
        time.sleep(0.3)
        self.assertEqual(len(self.events("s2")), 2)

    def test_5_failures_end_the_chat_with_their_text(self):
        self.app.call("secret_delete", {"name": "ai-anthropic"})
        self.chat("f1", provider="anthropic", base="https://api.anthropic.com")
        self.assertEqual(self.wait_done("f1")[-1][1]["error"], "API key belum diisi. Buka Pengaturan > AI.")
        self.chat("f2", provider="ollama", base="ftp://localhost")
        self.assertEqual(self.wait_done("f2")[-1][1]["error"], "Base URL harus diawali http:// atau https://")
        self.web.route({"host": "localhost", "path": "/v1/chat/completions", "status": 307,
                        "location": "https://example.test/elsewhere", "body": "moved"})
        self.chat("f3", provider="ollama", base="http://localhost:11434/v1")
        self.assertEqual(self.wait_done("f3")[-1][1]["error"], "HTTP 307: moved")
        self.assertFalse([r for r in self.web.requests() if r["target"] == "/elsewhere"])
        missing = self.app.call("ai_chat", {"id": "f4", "provider": "openai"})
        self.assertIn("error", missing)
        time.sleep(0.2)
        self.assertEqual(self.events("f4"), [])

    def test_6_a_key_typed_in_the_ai_tab_and_a_typed_chat_streamed_and_stopped(self):
        self.app.call("secret_delete", {"name": "ai-openai"})
        self.web.route({"host": "api.openai.com", "path": "/typed/chat/completions",
                        "sse": [{"raw": openai_line("Halo dari ")}, {"raw": openai_line("**bangku uji**")},
                                {"gate": "typed"}, {"raw": openai_line(" LATE")}, {"raw": "data: [DONE]\n\n"}]})
        self.app.js("""const t = window.__nimbaraTest, ai = t.settingsStore.get().ai;
            t.settingsStore.set({ai: {...ai, provider: 'openai',
                cfg: {...ai.cfg, openai: {model: 'gpt-4o-mini', baseUrl: 'https://api.openai.com/typed'}}}});
            t.uiStore.set({mode: 'open', pinned: true, view: 'settings', settingsTab: 'ai'}); return null;""")
        wait_for(lambda: self.app.js("return !!document.querySelector('.ai-key input')"), what="the AI tab")
        self.app.click(".ai-key input")
        wait_for(lambda: self.app.js("return document.activeElement.type") == "password", what="the key field focused")
        self.desk.run(["xdotool", "type", "--delay", "15", KEY])
        self.app.click(".ai-key .btn.on")
        wait_for(lambda: self.text(".ai-status") == "Saved in the system keyring.", what="the key saved")
        self.assertEqual(self.app.js("return document.querySelector('.ai-key input').value"), "")
        self.assertEqual(self.secret_tool("lookup", "service", "Nimbara", "username", "ai-openai").stdout, KEY)

        self.app.js("window.__nimbaraTest.uiStore.set({view: 'ai'}); return null;")
        wait_for(lambda: self.app.js("return !!document.querySelector('.ai-input textarea')"), what="the chat")
        self.app.click(".ai-input textarea")
        wait_for(lambda: self.app.js("return document.activeElement.tagName") == "TEXTAREA", what="the input focused")
        self.desk.run(["xdotool", "type", "--delay", "20", "Halo"])
        self.desk.run(["xdotool", "key", "Return"])
        wait_for(lambda: self.text(".msg.assistant .bubble") == "Halo dari bangku uji", what="the streamed answer")
        self.assertEqual(self.text(".msg.assistant strong"), "bangku uji")
        self.assertEqual(self.text(".msg.user .bubble"), "Halo")
        self.app.quiet()
        # The web view reaches the screen a moment after the page has changed.
        time.sleep(1.5)
        self.app.screenshot(os.path.join(SHOTS, "ai-chat-streaming.png"))

        chat_id = next(p["id"] for n, p in self.app.js("return window.__ai;") if p.get("text") == "Halo dari ")
        self.app.click(".ai-act")
        started = time.monotonic()
        self.assertEqual(self.wait_done(chat_id, timeout=5)[-1], ["ai://done", {"id": chat_id, "error": None}])
        self.assertLess(time.monotonic() - started, 3)
        wait_for(lambda: self.app.js("return document.querySelector('.ai-act').title") == "Send", what="Send again")
        self.web.release("typed")
        time.sleep(0.3)
        self.assertEqual(self.text(".msg.assistant .bubble"), "Halo dari bangku uji")
        self.assertFalse(self.app.js("return !!document.querySelector('.msg.assistant .err')"))

        sent = [r for r in self.web.requests() if r["target"] == "/typed/chat/completions"][-1]
        self.assertIn(["Authorization", "Bearer " + KEY], sent["headers"])
        body = json.loads(sent["body"])
        self.assertEqual(body["messages"][-1], {"content": "Halo", "role": "user"})
        system = self.app.js("return window.__nimbaraTest.settingsStore.get().ai.system")
        self.assertTrue(body["messages"][0]["content"].startswith(system + "\nSekarang: "))

    def test_7_the_page_keeps_answering_through_a_fast_stream(self):
        # Ten seconds at 200 pieces a second, a line of about 100 characters each: the answer grows
        # to one paragraph of 200,000 characters, which laid out again for every piece would keep
        # the page busy.
        text = [f"piece {i:05d} " + "word " * 17 + "\n" for i in range(2000)]
        steps = []
        for piece in text:
            steps += [{"raw": openai_line(piece)}, {"sleep_ms": 5}]
        steps.append({"raw": "data: [DONE]\n\n"})
        chat_id = self.stream_in_view("fast", steps, "Cepat")
        slowest = 0.0
        while not any(n == "ai://done" for n, _ in self.events(chat_id)):
            slowest = max(slowest, self.round_trip())
            time.sleep(0.2)
        self.assertLess(slowest, 1.0, "a command round trip during the stream")
        self.assertLess(self.round_trip(), 1.0, "a command round trip right after the stream")
        wait_for(lambda: (self.stored_answer() or {}).get("content") == "".join(text), timeout=2,
                 what="the whole answer stored")
        self.assertTrue(self.app.js("return [...document.querySelectorAll('.msg.assistant .bubble')].at(-1)"
                                    ".textContent.trim().endsWith(arguments[0]);", text[-1].strip()))

        # A real click on Stop lands while the next stream runs, and the button is Send again at once.
        chat_id = self.stream_in_view("fast", steps, "Lagi")
        time.sleep(2)
        self.app.click(".ai-act")
        started = time.monotonic()
        self.wait_done(chat_id, timeout=5)
        wait_for(lambda: self.app.js("return document.querySelector('.ai-act').title") == "Send", timeout=2,
                 what="Send again")
        self.assertLess(time.monotonic() - started, 3)
        self.assertFalse(self.app.js("return !!document.querySelector('.msg.assistant .err')"))

    def test_7a_the_question_is_stored_while_its_answer_streams(self):
        # A piece every 50 ms for eight seconds: every piece changes the chat, and a write that waited
        # for a quiet moment would not come before the answer ends.
        steps = []
        for i in range(160):
            steps += [{"raw": openai_line(f"bit {i} ")}, {"sleep_ms": 50}]
        steps.append({"raw": "data: [DONE]\n\n"})
        chat_id = self.stream_in_view("steady", steps, "Simpan pertanyaan ini")
        started = time.monotonic()

        def stored_question():
            d = self.app.js("return JSON.parse(localStorage.getItem('nimbara.data.v1') || '{}');")
            return any(m.get("content") == "Simpan pertanyaan ini" for m in d.get("chat", []))
        wait_for(stored_question, timeout=2, interval=0.1, what="the question stored while the answer streams")
        self.assertFalse(any(n == "ai://done" for n, _ in self.events(chat_id)), "the answer was still streaming")
        self.assertLess(time.monotonic() - started, 2.5)
        self.wait_done(chat_id, timeout=20)

    def test_8_an_endless_answer_stops_at_the_cap_and_the_page_keeps_answering(self):
        # 16 KB pieces at 200 a second: read whole, 400 of them would make a 6.5 M-character answer.
        piece = ("x" * 63 + "\n") * 256
        steps = []
        for _ in range(400):
            steps += [{"raw": openai_line(piece)}, {"sleep_ms": 5}]
        steps.append({"raw": "data: [DONE]\n\n"})
        chat_id = self.stream_in_view("huge", steps, "Panjang")
        # The page stops following at the cap, and keeps answering while the answer grows to it: a
        # million characters of short lines laid out again at every draw kept it busy for seconds.
        slowest = 0.0
        deadline = time.monotonic() + 10
        while not self.text(".msg.assistant .err") and time.monotonic() < deadline:
            slowest = max(slowest, self.round_trip())
            time.sleep(0.1)
        self.assertLess(slowest, 1.0, "a command round trip while the answer grows to the cap")
        note = wait_for(lambda: self.text(".msg.assistant .err"), timeout=1, interval=0.2, what="the note")
        self.assertEqual(note, "Answer stopped: longer than 1,000,000 characters.")
        self.assertEqual(self.app.js("return document.querySelector('.ai-act').title"), "Send")
        self.wait_done(chat_id, timeout=15)
        self.assertLess(max(self.round_trip() for _ in range(5)), 1.0)
        # The cut answer is saved with the rest of the user data.
        stored = wait_for(lambda: (self.stored_answer() or {}).get("error") and self.stored_answer(), timeout=2,
                          what="the cut answer stored")
        self.assertEqual(stored["error"], "Jawaban dihentikan: lebih dari 1.000.000 karakter.")
        self.assertGreater(len(stored["content"]), 900_000)
        self.assertLessEqual(len(stored["content"]), 1_000_000)

    def test_10_a_busy_page_neither_lets_a_flood_run_nor_holds_another_chats_time_out(self):
        # A server that takes the connection and never answers its TLS greeting: the chat's 15 s
        # connect time-out is all that ends it, and the moment the host lets go is seen here.
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(1)
        silent.settimeout(60)
        self.addCleanup(silent.close)
        let_go = []

        def hold():
            try:
                conn, _ = silent.accept()
                let_go.append(time.monotonic())
                conn.settimeout(60)
                while conn.recv(65536):
                    pass
                let_go.append(time.monotonic())
                conn.close()
            except OSError:
                pass
        threading.Thread(target=hold, daemon=True).start()

        # 36 MB of answer once the gate opens, then silence: more than the host keeps for a page.
        piece = ("x" * 63 + "\n") * 1024
        steps = [{"gate": "flood"}] + [{"raw": openai_line(piece)} for _ in range(560)] + [{"hold": True}]
        self.app.call("secret_set", {"name": "ai-openai", "value": KEY})
        self.web.route({"host": "api.openai.com", "path": "/flood/chat/completions", "sse": steps})
        self.chat("flood-1", base="https://api.openai.com/flood")
        self.app.call("ai_chat", {"id": "silent-1", "provider": "custom",
                                  "baseUrl": f"https://127.0.0.1:{silent.getsockname()[1]}/v1",
                                  "model": "m", "system": "", "messages": [{"role": "user", "content": "Halo"}]})
        flood_port = wait_for(lambda: next((r["peer_port"] for r in self.web.requests()
                                            if r["target"] == "/flood/chat/completions"), None), what="the flood")
        # The page is busy for 25 s from a second on (the call must be answered first); then the
        # flood comes.
        self.app.js("setTimeout(() => { const end = Date.now() + 25000; while (Date.now() < end); }, 1000);"
                    " return null;")
        busy_from = time.monotonic() + 1
        wait_for(lambda: time.monotonic() > busy_from + 0.5, what="the page to be busy")
        self.web.release("flood")
        wait_for(lambda: flood_port in self.web.closed(), timeout=30, what="the host to end the flood")
        self.assertLess(time.monotonic(), busy_from + 20, "the flood ended while the page was busy")
        wait_for(lambda: len(let_go) == 2, timeout=30, what="the silent server let go")
        self.assertLess(let_go[1] - let_go[0], 17, "the time-out fired on time")

        flood = self.wait_done("flood-1", timeout=40)
        self.assertEqual(flood[-1][1]["error"], "Jawaban dihentikan: lebih dari 1.000.000 karakter.")
        self.assertEqual(sum(len(p["text"]) for n, p in flood if n == "ai://delta"), 1_000_000)
        self.assertTrue(self.wait_done("silent-1")[-1][1]["error"].startswith("gagal terhubung: "))

    def test_9_the_key_is_in_no_log_output_or_file(self):
        self.app.call("secret_set", {"name": "ai-openai", "value": KEY})
        self.app.call("secret_has", {"name": "ai-openai"})
        self.app.js("console.log('page console works'); return null;")
        output = self.app.output()
        self.assertNotIn(KEY, output)
        found = []
        for root, _, files in os.walk(self.desk.home):
            for name in files:
                path = os.path.join(root, name)
                try:
                    with open(path, "rb") as f:
                        if KEY.encode() in f.read():
                            found.append(path)
                except OSError:
                    pass
        self.assertEqual(found, [])


class AiWithoutSecretService(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(compositor=False, secrets="absent").__enter__()
        cls.app = cls.desk.launch().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)

    def test_keys_fail_with_the_services_own_words_and_chats_need_a_key(self):
        started = time.monotonic()
        self.assertEqual(self.app.call("secret_has", {"name": "ai-openai"}), {"ok": False})
        for command, args in (("secret_set", {"name": "ai-openai", "value": "k"}),
                              ("secret_delete", {"name": "ai-openai"})):
            answer = self.app.call(command, args)
            self.assertIn("error", answer, command)
            self.assertTrue(answer["error"].strip(), command)
        done = self.app.js_async("""
            window.__NIMBARA__.listen('ai://done', p => { if (p.id === 'n1') done(p); }).then(() =>
              window.__NIMBARA__.invoke('ai_chat', {id: 'n1', provider: 'gemini', baseUrl: 'https://x.test',
                                                    model: '', system: '', messages: []}));""")
        self.assertEqual(done, {"id": "n1", "error": "API key belum diisi. Buka Pengaturan > AI."})
        self.assertLess(time.monotonic() - started, 10)


if __name__ == "__main__":
    unittest.main()
