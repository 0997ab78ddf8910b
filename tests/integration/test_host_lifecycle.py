"""The real program's end and its page's process: quitting keeps the page's last change, quit
signals take the same way out, a terminal's job control reaches the program, and a web process that
dies is replaced."""
import contextlib
import json
import os
import pty
import resource
import shlex
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from harness import PROGRAM, Desktop, end_group, program_pid, spawn, stop, wait_for, within
from processes import children
from test_desk import pixels

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHOTS = os.environ.get("NIMBARA_SHOTS", tempfile.gettempdir())
# A change the page writes 150 ms after it is made, so it is still pending when the quit arrives.
CHANGE = ("window.__nimbaraTest.settingsStore.set({theme: arguments[0]});")
# Keeps the page's thread busy for good, as a page stuck in a loop would, once the driver has had
# its answer.
HANG = "setTimeout(() => { for (;;) {} }, 300); return null;"


def stored_theme(app):
    text = app.js("return localStorage.getItem('nimbara.settings.v1')")
    return text and json.loads(text).get("theme")


def stored_chat(app):
    text = app.js("return localStorage.getItem('nimbara.data.v1')")
    return text and json.loads(text).get("chat")


def web_processes(app):
    return children(app.pid, "WebKitWebProces")


def state(pid):
    """The process's state letter (R, S, T for stopped, ...), None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def ended(pid):
    """Whether a process is gone, or ended and not yet reaped."""
    return state(pid) in (None, "Z", "X")


class QuitKeepsTheLastChange(unittest.TestCase):
    def ready(self, app):
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")

    def test_a_change_is_kept_whichever_way_the_program_is_asked_to_end(self):
        ways = {
            # The page changes a setting and quits in the same moment, as the settings' Quit does.
            "quit_app": lambda app, theme: app.js(
                CHANGE + " window.__NIMBARA__.invoke('quit_app').catch(() => {}); return null;", theme),
            "SIGTERM": lambda app, theme: (app.js(CHANGE + " return null;", theme),
                                           os.kill(app.proc.pid, signal.SIGTERM)),
            "SIGHUP": lambda app, theme: (app.js(CHANGE + " return null;", theme),
                                          os.kill(app.proc.pid, signal.SIGHUP)),
        }
        with Desktop() as desk:
            for way, theme in zip(ways, ("obsidian", "paper", "kawung")):
                with self.subTest(way=way):
                    with desk.launch() as app:
                        self.ready(app)
                        ways[way](app, theme)
                        self.assertEqual(app.wait_exit(10), 0)
                    with desk.launch() as app:
                        self.assertEqual(stored_theme(app), theme)

    def test_a_change_handed_to_the_engine_before_a_signal_is_on_disk_when_the_program_has_ended(self):
        # The page has written the change to its storage (150 ms after it) when the signal comes,
        # but the engine has not yet put it on disk; a session's clean-up ends the engine's network
        # process as soon as the program has ended.
        with Desktop() as desk:
            with desk.launch() as app:
                self.ready(app)
                program = app.pid
                network = wait_for(lambda: children(program, "WebKitNetworkPr"), what="the network process")[0]
                app.js(CHANGE + " return null;", "kawung")
                time.sleep(0.3)
                os.kill(app.proc.pid, signal.SIGTERM)
                wait_for(lambda: ended(program), timeout=10, interval=0.001, what="the program's end")
                os.kill(network, signal.SIGKILL)
                self.assertEqual(app.wait_exit(10), 0)
            with desk.launch() as app:
                self.assertEqual(stored_theme(app), "kawung")

    def test_a_hung_page_holds_the_end_only_briefly_and_a_second_signal_ends_at_once(self):
        with Desktop() as desk:
            with desk.launch() as app:
                self.ready(app)
                app.js(HANG)
                time.sleep(0.6)
                started = time.monotonic()
                os.kill(app.proc.pid, signal.SIGTERM)
                self.assertEqual(app.wait_exit(10), 0)
                self.assertLess(time.monotonic() - started, 3.0)
            with desk.launch() as app:
                self.ready(app)
                app.js(HANG)
                time.sleep(0.6)
                os.kill(app.proc.pid, signal.SIGINT)
                time.sleep(0.1)
                started = time.monotonic()
                os.kill(app.proc.pid, signal.SIGINT)
                self.assertEqual(app.wait_exit(10), -signal.SIGINT)
                self.assertLess(time.monotonic() - started, 0.5)


def debug_log(desk):
    with open(os.path.join(desk.env["XDG_RUNTIME_DIR"], "nimbara-debug.log")) as f:
        return f.read()


def sockets(pid):
    found = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:"):
            found.add(target)
    return found


def settled_web_process(app, old=()):
    """A web process other than `old` that has lived long enough to have loaded the page: WebKit
    itself gives up on the whole program when a web process dies before it has reported in."""
    pid = wait_for(lambda: [p for p in web_processes(app) if p not in old], timeout=15,
                   what="a new web process")[0]
    time.sleep(1.5)
    return pid


class WebProcessRecovers(unittest.TestCase):
    # The WebDriver session ends with the page's process, so these tests watch the program from
    # outside: the window, the hotkey the page registers, the debug log, the stored records.

    def test_a_killed_web_process_is_replaced_and_the_island_works_again(self):
        with Desktop() as desk:
            with desk.launch(extra_env={"PLEN_DEBUG": "1"}) as app:
                wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
                # A light theme, so the painted island stands out from the desktop behind it.
                app.js(CHANGE + " return null;", "paper")
                wait_for(app.is_viewable, what="the island shown")
                closed = wait_for(lambda: app.geometry(), what="the island's size")
                first = settled_web_process(app)
                os.kill(first, signal.SIGKILL)
                second = settled_web_process(app, old=(first,))
                # The new process got its own connection to the host and none of the host's sockets.
                self.assertEqual(sockets(second) & sockets(app.pid), set())

                # The new page registered its hotkey and hears its event: the island opens.
                def opened():
                    desk.run(["xdotool", "key", "ctrl+alt+g"])
                    return within(lambda: app.geometry()["HEIGHT"] > closed["HEIGHT"] + 100, timeout=1)
                wait_for(opened, timeout=15, what="the island opened by its hotkey in the new page")
                g = wait_for(lambda: app.geometry(), what="the open island")
                time.sleep(1.0)
                shot = desk.screenshot(os.path.join(SHOTS, "nimbara-web-process-recovered.png"))
                backdrop = pixels(shot, 0, desk.size[1] - 1, 1, 1)[0][0]
                rows = pixels(shot, g["X"], g["Y"] + 10, g["WIDTH"], 40)
                drawn = sum(1 for row in rows for px in row
                            if px and sum(abs(a - b) for a, b in zip(px, backdrop)) > 60)
                self.assertGreater(drawn, g["WIDTH"] * 40 // 4, "the open island is painted")
                self.assertIn("web view: the page's process crashed; loading the page again in 250 ms",
                              debug_log(desk))
                os.kill(app.proc.pid, signal.SIGTERM)
                self.assertEqual(app.wait_exit(10), 0)
            with desk.launch() as app:
                self.assertEqual(stored_theme(app), "paper", "the stored records are intact")

    def test_a_chat_streaming_when_the_web_process_dies_ends_and_its_answer_loads_as_cut(self):
        # A local server that would stream for a minute, a piece every 300 ms: far enough apart
        # for the page to store the answer between them.
        steps = []
        for i in range(200):
            steps += [{"raw": "data: " + json.dumps({"choices": [{"delta": {"content": f"piece {i} "}}]}) + "\n\n"},
                      {"sleep_ms": 300}]
        with Desktop() as desk:
            desk.web.route({"host": "localhost", "path": "/v1/chat/completions", "sse": steps})
            with desk.launch() as app:
                wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
                app.js("""const t = window.__nimbaraTest, ai = t.settingsStore.get().ai;
                    t.settingsStore.set({ai: {...ai, provider: 'ollama',
                        cfg: {...ai.cfg, ollama: {model: 'm', baseUrl: 'http://localhost:11434/v1'}}}});
                    t.uiStore.set({mode: 'open', pinned: true, view: 'ai'}); return null;""")
                wait_for(lambda: app.js("return !!document.querySelector('.ai-input textarea')"), what="the chat")
                app.js("""const t = document.querySelector('.ai-input textarea'); t.value = 'Halo';
                    t.dispatchEvent(new Event('input', {bubbles: true}));
                    t.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));
                    return null;""")
                wait_for(lambda: "piece 3" in (stored_chat(app) or [{}])[-1].get("content", ""), what="a part of the answer stored")
                port = [r["peer_port"] for r in desk.web.requests() if r["target"] == "/v1/chat/completions"][0]
                first = settled_web_process(app)
                os.kill(first, signal.SIGKILL)
                # The host ends the chat itself: nobody is left to follow it.
                wait_for(lambda: port in desk.web.closed(), timeout=5, what="the chat's connection closed")
                settled_web_process(app, old=(first,))
                os.kill(app.proc.pid, signal.SIGTERM)
                self.assertEqual(app.wait_exit(10), 0)
            with desk.launch() as app:
                last = stored_chat(app)[-1]
                self.assertEqual(last["role"], "assistant")
                self.assertTrue(last["content"].startswith("piece 0 piece 1 piece 2 piece 3"), last["content"][:80])
                self.assertEqual(last["error"], "Jawaban terputus sebelum selesai.")

    def test_a_page_that_keeps_dying_is_given_up_on_and_the_program_stays(self):
        with Desktop() as desk, desk.launch(extra_env={"PLEN_DEBUG": "1"}) as app:
            old = []
            for _ in range(8):
                pid = settled_web_process(app, old)
                old.append(pid)
                os.kill(pid, signal.SIGKILL)
                if within(lambda: "not started again" in debug_log(desk), timeout=0.5):
                    break
            self.assertIn("after 5 restarts in a row and is not started again (the tray still works)",
                          debug_log(desk))
            time.sleep(2)
            self.assertEqual(web_processes(app), [])
            self.assertIsNone(app.proc.poll(), "the program keeps running")
            os.kill(app.proc.pid, signal.SIGTERM)
            self.assertEqual(app.wait_exit(10), 0)


class ScriptsStopTheProgramFirst(unittest.TestCase):
    def test_ctrl_c_on_the_virtual_desktop_script_keeps_a_change_made_just_before(self):
        # As scripts/run starts it: in the background of a shell, on a desktop of its own. A
        # terminal's Ctrl-C reaches the script's whole process group.
        script = os.path.join(ROOT, "scripts", "with-desktop")
        with Desktop() as desk:
            with desk.launch(wrapper=[script, "bash", "-c", '"$0" & wait $!']) as app:
                wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
                app.js(CHANGE + " return null;", "obsidian")
                os.killpg(app.proc.pid, signal.SIGINT)
                app.wait_exit(20)
            with desk.launch() as app:
                self.assertEqual(stored_theme(app), "obsidian")


def island_shown(desk, program):
    ids = desk.run(["xdotool", "search", "--pid", str(program), "--name", "^Nimbara$"]).stdout.split()
    return bool(ids) and "IsViewable" in desk.run(["xwininfo", "-id", ids[-1]]).stdout


class Terminal:
    """An interactive shell with job control on a pseudo-terminal, as a terminal window runs one."""

    def __init__(self, env):
        self.env = dict(env, TERM="dumb", PS1="$ ")
        self.seen = b""
        self.lock = threading.Lock()

    def __enter__(self):
        master, slave = pty.openpty()
        self.master = master
        self.shell = subprocess.Popen(["setsid", "--ctty", "bash", "--norc", "--noprofile", "-i"],
                                      stdin=slave, stdout=slave, stderr=slave, env=self.env)
        os.close(slave)
        threading.Thread(target=self._read, daemon=True).start()
        return self

    def _read(self):
        with contextlib.suppress(OSError):
            while chunk := os.read(self.master, 4096):
                with self.lock:
                    self.seen += chunk

    def output(self):
        with self.lock:
            return self.seen.decode(errors="replace")

    def type(self, text):
        os.write(self.master, text.encode())

    def __exit__(self, *exc):
        self.shell.kill()
        self.shell.wait()
        os.close(self.master)


class FromATerminal(unittest.TestCase):
    def test_output_ctrl_z_fg_and_ctrl_c_reach_the_program(self):
        with Desktop() as desk, Terminal(desk.env) as term:
            launch = program = None
            try:
                # Writes from outside the terminal's foreground group stop their writer.
                term.type("stty tostop\n" + shlex.quote(PROGRAM) + "\n")
                launch = wait_for(lambda: program_pid(term.shell.pid), what="the launch")
                program = wait_for(lambda: program_pid(launch), what="the program")
                self.assertTrue(within(lambda: "nimbara: test hooks are on" in term.output(), timeout=20),
                                "the program's first line in the terminal:\n" + term.output())
                wait_for(lambda: island_shown(desk, program), timeout=20, what="the island")

                term.type("\x1a")
                wait_for(lambda: "Stopped" in term.output(), what="the shell's word that the job stopped")
                wait_for(lambda: state(program) == "T", what="the program stopped with its launch")

                term.type("fg\n")
                wait_for(lambda: state(program) in ("R", "S"), what="the program going on")
                self.assertTrue(island_shown(desk, program))

                # The program takes Ctrl-C as its way to quit, and the launch ends as it did.
                term.type("\x03")
                wait_for(lambda: ended(launch), timeout=10, what="the program's end")
                term.type("echo ended $?\n")
                self.assertTrue(within(lambda: "ended 0" in term.output(), timeout=10), term.output())
            finally:
                for group in (launch, program):
                    if group:
                        with contextlib.suppress(ProcessLookupError):
                            os.killpg(group, signal.SIGKILL)
                        end_group(group)


def kernel_setting(name):
    with open(f"/proc/sys/kernel/{name}") as f:
        return f.read().strip()


class CtrlBackslash(unittest.TestCase):
    def test_the_programs_core_is_written_and_the_watching_parent_writes_none(self):
        # A terminal's Ctrl-\ ends the program with its core, which the parent's own would replace
        # in the working folder. A small limit keeps the program's core short.
        _, hard = resource.getrlimit(resource.RLIMIT_CORE)
        if hard == 0:
            self.skipTest("core dumps are off on this machine")
        with Desktop(compositor=False) as desk, tempfile.TemporaryDirectory() as folder:
            launch = spawn([PROGRAM], desk.env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                program = wait_for(lambda: program_pid(launch.pid), what="the program")
                wait_for(lambda: island_shown(desk, program), timeout=20, what="the island")
                resource.prlimit(program, resource.RLIMIT_CORE, (min(4 << 20, hard), hard))
                resource.prlimit(launch.pid, resource.RLIMIT_CORE, (hard, hard))
                os.kill(launch.pid, signal.SIGQUIT)
                _, status = os.waitpid(launch.pid, 0)
                launch.returncode = -os.WTERMSIG(status)
            finally:
                stop(launch)
            self.assertEqual(os.WTERMSIG(status), signal.SIGQUIT, "the launch ends as the program did")
            self.assertFalse(os.WCOREDUMP(status), "the watching parent wrote a core of its own")
            if kernel_setting("core_pattern") == "core":
                # Where the system writes cores to the working folder, the program's is there.
                name = f"core.{program}" if kernel_setting("core_uses_pid") == "1" else "core"
                self.assertEqual(os.listdir(folder), [name])

class ProgramRecovers(unittest.TestCase):
    def test_a_web_process_killed_as_it_starts_brings_the_program_back(self):
        # WebKit ends the whole program when its page's process dies before reporting in.
        with Desktop() as desk, desk.launch(automation=False, extra_env={"PLEN_DEBUG": "1"}) as app:
            first = app.pid
            born = wait_for(lambda: children(first, "WebKitWebProces"), timeout=20, interval=0.0005,
                            what="the first web process")[0]
            os.kill(born, signal.SIGKILL)
            wait_for(lambda: app.proc.poll() is not None or program_pid(app.proc.pid) not in (None, first),
                     timeout=20, what="the program started again")
            self.assertIsNone(app.proc.poll(), "the launch is still running:\n" + app.output())
            settled_web_process(app)
            wait_for(app.is_viewable, timeout=20, what="the island shown again")
            self.assertIn("supervisor: the program ended by signal 5 (Trace/breakpoint trap); "
                          "starting it again in 250 ms", debug_log(desk))
            os.kill(app.proc.pid, signal.SIGTERM)
            self.assertEqual(app.wait_exit(10), 0)


if __name__ == "__main__":
    unittest.main()
