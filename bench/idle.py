#!/usr/bin/python3
"""Idle cost of the island, each figure beside the baseline it is judged against, all on one virtual
desktop (Xvfb + openbox + xcompmgr, painting in software).

1. Closed island (default settings: the clock slot, the default theme), pointer resting away from it,
   measured at the same time as an empty WebKitGTK window and a bare page that runs only the
   mascot tuft's own sway (its keyframes, steps, duration and size read from the page's real style
   sheets and drawing, not copied), all with WebKitGTK's defaults. Goals: host + web CPU <= 1.3 x the
   tuft page's; web PSS <= 1.3 x the empty web view's; host PSS <= 1.05 x the empty WebKitGTK host's.
   Where the program paints differently (no GPU: shared memory instead of DMA-BUF), the tuft page
   runs a second time that way too, for a like-for-like ratio.
2. Island hidden: behind a full-screen window (the page hides it), and hidden by the host as the tray
   does (the page is not told). Goal: host + web <= 0.2 % of a core.
3. Open panel at rest on the home view, pointer inside it, once for each of the nine themes, with
   the ratio to the plainest theme (obsidian). Goal: each <= 1.5 x.
4. Focus: the closed island with a running focus period beside the same island showing the clock
   (goal <= 1.5 x), and the open focus view with the stopwatch running beside it stopped.

Run after a build: `/usr/bin/python3 bench/idle.py`. BENCH_SECONDS sets each row's window (30 s);
BENCH_ROWS picks some of "closed", "hidden", "open", "focus" (all four by default); BENCH_WARM_UP sets the
settling time before each measurement (15 s)."""
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "integration"))
from harness import Desktop, spawn, stop, wait_for  # noqa: E402
from processes import children  # noqa: E402,F401 (the benches take it from here)

SECONDS = float(os.environ.get("BENCH_SECONDS", "30"))
ROWS = os.environ.get("BENCH_ROWS", "closed,hidden,open,focus").split(",")
WARM_UP = float(os.environ.get("BENCH_WARM_UP", "15"))  # start-up work (JIT, first loads) settles
TICK = os.sysconf("SC_CLK_TCK")
THEMES = ("parang", "kawung", "megamendung", "signal", "obsidian", "glass", "terminal", "paper", "aurora")
PLAINEST = "obsidian"
AWAY = ("1200", "760")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold spaces; the fields after it are fixed.
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads


def pss_kib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def web_process(pid):
    return wait_for(lambda: (children(pid, "WebKitWebProces") or [None])[0], timeout=20,
                    what="the web process")


def program_paint_env():
    """The switch the program sets for itself on a machine without a GPU render node."""
    dri = "/dev/dri"
    gpu = os.path.isdir(dri) and any(n.startswith("renderD") for n in os.listdir(dri))
    if gpu or "WEBKIT_DISABLE_DMABUF_RENDERER" in os.environ:
        return {}
    return {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}


def css_block(text, head):
    """The rule or at-rule starting with `head` (e.g. "@keyframes nb-sway"), braces balanced."""
    m = re.search(r"(?m)^" + re.escape(head) + r"\s*\{", text)
    if not m:
        raise SystemExit(f"no {head!r} in the style sheets: the baseline page needs it")
    depth, i = 0, m.end() - 1
    while True:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
        if depth == 0:
            return text[m.start():i]


def tuft_page():
    """A page that runs nothing but the tuft's sway: the tuft's path and rule and the sway's keyframes
    taken from the page's sources, in a drawing as large as the closed island's mascot (30 px)."""
    sheets = "".join(open(os.path.join(ROOT, "ui", p)).read()
                     for p in ("kit/stage.css", "desk/mascot.css"))
    drawing = open(os.path.join(ROOT, "ui", "desk", "Mascot.tsx")).read()
    path = re.search(r"const tuft =\s*'([^']+)'", drawing).group(1)
    style = css_block(sheets, "@keyframes nb-sway") + "\n" + css_block(sheets, ".nb-tuft")
    return ("<!doctype html><html><body style='background:#000;margin:0'><style>" + style + "</style>"
            "<svg width='30' height='30' viewBox='0 0 100 100' style='display:block;margin:4px 9px'>"
            f"<g class='nb-tuft'><path d='{path}' fill='#2B1B14'/></g></svg><script>"
            "requestAnimationFrame(() => performance.mark('nimbara:first-frame'));</script></body></html>")


class Meter:
    """CPU of a set of processes over a window of time, and their PSS at its end."""

    def __init__(self, procs):
        self.procs = procs  # label -> [(name, pid)]

    def measure(self, seconds=SECONDS):
        pids = [pid for group in self.procs.values() for _, pid in group]
        before = {pid: cpu_ticks(pid) for pid in pids}
        t0 = time.monotonic()
        time.sleep(seconds)
        after = {pid: cpu_ticks(pid) for pid in pids}
        elapsed = time.monotonic() - t0
        return {label: {name: ((after[pid] - before[pid]) / TICK / elapsed * 100, pss_kib(pid) / 1024)
                        for name, pid in group} for label, group in self.procs.items()}


def print_row(label, cells):
    total = sum(cpu for cpu, _ in cells.values())
    parts = " | ".join(f"{name} {cpu:5.2f} %, {pss:6.1f} MiB" for name, (cpu, pss) in cells.items())
    print(f"  {label:<34} {total:6.2f} % CPU   ({parts})", flush=True)
    return total


def print_ratio(what, value, base, goal):
    ratio = value / base if base > 0 else float("inf")
    verdict = "ok" if ratio <= goal else "MISSED"
    print(f"  ratio {what:<52} {ratio:5.2f} x  (goal <= {goal} x)  {verdict}", flush=True)


def program_procs(app):
    return [("host", app.pid), ("web", web_process(app.pid))]


def closed_rows(desk):
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(tuft_page())
    script = os.path.join(HERE, "empty_webview.py")
    baselines = {}
    pages = [("empty WebKitGTK", [], {}), ("bare page, tuft sway only", ["--page", f.name], {})]
    if program_paint_env():
        pages.append(("tuft page, painting as the program", ["--page", f.name], program_paint_env()))
    try:
        for label, flags, env in pages:
            proc = spawn(["/usr/bin/python3", script, "--stay", *flags], {**desk.env, **env},
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            baselines[label] = proc
            proc.stdout.readline()  # its first frame
        with desk.launch(automation=False) as app:
            wait_for(app.is_viewable, timeout=20, what="the island shown")
            # The pointer rests away from the island, so the host repeats it once a second.
            desk.run(["xdotool", "mousemove", *AWAY])
            procs = {"closed island (clock, pointer away)": program_procs(app)}
            for label, proc in baselines.items():
                procs[label] = [("host", proc.pid), ("web", web_process(proc.pid))]
            time.sleep(WARM_UP)
            got = Meter(procs).measure()
    finally:
        for proc in baselines.values():
            stop(proc)
        os.unlink(f.name)
    print(f"closed island beside its baselines, all at once ({SECONDS:.0f} s, % of one core, PSS):")
    totals = {label: print_row(label, cells) for label, cells in got.items()}
    island, empty = got["closed island (clock, pointer away)"], got["empty WebKitGTK"]
    print_ratio("CPU, closed island / tuft page", totals["closed island (clock, pointer away)"],
                totals["bare page, tuft sway only"], 1.3)
    if "tuft page, painting as the program" in totals:
        print_ratio("CPU, closed island / tuft page painting as the program",
                    totals["closed island (clock, pointer away)"], totals["tuft page, painting as the program"], 1.3)
    print_ratio("web PSS, closed island / empty web view", island["web"][1], empty["web"][1], 1.3)
    print_ratio("host PSS, closed island / empty WebKitGTK host", island["host"][1], empty["host"][1], 1.05)


def fullscreen_window(desk):
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "tests", "integration", "fullscreen_window.py")],
                            env=desk.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(line.strip()) for line in proc.stdout], daemon=True).start()
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        try:
            if lines.get(timeout=0.2) == "state fullscreen":
                return proc
        except queue.Empty:
            pass
    stop(proc)
    raise SystemExit("the full-screen window never went full screen")


def hidden_rows(desk):
    print(f"island hidden ({SECONDS:.0f} s each, % of one core; goal host + web <= 0.2 %):")
    with desk.launch(automation=False) as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        desk.run(["xdotool", "mousemove", *AWAY])
        procs = {"behind a full-screen window": program_procs(app)}
        front = fullscreen_window(desk)
        try:
            wait_for(lambda: not app.is_viewable(), timeout=5, what="the island hidden")
            time.sleep(WARM_UP)
            for label, cells in Meter(procs).measure().items():
                total = print_row(label, cells)
        finally:
            stop(front)
        print(f"  {'':<34} {'ok' if total <= 0.2 else 'MISSED'}")
    with desk.launch() as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        desk.run(["xdotool", "mousemove", *AWAY])
        # The tray's toggle hides the window in the host alone; set_visible takes the same road.
        app.call("set_visible", {"visible": False})
        wait_for(lambda: not app.is_viewable(), timeout=5, what="the island hidden")
        time.sleep(WARM_UP)
        for label, cells in Meter({"hidden by the host (as the tray)": program_procs(app)}).measure().items():
            total = print_row(label, cells)
        print(f"  {'':<34} {'ok' if total <= 0.2 else 'MISSED'}")


def open_rows(desk):
    print(f"open panel at rest on home, pointer inside ({SECONDS:.0f} s each, % of one core):")
    totals = {}
    with desk.launch() as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
        procs = {"": program_procs(app)}
        for theme in THEMES:
            app.js("const t = window.__nimbaraTest; t.settingsStore.set({theme: arguments[0], motion: true});"
                   " t.uiStore.set({mode: 'open', pinned: true, view: 'home'}); return null;", theme)
            wait_for(lambda: app.geometry()["HEIGHT"] > 100, what="the panel open")
            app.quiet()
            x, y = app.point_at(".l-open")
            desk.run(["xdotool", "mousemove", str(x), str(y)])
            time.sleep(WARM_UP)
            totals[theme] = print_row(theme, Meter(procs).measure()[""])
    for theme in THEMES:
        print_ratio(f"CPU, {theme} / {PLAINEST}", totals[theme], totals[PLAINEST], 1.5)


def type_in_box(app, selector, text):
    """Types a line into a command box and presses Enter, the way the page hears a keyboard."""
    app.js("const el = document.querySelector(arguments[0]); el.value = arguments[1];"
           " el.dispatchEvent(new Event('input', {bubbles: true}));"
           " el.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); return null;",
           selector, text)


def focus_rows(desk):
    print(f"focus timer and stopwatch ({SECONDS:.0f} s each, % of one core):")
    totals = {}
    with desk.launch() as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
        desk.run(["xdotool", "mousemove", *AWAY])
        procs = {"": program_procs(app)}
        ui = "window.__nimbaraTest.uiStore.set(arguments[0]); return null;"

        def measure(label):
            time.sleep(WARM_UP)
            totals[label] = print_row(label, Meter(procs).measure()[""])

        app.js(ui, {"mode": "closed", "pinned": False, "view": "home"})
        wait_for(lambda: app.js("return document.querySelector('.slot')?.dataset.slot") == "clock",
                 what="the clock slot")
        measure("closed, clock slot")
        app.js(ui, {"mode": "open", "pinned": True, "view": "home"})
        wait_for(lambda: app.js("return !!document.querySelector('.home .cmd input')"), what="the command box")
        type_in_box(app, ".home .cmd input", "timer 120")
        app.js("const t = window.__nimbaraTest; for (const a of t.uiStore.get().alerts) t.dismissAlert(a.id);"
               " t.uiStore.set({mode: 'closed', pinned: false}); return null;")
        wait_for(lambda: app.js("return document.querySelector('.slot')?.dataset.slot") == "focus",
                 what="the focus slot")
        measure("closed, focus period running")

        app.js(ui, {"mode": "open", "pinned": True, "view": "focus"})
        wait_for(lambda: app.js("return !!document.querySelector('.sw-btns button')"), what="the stopwatch")
        # The focus period keeps running; only the stopwatch differs between the two rows.
        x, y = app.point_at(".l-open")
        desk.run(["xdotool", "mousemove", str(x), str(y)])
        measure("open focus view, stopwatch stopped")
        app.js("document.querySelector('.sw-btns button').click(); return null;")
        measure("open focus view, stopwatch running")
    print_ratio("CPU, closed focus period / closed clock", totals["closed, focus period running"],
                totals["closed, clock slot"], 1.5)
    ratio = totals["open focus view, stopwatch running"] / max(totals["open focus view, stopwatch stopped"], 1e-9)
    print(f"  ratio {'CPU, stopwatch running / stopped (open focus view)':<52} {ratio:5.2f} x", flush=True)


def main():
    with Desktop() as desk:
        for name, run in (("closed", closed_rows), ("hidden", hidden_rows), ("open", open_rows),
                          ("focus", focus_rows)):
            if name in ROWS:
                run(desk)


if __name__ == "__main__":
    main()
