#!/usr/bin/python3
"""Host memory under a flood of chat pieces: a streamed answer of 3,000 pieces of 16 KiB each, sent
by the fake provider as fast as it can, read by the host and handed to the page as ai://delta. Two
rows: a page that keeps up, and a page that spends 5 ms on every event (as a chat view redrawing a
long answer does), so the host has to hold back. Per row: events the page received and whether
all text arrived, the host's resident memory before, at its peak and 5 s after the end, and the
anonymous part of its PSS after. Goal: the host ends within 10 MiB of where it started, and holds
at its peak no more than a few times the 47 MiB of text.
Run after a build: `/usr/bin/python3 bench/event_flood.py`."""
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
sys.path.insert(0, HERE)
from harness import Desktop, wait_for  # noqa: E402
from soak import memory_kib  # noqa: E402

PIECES = 3000
PIECE = 16 * 1024
CORS = {"Access-Control-Allow-Origin": "*"}

LISTEN = """
window.__flood = {events: {}, chars: {}};
window.__floodCost = 0;
window.__NIMBARA__.listen('ai://delta', p => {
  const f = window.__flood;
  f.events[p.id] = (f.events[p.id] || 0) + 1;
  f.chars[p.id] = (f.chars[p.id] || 0) + p.text.length;
  const until = performance.now() + window.__floodCost;
  while (performance.now() < until) {}
});
return null;
"""


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def line(text):
    return "data: " + json.dumps({"choices": [{"delta": {"content": text}}]}) + "\n\n"


def flood(desk, app, chat_id, cost_ms):
    plain = f"http://127.0.0.1:{desk.web.info['http_port']}"
    steps = [{"raw": line(chr(97 + i % 26) * PIECE)} for i in range(PIECES)]
    steps.append({"raw": "data: [DONE]\n\n"})
    desk.web.route({"path": f"/{chat_id}/v1/chat/completions", "sse": steps, "headers": CORS})
    pid = app.pid
    app.js("window.__floodCost = arguments[0]; return null;", cost_ms)
    time.sleep(2)
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    before = status_kib(pid, "VmRSS")
    app.js("window.__NIMBARA__.invoke('ai_chat', {id: arguments[0], provider: 'custom',"
           " baseUrl: arguments[1], model: '', system: '', messages: []}); return null;",
           chat_id, f"{plain}/{chat_id}/v1")
    wait_for(lambda: app.js("return window.__flood.chars[arguments[0]] || 0", chat_id) >= PIECES * PIECE,
             timeout=300, interval=0.5, what="all the text")
    time.sleep(5)
    events = app.js("return window.__flood.events[arguments[0]]", chat_id)
    chars = app.js("return window.__flood.chars[arguments[0]]", chat_id)
    desk.web.reset()
    return {"events": events, "text ok": chars == PIECES * PIECE, "before": before / 1024,
            "peak": status_kib(pid, "VmHWM") / 1024, "after": status_kib(pid, "VmRSS") / 1024,
            "anon after": memory_kib(pid)[1] / 1024}


def main():
    with Desktop(compositor=False) as desk, desk.launch() as app:
        app.js(LISTEN)
        rows = {"page keeps up": flood(desk, app, "keeps", 0),
                "page spends 5 ms an event": flood(desk, app, "slow", 5)}
    print(f"{PIECES} chat pieces of {PIECE // 1024} KiB ({PIECES * PIECE / 2**20:.0f} MiB of text) as fast as "
          f"the fake sends them; host memory in MiB (goal: after within 10 of before)")
    for name, r in rows.items():
        print(f"{name:<28} events {r['events']:5}, all text {'yes' if r['text ok'] else 'NO'}; RSS before "
              f"{r['before']:6.1f}, peak {r['peak']:6.1f}, after {r['after']:6.1f} ({r['after'] - r['before']:+6.1f}); "
              f"anonymous PSS after {r['anon after']:6.1f}")


if __name__ == "__main__":
    main()
