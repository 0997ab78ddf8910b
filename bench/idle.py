#!/usr/bin/python3
"""Idle cost of the closed island: the program with its default slots (only the clock can show yet)
and a resting pointer, measured over a window of time beside an empty WebKitGTK window started in the
same run on the same virtual desktop, and beside the same empty window with one small shape swaying
for ever (the mascot's tuft never rests, and every animation frame has a price of its own). Prints
processor time of each host and of its web process, and their proportional memory (PSS).
Run after a build: `/usr/bin/python3 bench/idle.py` (BENCH_SECONDS changes the 60 s window)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
from harness import Desktop, spawn, stop, wait_for  # noqa: E402

SECONDS = float(os.environ.get("BENCH_SECONDS", "60"))
WARM_UP = 5.0
TICK = os.sysconf("SC_CLK_TCK")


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


def children(pid, name):
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text.rsplit(")", 1)[1].split()[1])
        if ppid == pid and comm.startswith(name):
            out.append(int(entry))
    return out


def web_process(pid):
    return wait_for(lambda: (children(pid, "WebKitWebProces") or [None])[0], timeout=20,
                    what="the web process")


def row(label, procs, before, after, seconds):
    cells = []
    for name, pid in procs:
        cpu = (after[pid] - before[pid]) / TICK / seconds * 100
        cells.append(f"{name} {cpu:5.2f} % CPU, PSS {pss_kib(pid) / 1024:6.1f} MiB")
    print(f"{label:<28} " + " | ".join(cells))


def main():
    with Desktop() as desk:
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "empty_webview.py")
        baselines = {}
        try:
            for label, flags in (("empty WebKitGTK", []), ("empty + one animation", ["--animated"])):
                proc = spawn(["/usr/bin/python3", script, "--stay", *flags], desk.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                baselines[label] = proc
                proc.stdout.readline()  # its first frame
            with desk.launch(automation=False) as app:
                wait_for(app.is_viewable, timeout=20, what="the island shown")
                # The pointer rests away from the island, so the host repeats it once a second.
                desk.run(["xdotool", "mousemove", "900", "500"])
                procs = {"nimbara": [("host", app.proc.pid), ("web", web_process(app.proc.pid))]}
                for label, proc in baselines.items():
                    procs[label] = [("host", proc.pid), ("web", web_process(proc.pid))]
                time.sleep(WARM_UP)
                pids = [pid for group in procs.values() for _, pid in group]
                before = {pid: cpu_ticks(pid) for pid in pids}
                t0 = time.monotonic()
                time.sleep(SECONDS)
                after = {pid: cpu_ticks(pid) for pid in pids}
                seconds = time.monotonic() - t0
                print(f"idle over {seconds:.0f} s, closed island with the clock slot, pointer at rest "
                      f"(CPU in % of one core, {TICK} ticks/s; all three ran at once):")
                for label, group in procs.items():
                    row(label, group, before, after, seconds)
        finally:
            for proc in baselines.values():
                stop(proc)


if __name__ == "__main__":
    main()
