#!/usr/bin/python3
"""Host memory over a long stretch of events, as a slope beside an empty WebKitGTK host.

Three programs run side by side, each on a virtual desktop of its own:
  - an empty WebKitGTK window (bench/empty_webview.py --stay): the baseline, a host that receives
    no events at all;
  - the closed island at idle: a statistics sample every second and the pointer moved once a
    second, so sys://stats and cursor://pos reach the page all the time;
  - the island under notification and clipboard churn: another program's notification
    (notify-send, answered by tests/fakes/notification_server.py) and a new copy (xclip) every
    second, each reaching the page as notif://new and clip://new, beside the idle events.
Every 10 s the anonymous part of each host process's PSS (its own heaps, which library sharing does
not move) is read; after the warm-up, the least-squares slope is printed in MiB an hour.
Goal: the island's host grows by less than 0.1 MiB an hour in both rows.
Beside them, the event road alone: 100,000 events (BENCH_EVENTS) pushed through the host's real
emission path to the page as fast as it takes them, and the host's anonymous PSS before and after,
per event (goal: no growth).
The notification server closes each notification EXPIRE_SECONDS after it showed, as a server's
expiry does. One that never closes them makes the host keep up to 1,024 open ids (about 110 KiB,
so a replacement is told from a new one), which at one a second fills over its first 17 minutes
and reads as growth in a 30-minute run, though it stops there.

The anonymous PSS moves in pages and arenas: each thread that first allocates gets a glibc arena
of its own (a 132 KiB region), a new thread's stack is touched, and WebKit's own allocator commits
its pages as it goes. Over half an hour that adds a few hundred KiB in steps, on the empty WebKitGTK
host too, so the slope differs by about 0.5 MiB an hour from run to run: finer than that it cannot
tell. With BENCH_HEAPTRACK=1 two more rows run the island under heaptrack (WebKit's allocator
switched to malloc so heaptrack sees its allocations too) and give the bytes in use, byte-exact:
the least-squares slope through each minute's lowest value after the warm-up (a minute's lowest
leaves out what is allocated and freed within it). That row is the one to hold to the goal.

Run after a build: `/usr/bin/python3 bench/host_memory.py`. BENCH_SECONDS (default 1800) is the
measured stretch, BENCH_WARM_UP (default 300) the warm-up before it."""
import collections
import contextlib
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
from harness import Desktop, spawn, stop, wait_for  # noqa: E402
from soak import memory_kib  # noqa: E402
from test_notifications import NotificationServer  # noqa: E402

SECONDS = float(os.environ.get("BENCH_SECONDS", "1800"))
WARM_UP = float(os.environ.get("BENCH_WARM_UP", "300"))
SAMPLE_EVERY = 10
GOAL_MIB_PER_HOUR = 0.1
POINTER_SPOTS = ((900, 500), (640, 600))
EXPIRE_SECONDS = 10
HEAPTRACK = os.environ.get("BENCH_HEAPTRACK") == "1"


def slope_per_hour(samples):
    """MiB an hour from a least-squares line through (seconds, KiB)."""
    n = len(samples)
    if n < 2:
        return 0.0
    mean_t = sum(t for t, _ in samples) / n
    mean_v = sum(v for _, v in samples) / n
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    if spread == 0:
        return 0.0
    return sum((t - mean_t) * (v - mean_v) for t, v in samples) / spread * 3600 / 1024


def run_for(pid, each_second, alive):
    """Calls each_second(tick) once a second for the warm-up and the stretch; the anonymous PSS
    samples of the measured stretch."""
    samples = []
    start = time.monotonic()
    tick = 0
    while time.monotonic() - start < WARM_UP + SECONDS:
        each_second(tick)
        elapsed = time.monotonic() - start
        if elapsed >= WARM_UP and tick % SAMPLE_EVERY == 0:
            samples.append((elapsed - WARM_UP, memory_kib(pid)[1]))
        if not alive():
            raise RuntimeError("the host ended during the run")
        tick += 1
        time.sleep(max(0.0, start + tick - time.monotonic()))
    samples.append((time.monotonic() - start - WARM_UP, memory_kib(pid)[1]))
    return samples


def empty_host():
    with Desktop() as desk:
        proc = spawn(["/usr/bin/python3", os.path.join(HERE, "empty_webview.py"), "--stay"], desk.env,
                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            proc.stdout.readline()  # the first frame
            return run_for(proc.pid, lambda tick: None, lambda: proc.poll() is None), {}
        finally:
            stop(proc)
            proc.stdout.close()


def move_pointer(desk, tick):
    x, y = POINTER_SPOTS[tick % len(POINTER_SPOTS)]
    desk.run(["xdotool", "mousemove", str(x), str(y)])


def idle_island():
    with Desktop() as desk, desk.launch(automation=False) as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        return run_for(app.pid, lambda tick: move_pointer(desk, tick),
                       lambda: app.proc.poll() is None), {}


def notification_churn(desk, server):
    """One notification and one copy a second; each notification closed EXPIRE_SECONDS later."""
    counts = {"notifications": 0, "copies": 0, "closed": 0}
    shown = collections.deque()  # (tick, id), oldest first

    def churn(tick):
        move_pointer(desk, tick)
        subprocess.Popen(["notify-send", "-a", "Chat", f"Ana {tick}", f"Pesan nomor {tick} " * 8],
                         env=desk.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait(10)
        subprocess.run(["xclip", "-selection", "clipboard", "-i"],
                       input=f"copy {tick} ".encode() * 40, env=desk.env,
                       stderr=subprocess.DEVNULL, timeout=10)
        counts["notifications"] += 1
        counts["copies"] += 1
        while True:
            try:
                line = server.lines.get_nowait()
            except queue.Empty:
                break
            if "notify" in line:
                shown.append((tick, line["id"]))
        while shown and tick - shown[0][0] >= EXPIRE_SECONDS:
            server.proc.stdin.write(json.dumps({"close": shown.popleft()[1]}) + "\n")
            server.proc.stdin.flush()
            counts["closed"] += 1
    return churn, counts


def churning_island():
    with Desktop() as desk, NotificationServer(desk.env) as server:
        with desk.launch(automation=False, extra_env={"PLEN_NOTIF_TEST": "1"}) as app:
            wait_for(app.is_viewable, timeout=20, what="the island shown")
            churn, counts = notification_churn(desk, server)
            return run_for(app.pid, churn, lambda: app.proc.poll() is None), counts


def heap_in_use(data):
    """(seconds, bytes) of the heap in use over a run, from heaptrack's data file."""
    massif = data + ".massif"
    subprocess.run(["heaptrack_print", "-f", data, "-p", "0", "-a", "0", "-T", "0", "-M", massif,
                    "--massif-detailed-freq", "0"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    out, t = [], None
    with open(massif) as f:
        for line in f:
            if line.startswith("time="):
                t = float(line[5:])
            elif line.startswith("mem_heap_B="):
                out.append((t, int(line[11:])))
    return out


def minute_floors(series):
    """(seconds after the warm-up, KiB) of each whole minute's lowest value after the warm-up."""
    floors = {}
    for t, v in series:
        if t >= WARM_UP:
            minute = int((t - WARM_UP) // 60)
            floors[minute] = min(floors.get(minute, v), v)
    last = int(SECONDS // 60)  # the minute cut short by the end is left out
    return [(m * 60, v / 1024) for m, v in sorted(floors.items()) if m < last]


def under_heaptrack(churning):
    """Runs the island under heaptrack for the warm-up and the stretch, idle or churning; each
    minute's floor of the heap in use. The program is ended by SIGKILL at the end, so heaptrack
    finishes its file with what the program held then."""
    folder = tempfile.mkdtemp(prefix="nimbara-heaptrack-")
    data = os.path.join(folder, "host")
    extra = {"Malloc": "1"}  # WebKit's allocator hands over to malloc, where heaptrack sees it
    try:
        with Desktop() as desk, contextlib.ExitStack() as stack:
            counts = {}
            each_second = lambda tick: move_pointer(desk, tick)  # noqa: E731
            if churning:
                extra["PLEN_NOTIF_TEST"] = "1"
                each_second, counts = notification_churn(desk, stack.enter_context(NotificationServer(desk.env)))
            # heaptrack must trace the program itself, not a watching parent: the launch names
            # heaptrack as the program's parent, so the program runs as heaptrack's child alone.
            wrapper = ["sh", "-c", 'NIMBARA_WATCHED_BY=$$ exec heaptrack -o "$0" "$@"', data]
            app = stack.enter_context(desk.launch(automation=False, extra_env=extra, wrapper=wrapper))
            wait_for(app.is_viewable, timeout=60, what="the island shown")
            pid = app.pid
            run_for(pid, each_second, lambda: app.proc.poll() is None)
            os.kill(pid, signal.SIGKILL)
            app.proc.wait(600)
        return minute_floors(heap_in_use(data + ".zst")), counts
    finally:
        shutil.rmtree(folder, ignore_errors=True)


EVENTS = int(os.environ.get("BENCH_EVENTS", "100000"))


def event_road():
    """Events through the test hook of a driven program: host in, page out, nothing else."""
    with Desktop(compositor=False) as desk, desk.launch() as app:
        app.js("window.__got = 0; window.__NIMBARA__.listen('bench://x', () => { window.__got++; });"
               " return null;")
        sent = 0

        def send(n):
            nonlocal sent
            app.js("const h = window.webkit.messageHandlers.nimbaraTest;"
                   " for (let i = 0; i < arguments[0]; i++) h.postMessage({event: 'bench://x', hex: '6162'});"
                   " return null;", n)
            sent += n
            wait_for(lambda: app.js("return window.__got") >= sent, timeout=300, interval=0.2,
                     what="the events back in the page")
        time.sleep(20)
        send(2000)  # warm
        time.sleep(3)
        before = memory_kib(app.pid)[1]
        while sent < 2000 + EVENTS:
            send(5000)
        time.sleep(5)
        after = memory_kib(app.pid)[1]
        return before, after


def main():
    road = {}

    def run_road():
        try:
            road["result"] = event_road()
        except Exception as e:  # reported in its row
            road["result"] = e
    road_thread = threading.Thread(target=run_road)
    road_thread.start()
    rows = {"empty WebKitGTK host (baseline)": empty_host,
            "island, idle events": idle_island,
            "island, notification + clipboard churn": churning_island}
    if HEAPTRACK:
        rows["heap in use (heaptrack), idle events"] = lambda: under_heaptrack(False)
        rows["heap in use (heaptrack), churn"] = lambda: under_heaptrack(True)
    results = {}

    def run(name, fn):
        try:
            results[name] = fn()
        except Exception as e:  # reported in its row, the other rows still finish
            results[name] = e
    threads = [threading.Thread(target=run, args=item) for item in rows.items()]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    road_thread.join()

    print(f"host memory: anonymous PSS every {SAMPLE_EVERY} s over {SECONDS:.0f} s after a {WARM_UP:.0f} s "
          f"warm-up, least-squares slope (goal for the island: under {GOAL_MIB_PER_HOUR} MiB an hour)"
          + ("; heap in use: each minute's floor" if HEAPTRACK else ""))
    for name in rows:
        result = results[name]
        if isinstance(result, Exception):
            print(f"{name:<42} failed: {result}")
            continue
        samples, counts = result
        first, last = samples[0][1] / 1024, samples[-1][1] / 1024
        slope = slope_per_hour(samples)
        verdict = "" if name.startswith("empty") else \
            ("  [ok]" if slope < GOAL_MIB_PER_HOUR else "  [over]")
        extra = ", ".join(f"{v} {k}" for k, v in counts.items())
        print(f"{name:<42} {first:7.1f} -> {last:7.1f} MiB, slope {slope:+7.3f} MiB/h{verdict}"
              + (f"  ({extra})" if extra else ""))
    result = road["result"]
    if isinstance(result, Exception):
        print(f"{'event road':<42} failed: {result}")
    else:
        before, after = result
        print(f"{'event road, ' + format(EVENTS, ',') + ' events':<42} {before / 1024:7.1f} -> {after / 1024:7.1f} MiB, "
              f"{(after - before) * 1024 / EVENTS:+6.1f} bytes an event (goal: no growth)")


if __name__ == "__main__":
    main()
