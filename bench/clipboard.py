#!/usr/bin/python3
"""Cost of watching the clipboard: the real program on a virtual desktop while another program
(xclip) copies 30 short texts and then 30 texts of 4 MiB, one every 0.8 s. Prints the host's
processor time and peak resident memory per phase, the short copies being the baseline for the
large ones (a large copy is skipped unread, so it should cost about what a short one does; goal:
large at most 1.2 × short).
Run after a build: `/usr/bin/python3 bench/clipboard.py`."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
from harness import Desktop, wait_for  # noqa: E402
from idle import TICK, cpu_ticks  # noqa: E402

COPIES = 30
EVERY = 0.8
LARGE = 4 * 1024 * 1024


def cpu_seconds(pid):
    return cpu_ticks(pid) / TICK


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def phase(desk, pid, make_text):
    reset_peak(pid)
    before = cpu_seconds(pid)
    start = time.monotonic()
    for i in range(COPIES):
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=make_text(i), env=desk.env,
                       stderr=subprocess.DEVNULL, check=True, timeout=30)
        time.sleep(max(0.0, start + (i + 1) * EVERY - time.monotonic()))
    time.sleep(1.0)  # the last read
    return (cpu_seconds(pid) - before) / COPIES * 1000, peak_rss_kib(pid) / 1024


def main():
    with Desktop() as desk:
        with desk.launch(automation=False) as app:
            wait_for(app.is_viewable, timeout=20, what="the island shown")
            time.sleep(3.0)
            pid = app.pid
            short = phase(desk, pid, lambda i: f"short copy {i}".encode())
            large = phase(desk, pid, lambda i: bytes([65 + i % 26]) * LARGE)
    print(f"clipboard watcher, {COPIES} copies per phase, one every {EVERY} s; host process only")
    print(f"{'short text (baseline)':<24} {short[0]:7.2f} ms CPU per copy, peak RSS {short[1]:7.1f} MiB")
    print(f"{'4 MiB text':<24} {large[0]:7.2f} ms CPU per copy, peak RSS {large[1]:7.1f} MiB")
    ratio = large[0] / short[0] if short[0] else float("inf")
    print(f"large / short: CPU {ratio:.2f} × (goal ≤ 1.2), peak memory {large[1] / short[1]:.2f} ×")


if __name__ == "__main__":
    main()
