#!/usr/bin/python3
"""Streamed chat through the host beside the page reading the same stream itself with fetch.

Both read from the fake web services' plain port (provider `custom`, the stream allowed to any
origin), on the same desktop and in the same run of the real program:
  (a) latency: 50 rounds of a stream whose first data line waits on a gate; time from the gate's
      release to the page holding the first piece of text (the host's ai://delta, or fetch's first
      decoded line). Median and 95th percentile; goal: host median / fetch median <= 1.5.
  (b) cost: 2,000 pieces at 200 a second with the island closed; processor seconds of the host and
      its web process (and of the network process) beside the fetch run; goal: host / fetch <= 2.
      Pace: how long the page took to receive them all, host over fetch; goal <= 1.05.
Run after a build: `/usr/bin/python3 bench/ai_stream.py` (BENCH_ROUNDS changes the 50 rounds).
"""
import json
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
sys.path.insert(0, HERE)
from harness import Desktop, wait_for  # noqa: E402
from idle import TICK, children, cpu_ticks, web_process  # noqa: E402

ROUNDS = int(os.environ.get("BENCH_ROUNDS", "50"))
PIECES = 2000
PACE_MS = 5
CORS = {"Access-Control-Allow-Origin": "*"}

PAGE_SETUP = """
window.__bench = {first: {}, count: {}, last: {}};
const now = () => performance.timeOrigin + performance.now();
window.__NIMBARA__.listen('ai://delta', p => {
  const b = window.__bench;
  if (!(p.id in b.first)) b.first[p.id] = now();
  // A page that falls behind is handed the waiting pieces of a chat joined into one event.
  b.count[p.id] = (b.count[p.id] || 0) + ((p.text.match(/piece \\d+ /g) || [p.text]).length);
  b.last[p.id] = now();
});
// The page's own reading of the same stream: the same line splitting and the same JSON lookup.
window.__fetchChat = async (id, url) => {
  const b = window.__bench;
  const response = await fetch(url, {method: 'POST', headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({messages: [{content: '', role: 'system'}], model: '', stream: true})});
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  for (;;) {
    const {value, done} = await reader.read();
    if (done) break;
    buffer += decoder.decode(value, {stream: true});
    let lf;
    while ((lf = buffer.indexOf('\\n')) >= 0) {
      const line = buffer.slice(0, lf).replace(/[\\r\\n]+$/, '');
      buffer = buffer.slice(lf + 1);
      if (!line.startsWith('data:')) continue;
      const payload = line.slice(5).trim();
      if (payload === '[DONE]') return;
      let text;
      try { text = JSON.parse(payload)?.choices?.[0]?.delta?.content; } catch { continue; }
      if (typeof text !== 'string' || text === '') continue;
      if (!(id in b.first)) b.first[id] = now();
      b.count[id] = (b.count[id] || 0) + 1;
      b.last[id] = now();
    }
  }
};
return null;
"""


def line(text):
    return "data: " + json.dumps({"choices": [{"delta": {"content": text}}]}) + "\n\n"


class Bench:
    def __init__(self, web, app):
        self.web, self.app = web, app
        self.plain = f"http://127.0.0.1:{web.info['http_port']}"
        self.n = 0

    def start(self, via, steps):
        """Starts one stream read either by the host (ai_chat) or by the page (fetch)."""
        self.n += 1
        chat_id = f"{via}{self.n}"
        self.web.route({"path": f"/{chat_id}/v1/chat/completions", "sse": steps, "headers": CORS})
        base = f"{self.plain}/{chat_id}/v1"
        if via == "host":
            self.app.js("window.__NIMBARA__.invoke('ai_chat', {id: arguments[0], provider: 'custom',"
                        " baseUrl: arguments[1], model: '', system: '', messages: []}); return null;",
                        chat_id, base)
        else:
            self.app.js("window.__fetchChat(arguments[0], arguments[1] + '/chat/completions'); return null;",
                        chat_id, base)
        target = f"/{chat_id}/v1/chat/completions"
        wait_for(lambda: any(r["target"] == target and r["method"] == "POST" for r in self.web.requests()),
                 what="the request")
        return chat_id

    def bench_value(self, key, chat_id):
        return self.app.js("return window.__bench[arguments[0]][arguments[1]] ?? null;", key, chat_id)

    def latency(self, via):
        chat_id = self.start(via, [{"gate": "g"}, {"raw": line("first")}, {"raw": "data: [DONE]\n\n"}])
        time.sleep(0.05)  # the head is in; only the first line is held
        released = time.time() * 1000
        self.web.release("g")
        first = wait_for(lambda: self.bench_value("first", chat_id), timeout=10, what="the first piece")
        self.web.reset()
        return first - released

    def cost(self, via, procs):
        steps = []
        for i in range(PIECES):
            steps += [{"raw": line(f"piece {i} ")}, {"sleep_ms": PACE_MS}]
        steps.append({"raw": "data: [DONE]\n\n"})
        before = [cpu_ticks(p) for p in procs]
        chat_id = self.start(via, steps)
        wait_for(lambda: self.bench_value("count", chat_id) == PIECES, timeout=120, interval=0.2,
                 what="every piece")
        after = [cpu_ticks(p) for p in procs]
        seconds = (self.bench_value("last", chat_id) - self.bench_value("first", chat_id)) / 1000
        self.web.reset()
        return [(a - b) / TICK for a, b in zip(after, before)], seconds


def pct(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(q * (len(ordered) - 1))))]


def main():
    with Desktop(compositor=False) as desk:
        with desk.launch() as app:
            app.js(PAGE_SETUP)
            bench = Bench(desk.web, app)
            host_pid = app.pid
            procs = [host_pid, web_process(host_pid)] + children(host_pid, "WebKitNetworkPr")[:1]

            for via in ("host", "fetch"):  # warm both roads once
                bench.latency(via)
            lat = {"host": [], "fetch": []}
            for _ in range(ROUNDS):
                for via in ("host", "fetch"):
                    lat[via].append(bench.latency(via))

            cost = {via: bench.cost(via, procs) for via in ("host", "fetch")}

    print(f"(a) first piece after release, {ROUNDS} rounds (ms)")
    print(f"    {'':8}{'median':>10}{'p95':>10}")
    for via in ("host", "fetch"):
        print(f"    {via:8}{statistics.median(lat[via]):10.2f}{pct(lat[via], 0.95):10.2f}")
    ratio = statistics.median(lat["host"]) / max(statistics.median(lat["fetch"]), 1e-3)
    print(f"    median ratio host/fetch {ratio:.2f} (goal <= 1.5)")

    print(f"(b) {PIECES} pieces at {1000 // PACE_MS}/s, island closed (CPU seconds)")
    print(f"    {'':8}{'host':>8}{'web':>8}{'network':>9}{'host+web':>10}{'received in':>13}")
    for via in ("host", "fetch"):
        cpu, seconds = cost[via]
        cpu += [0.0] * (3 - len(cpu))
        print(f"    {via:8}{cpu[0]:8.2f}{cpu[1]:8.2f}{cpu[2]:9.2f}{cpu[0] + cpu[1]:10.2f}{seconds:12.2f}s")
    host_cpu = sum(cost["host"][0][:2])
    fetch_cpu = sum(cost["fetch"][0][:2])
    print(f"    CPU ratio host/fetch {host_cpu / max(fetch_cpu, 1e-3):.2f} (goal <= 2)")
    print(f"    pace ratio host/fetch {cost['host'][1] / max(cost['fetch'][1], 1e-3):.3f} (goal <= 1.05)")


if __name__ == "__main__":
    main()
