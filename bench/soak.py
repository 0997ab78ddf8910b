#!/usr/bin/python3
"""Memory over a long idle stretch: the closed island left running with the pointer moving once a
second away from it (the host follows the pointer) while the host's statistics thread sends its
sample every second, as on a desktop where the island sits all day. After a warm-up, prints the
proportional memory (PSS) of the host and of its web process at the start and the end, their
growth, and the trend over the whole stretch (a least-squares line, so one late spike of the
garbage collector does not read as growth). Goal: each grows by no more than 2 MiB.
PSS also counts a share of every library page the process maps, and that share moves whenever
another program mapping the same libraries starts or ends; the anonymous part (the process's own
heaps, stacks and buffers) does not, so it is printed beside it.
Run after a build: `/usr/bin/python3 bench/soak.py` (BENCH_SECONDS changes the 10-minute stretch;
3600 for an hour)."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
from harness import Desktop, wait_for  # noqa: E402
from idle import web_process  # noqa: E402

SECONDS = float(os.environ.get("BENCH_SECONDS", "600"))
# The page settles in steps during its first two minutes (one at about a minute in raised the web
# process by some 9 MiB once, after which it stayed flat), so measuring starts after them.
WARM_UP = 120.0
GOAL_MIB = 2.0
# Both points lie far from the island at the top edge, so it stays closed.
POINTER_SPOTS = ((900, 500), (640, 600))


def memory_kib(pid):
    """PSS and its anonymous part, in KiB."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            name, _, rest = line.partition(":")
            if name in ("Pss", "Pss_Anon"):
                fields[name] = int(rest.split()[0])
    return fields["Pss"], fields.get("Pss_Anon", 0)


def trend(samples):
    """Growth over the stretch by a least-squares line through (seconds, KiB)."""
    n = len(samples)
    mean_t = sum(t for t, _ in samples) / n
    mean_v = sum(v for _, v in samples) / n
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    if spread == 0:
        return 0.0
    slope = sum((t - mean_t) * (v - mean_v) for t, v in samples) / spread
    return slope * (samples[-1][0] - samples[0][0])


def mib(kib):
    return kib / 1024


def main():
    with Desktop() as desk, desk.launch(automation=False) as app:
        wait_for(app.is_viewable, timeout=20, what="the island shown")
        procs = {"host": app.pid, "web": web_process(app.pid)}
        samples = {name: [] for name in procs}
        start = time.monotonic()
        tick = 0
        while True:
            elapsed = time.monotonic() - start
            if elapsed >= WARM_UP + SECONDS:
                break
            x, y = POINTER_SPOTS[tick % len(POINTER_SPOTS)]
            desk.run(["xdotool", "mousemove", str(x), str(y)])
            if elapsed >= WARM_UP and tick % 10 == 0:
                for name, pid in procs.items():
                    samples[name].append((elapsed - WARM_UP, memory_kib(pid)))
            if app.proc.poll() is not None:
                raise SystemExit(f"the program ended during the soak (exit {app.proc.returncode})")
            tick += 1
            time.sleep(max(0.0, start + tick - time.monotonic()))
        for name, pid in procs.items():
            samples[name].append((SECONDS, memory_kib(pid)))

    print(f"soak over {SECONDS:.0f} s after a {WARM_UP:.0f} s warm-up: closed island, pointer moved and "
          f"statistics sampled every second (PSS in MiB, goal: growth <= {GOAL_MIB:.0f} MiB each):")
    for name, points in samples.items():
        for part, index in (("PSS", 0), ("anonymous", 1)):
            series = [(t, values[index]) for t, values in points]
            first, last = series[0][1], series[-1][1]
            peak = max(v for _, v in series)
            growth = mib(last - first)
            line = mib(trend(series))
            verdict = "ok" if max(growth, line) <= GOAL_MIB else "over"
            print(f"{name:<5} {part:<10} after warm-up {mib(first):6.1f}, end {mib(last):6.1f}, "
                  f"peak {mib(peak):6.1f}, growth {growth:+5.1f}, trend {line:+5.1f}  [{verdict}]")

if __name__ == "__main__":
    main()
