#!/usr/bin/python3
"""The sports view's loader and cache in the real program against the fake services, every answer
held 100 ms, with a full season: 22 finished MotoGP events with sprints, 30 riders in the standings
with portraits, 24 Formula 1 races. Prints, in one run:
  cold     the MotoGP tab opened on an empty storage until every winner shows (ms, requests);
  memory   the same after switching to F1 and back; goal <= 0.05 x cold and no request;
  restart  the same after a restart of the program; goal <= 0.3 x cold and no result request;
  photos   the standings with every portrait from stored thumbnails, beside rider photos off;
           goal <= 1.5 x the table without photos;
  stored   characters kept in local storage per key family.
Run after a build: `/usr/bin/python3 bench/sports.py`.
"""
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
from bodies import gradient_png  # noqa: E402
from fakeweb import FakeWeb  # noqa: E402
from harness import Desktop, wait_for  # noqa: E402

HOSTS = ["site.api.espn.com", "api.jolpi.ca", "api.motogp.pulselive.com", "en.wikipedia.org"]
MGP = "/motogp/v1/results"
DELAY = 100
EVENTS = 22
RIDERS = 30
F1_RACES = 24


def season(photo_base):
    rider = lambda i: {"id": f"r{i}", "full_name": f"Rider {i}", "riders_api_uuid": f"rid-{i}", "number": i}  # noqa: E731
    events = [{"id": f"ev{i}", "name": f"GRAND PRIX {i}", "test": False, "status": "FINISHED",
               "date_start": f"2025-{3 + i // 3:02d}-{1 + (i % 3) * 9:02d}", "date_end": f"2025-{3 + i // 3:02d}-{3 + (i % 3) * 9:02d}",
               "circuit": {"name": f"Circuit {i}", "place": "Town"}, "country": {"name": "Land"}}
              for i in range(EVENTS)]
    classification = {"classification": [
        {"position": p + 1, "rider": rider(p), "team": {"name": "Team"}, "time": "40:00.000",
         "gap": {"first": f"{p}.000"}, "points": 25 - p} for p in range(RIDERS)]}
    standings = {"classification": [
        {"position": p + 1, "rider": rider(p), "team": {"name": "Team"}, "points": 400 - p, "race_wins": 1}
        for p in range(RIDERS)]}
    riders = [{"id": f"rid-{p}", "current_career_step": {"pictures": {"profile": {"main": f"{photo_base}/{p}.png"}}}}
              for p in range(RIDERS)]
    races = [{"round": str(r + 1), "raceName": f"Grand Prix {r + 1}", "date": f"2025-{3 + r // 3:02d}-{1 + (r % 3) * 9:02d}",
              "time": "13:00:00Z", "Circuit": {"circuitName": "Circuit", "Location": {"locality": "Town", "country": "Land"}}}
             for r in range(F1_RACES)]
    winners = [{"round": str(r + 1), "Results": [{"Driver": {"givenName": "Win", "familyName": f"Ner{r}"},
                                                   "Constructor": {"name": "Team"}}]} for r in range(F1_RACES)]
    body = lambda v: {"body": json.dumps(v), "delay_ms": DELAY}  # noqa: E731
    return [
        {"path": MGP + "/seasons", "body_file": "motogp/seasons.json", "delay_ms": DELAY},
        {"path": MGP + "/categories", "body_file": "motogp/categories.json", "delay_ms": DELAY},
        {"path": MGP + "/events", **body(events)},
        {"path": MGP + "/sessions", "body_file": "motogp/sessions.json", "delay_ms": DELAY},
        {"path": MGP + "/session/ses-rac/classification", **body(classification)},
        {"path": MGP + "/session/ses-spr/classification", **body(classification)},
        {"path": MGP + "/standings", **body(standings)},
        {"path": "/motogp/v1/riders", **body(riders)},
        {"path": "/ergast/f1/current.json", **body({"MRData": {"RaceTable": {"season": "2025", "Races": races}}})},
        {"path": "/ergast/f1/current/results/1.json", **body({"MRData": {"RaceTable": {"Races": winners}}})},
    ] + [{"path": f"/photos/{p}.png", "body_hex": gradient_png(400, 600).hex(), "delay_ms": DELAY,
          "headers": {"Content-Type": "image/png", "Access-Control-Allow-Origin": "*"}} for p in range(RIDERS)]


class Run:
    def __init__(self, web, desk):
        self.web, self.desk, self.app = web, desk, None
        self.env = dict(web.env(), TZ="Asia/Jakarta")

    def start(self):
        self.app = self.desk.launch(extra_env=self.env).__enter__()
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("window.__nimbaraTest.settingsStore.set({lang: 'en', trigger: 'click'}); return null;")

    def stop(self):
        time.sleep(1.0)
        self.app.fire("quit_app")
        self.app.wait_exit(10)
        self.app.__exit__(None, None, None)

    def open_sports(self):
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, view: 'sports'}); return null;")

    def count(self, selector):
        return self.app.js("return document.querySelectorAll(arguments[0]).length", selector)

    def click(self, selector, text):
        self.app.js("[...document.querySelectorAll(arguments[0])].find(e => e.textContent.trim() === arguments[1])"
                    ".click(); return null;", selector, text)

    def timed(self, action, done):
        before = len(self.web.requests())
        t0 = time.perf_counter()
        action()
        wait_for(done, timeout=120, interval=0.01, what="the list")
        ms = (time.perf_counter() - t0) * 1000
        return ms, self.web.requests()[before:]


def main():
    with FakeWeb(hosts=HOSTS) as web, Desktop() as desk:
        photo_base = f"http://127.0.0.1:{web.info['http_port']}/photos"
        web.route(season(photo_base))
        run = Run(web, desk)
        winners = lambda: run.count(".sp-winner") == EVENTS  # noqa: E731
        results = lambda reqs: [r for r in reqs if "/sessions" in r["target"] or "/classification" in r["target"]]  # noqa: E731

        run.start()
        cold, cold_reqs = run.timed(run.open_sports, winners)
        run.click(".sp-tab", "F1")
        wait_for(lambda: run.count(".sp-race") == F1_RACES, timeout=30, what="the F1 calendar")
        memory, memory_reqs = run.timed(lambda: run.click(".sp-tab", "MotoGP"), winners)
        run.stop()

        run.start()
        restart, restart_reqs = run.timed(run.open_sports, winners)

        # Standings: a first visit stores every thumbnail; then the timed visits start from a fresh page.
        run.click(".sp-sub .seg button", "Standings")
        stored_thumbs = "return Object.keys(localStorage).filter(k => k.startsWith('nimbara.thumb.v2:')).length"

        def scrolled_all():
            # Portraits load once on screen: walk the list down until every one is stored.
            run.app.js("const l = document.querySelector('.sp-body .sp-scroll'); if (l) l.scrollTop += 120; return null;")
            return run.app.js(stored_thumbs) == RIDERS
        wait_for(scrolled_all, timeout=120, interval=0.3, what="every thumbnail stored")

        def fresh_standings(photos):
            run.app.js("location.reload(); return null;")
            time.sleep(1.0)
            wait_for(lambda: run.app.js("return !!window.__nimbaraTest"), what="the page")
            run.app.js("window.__nimbaraTest.settingsStore.set({sportsPhotos: arguments[0]}); return null;", photos)
            # With photos: every portrait on screen shows its image.
            on_screen = """const l = document.querySelector('.sp-body .sp-scroll'); if (!l) return -1;
                const box = l.getBoundingClientRect();
                const seen = [...l.querySelectorAll('.rider-photo')].filter(p => {
                  const r = p.getBoundingClientRect(); return r.bottom > box.top && r.top < box.bottom; });
                return seen.length > 0 && seen.every(p => p.querySelector('img')) ? seen.length : -1;"""
            done = (lambda: run.count(".sp-row") == RIDERS and run.app.js(on_screen) > 0) if photos else \
                (lambda: run.count(".sp-row") == RIDERS)
            return run.timed(lambda: (run.open_sports(), wait_for(lambda: run.count(".sp-sub"), what="the view"),
                                      run.click(".sp-sub .seg button", "Standings")), done)

        with_photos, photo_reqs = fresh_standings(True)
        without, _ = fresh_standings(False)
        stored = run.app.js("""const out = {};
            for (let i = 0; i < localStorage.length; i++) {
              const k = localStorage.key(i);
              const m = /^(nimbara\\.sports\\.v2:[a-z0-9]+:[a-z]+|nimbara\\.thumb\\.v2:|nimbara\\.[a-z]+\\.v1)/.exec(k);
              const family = m ? m[1] : k;
              out[family] = (out[family] || 0) + k.length + localStorage.getItem(k).length;
            }
            return out;""")
        run.stop()

    image_reqs = [r for r in photo_reqs if "/photos/" in r["target"]]
    print(f"every answer held {DELAY} ms; {EVENTS} finished MotoGP events with sprints, {RIDERS} riders, {F1_RACES} F1 races")
    print(f"{'cold MotoGP tab':<28} {cold:8.0f} ms  {len(cold_reqs):3d} requests")
    print(f"{'after a tab switch':<28} {memory:8.0f} ms  {len(memory_reqs):3d} requests   "
          f"{memory / cold:5.3f} x cold (goal <= 0.05, no request)")
    print(f"{'after a restart':<28} {restart:8.0f} ms  {len(restart_reqs):3d} requests, "
          f"{len(results(restart_reqs))} for results   {restart / cold:5.3f} x cold (goal <= 0.3, no result request)")
    print(f"{'standings, rider photos off':<28} {without:8.0f} ms")
    print(f"{'standings, stored portraits':<28} {with_photos:8.0f} ms  {len(image_reqs):3d} image requests   "
          f"{with_photos / without:5.2f} x no photos (goal <= 1.5)")
    print("characters stored per key family:")
    for family, chars in sorted(stored.items(), key=lambda kv: -kv[1]):
        print(f"  {family:<40} {chars:10,d}")


if __name__ == "__main__":
    main()
