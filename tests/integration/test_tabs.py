"""The tab probe in the real program: a GTK 3 notebook named in the overlap applications, in
front and covering the top of the screen, gives the page a known tab strip where the notebook
drew its tabs. The notebook runs with the toolkit's accessibility bridge on, so this desktop has
an accessibility bus; the other test classes never start one."""
import json
import os
import subprocess
import unittest

from harness import PROGRAM, ProgramTestCase, stop, wait_for

FIXTURE = os.path.join(os.path.dirname(PROGRAM), "src", "tabs", "tab_notebook_fixture")
SCREEN_W = 1280


class TabStripOfAListedApplication(ProgramTestCase):

    def stats(self):
        return self.app.js("return window.__nimbaraTest.statsStore.get().sys")

    def settings(self, **values):
        self.app.js("window.__nimbaraTest.settingsStore.set(arguments[0]); return null;", values)

    def test_a_listed_notebook_in_front_gives_its_tab_strip(self):
        env = {k: v for k, v in self.desk.env.items() if k not in ("NO_AT_BRIDGE", "AT_SPI_BUS_ADDRESS")}
        proc = subprocess.Popen([FIXTURE, "--tabs", "6", "--width", "1000", "--height", "600"],
                                env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.addCleanup(lambda: (stop(proc), proc.stdin.close(), proc.stdout.close()))
        drawn = json.loads(proc.stdout.readline())
        self.desk.run(["xdotool", "search", "--sync", "--pid", str(drawn["pid"]), "windowactivate"])

        apps = self.app.js("return window.__nimbaraTest.settingsStore.get().overlapApps")
        self.settings(overlapMode="apps", overlapSmart=True, overlapApps=apps + ["tab_notebook_fixture"])
        sample = wait_for(lambda: (lambda s: s if s and s["tabKnown"] else None)(self.stats()),
                          timeout=20, what="a known tab strip")
        left = min(t[0] for t in drawn["tabs"]) / SCREEN_W
        right = max(t[2] for t in drawn["tabs"]) / SCREEN_W
        self.assertAlmostEqual(sample["tabLeft"], left, places=6)
        self.assertAlmostEqual(sample["tabRight"], right, places=6)
        self.assertEqual(sample["fgApp"], "tab_notebook_fixture")

        # Off the list, the strip is no longer known.
        self.settings(overlapApps=apps)
        wait_for(lambda: not self.stats()["tabKnown"], timeout=5, what="the strip cleared")


if __name__ == "__main__":
    unittest.main()
