#!/usr/bin/python3
"""Host-core figures: the bridge round trip of a body command and cold start to the first painted
frame, beside an empty WebKitGTK window started the same way. Run: scripts/bench-host-core or
`/usr/bin/python3 bench/host_core.py` after a build."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
from harness import Desktop, wait_for  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
CALLS = 10_000

FCP = ("const p = performance.getEntriesByName('nimbara:first-frame')[0];"
       " return p ? performance.timeOrigin + p.startTime : null;")


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(q * (len(ordered) - 1))))]


def bridge_round_trip(app):
    samples = app.js_async(f"""
        const b = window.__NIMBARA__, out = [];
        (async () => {{
          // The page's clock ticks in whole milliseconds: time batches of ten calls.
          const begin = performance.now();
          for (let i = 0; i < {CALLS} / 10; i++) {{
            const t = performance.now();
            for (let j = 0; j < 10; j++) await b.invoke("set_visible", {{visible: true}});
            out.push((performance.now() - t) / 10);
          }}
          out.push(performance.now() - begin);
          done(out);
        }})();""")
    return samples


def main():
    with Desktop() as desk:
        with desk.launch() as app:
            app.call("set_visible", {"visible": True})
            samples = bridge_round_trip(app)
        total = samples.pop()
        print(f"bridge round trip (set_visible, {CALLS} calls, timed in batches of 10): "
              f"mean {total / CALLS * 1000:.0f} us, p50 {percentile(samples, 0.5) * 1000:.0f} us, "
              f"p99 {percentile(samples, 0.99) * 1000:.0f} us, worst batch {max(samples) * 1000:.0f} us per call")

        nimbara, empty = [], []
        for _ in range(RUNS):
            start = time.time() * 1000
            with desk.launch() as app:
                # The page shows the window itself once the island sizes it; until then show it here,
                # since a hidden page gets no animation frames.
                app.fire("set_visible", {"visible": True})
                painted = wait_for(lambda: app.js(FCP), what="the first frame")
                nimbara.append(painted - start)
            start = time.time() * 1000
            out = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "empty_webview.py")],
                                 env=desk.env, capture_output=True, text=True, timeout=60)
            empty.append(float(out.stdout.strip()) - start)
        print(f"cold start to first paint over {RUNS} runs: nimbara median {statistics.median(nimbara):.0f} ms "
              f"(min {min(nimbara):.0f}, max {max(nimbara):.0f}); empty WebKitGTK window median "
              f"{statistics.median(empty):.0f} ms (min {min(empty):.0f}, max {max(empty):.0f})")
        print("note: nimbara runs with automation switched on so the paint time can be read afterwards")


if __name__ == "__main__":
    main()
