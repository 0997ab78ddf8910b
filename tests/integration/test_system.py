"""The system panel and the volume pop-up of the real program against a sound server of the test's
own (PulseAudio with one null sink): a mute from outside peeks, and the panel's mute button and
slider reach the sink. Screenshots land in $NIMBARA_SHOTS (or a fresh temporary folder)."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

from harness import Desktop, spawn, stop, wait_for

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-system-")
SINK = "island"


class SoundServer:
    """PulseAudio on a socket of its own with one null sink as the default."""

    def __init__(self, desk):
        self.desk = desk
        self.dir = tempfile.mkdtemp(prefix="nimbara-pulse-", dir=desk.home)
        self.address = "unix:" + os.path.join(self.dir, "native")
        self.proc = None

    def __enter__(self):
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(self.desk.env, HOME=self.dir, XDG_RUNTIME_DIR=runtime)
        self.proc = spawn(["pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
                           "--disable-shm=yes", f"--log-target=file:{os.path.join(self.dir, 'log')}",
                           f"--load=module-null-sink sink_name={SINK}",
                           "--load=module-native-protocol-unix auth-anonymous=1 socket="
                           + os.path.join(self.dir, "native")], env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: self.pactl("info").returncode == 0, timeout=10, what="the sound server")
            self.pactl("set-default-sink", SINK)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        stop(self.proc)

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=dict(self.desk.env, PULSE_SERVER=self.address),
                              capture_output=True, text=True, timeout=10)

    def muted(self):
        return self.pactl("get-sink-mute", SINK).stdout.strip() == "Mute: yes"

    def volume_percent(self):
        # "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..."
        out = self.pactl("get-sink-volume", SINK).stdout
        return int(out.split("/")[1].strip().rstrip("%"))


@unittest.skipUnless(subprocess.run(["sh", "-c", "command -v pulseaudio && command -v pactl"],
                                    capture_output=True).returncode == 0, "pulseaudio is not installed")
class SystemPanelAndVolume(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop().__enter__()
        try:
            cls.sound = SoundServer(cls.desk).__enter__()
            cls.app = cls.desk.launch(extra_env={"PULSE_SERVER": cls.sound.address}).__enter__()
        except BaseException:
            cls.desk.__exit__(None, None, None)
            raise
        wait_for(lambda: cls.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        # The pop-up's words are checked in the page's first language.
        cls.app.js("window.__nimbaraTest.settingsStore.set({lang: 'id'}); return null;")
        wait_for(lambda: cls.app.js("return JSON.parse(localStorage.getItem('nimbara.settings.v1') || 'null')"
                                    "?.lang === 'id'"), what="the language stored")
        cls.app.reload()
        wait_for(lambda: cls.app.js("return window.__nimbaraTest.settingsStore.get().lang === 'id'"),
                 what="the page in Indonesian")
        cls.app.js("window.__NIMBARA__.listen('sys://stats', p => { window.__sample = p; }); return null;")

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.sound.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)

    def setUp(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        self.sound.pactl("set-sink-mute", SINK, "0")
        self.sound.pactl("set-sink-volume", SINK, "50%")
        wait_for(lambda: self.sample() == (False, 0.5), timeout=5, what="the host's sample of the reset sink")
        self.ui(mode="closed", pinned=False)
        self.app.js("const t = window.__nimbaraTest; for (const a of t.uiStore.get().alerts) t.dismissAlert(a.id);"
                    " return null;")

    def ui(self, **values):
        self.app.js("window.__nimbaraTest.uiStore.set(arguments[0]); return null;", values)

    def text(self, selector):
        return self.app.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
                           selector)

    def sample(self):
        """Mute and volume of the host's newest statistics sample."""
        s = self.app.js("return window.__sample || null;")
        return (s["muted"], s["volume"]) if s else None

    def test_a_mute_from_outside_peeks(self):
        self.sound.pactl("set-sink-mute", SINK, "1")
        # Read in one go with the title: the peek lives 1.6 s, and reads one after the other on a busy
        # machine could find it gone.
        peek = wait_for(lambda: self.app.js(
            "const t = document.querySelector('.peek-title'); return t && [t.textContent,"
            " document.querySelector('.peek-bar > i').style.width, document.querySelector('.pill').dataset.mode]"),
            timeout=5, what="the volume peek")
        self.assertEqual(peek, ["Senyap", "0%", "peek"])
        # The peek lives 1.6 s: enough for its entry and the trip to the screen, not for a wait on every animation.
        time.sleep(0.6)
        self.app.screenshot(os.path.join(SHOTS, "volume-muted-peek.png"))

        self.sound.pactl("set-sink-mute", SINK, "0")
        self.sound.pactl("set-sink-volume", SINK, "70%")
        wait_for(lambda: self.text(".peek-title") == "Volume 70%", timeout=5, what="the volume peek at 70 %")

    def test_the_panels_mute_button_and_slider_reach_the_sink(self):
        self.ui(mode="open", view="system", pinned=True)
        wait_for(lambda: self.text(".sys-vol-n") == "50", timeout=5, what="the volume card at 50")
        self.app.click(".sys-vol button")
        wait_for(self.sound.muted, timeout=5, what="the sink muted")
        wait_for(lambda: self.app.js("return document.querySelector('.sys-vol button').getAttribute('aria-pressed')")
                 == "true", timeout=5, what="the card showing the mute")
        time.sleep(0.5)  # the web view reaches the screen a moment after the page has changed
        self.app.screenshot(os.path.join(SHOTS, "system-panel-muted.png"))

        self.app.click(".sys-vol button")
        wait_for(lambda: not self.sound.muted(), timeout=5, what="the sink unmuted")

        # Clicking near the slider's right end asks for a level near the top.
        self.app.click(".sys-vol input", dx=0.9)
        wait_for(lambda: self.sound.volume_percent() >= 80, timeout=5, what="the sink turned up")
        level = self.sound.volume_percent()
        wait_for(lambda: self.text(".sys-vol-n") == str(level), timeout=5, what="the card showing the new level")


@unittest.skipUnless(subprocess.run(["sh", "-c", "command -v pulseaudio && command -v pactl"],
                                    capture_output=True).returncode == 0, "pulseaudio is not installed")
class StalledSoundServer(unittest.TestCase):
    def test_volume_calls_wait_for_the_server_while_the_window_goes_on(self):
        with Desktop() as desk, SoundServer(desk) as sound, \
                desk.launch(extra_env={"PULSE_SERVER": sound.address}) as app:
            # The host has its connection to the server before it stops answering.
            self.assertEqual(app.call("set_volume", {"value": 0.4}), {"ok": None})
            wait_for(lambda: sound.volume_percent() == 40, timeout=5, what="the sink at 40 %")
            os.kill(sound.proc.pid, signal.SIGSTOP)
            try:
                # Each call to a stopped server waits for it; calls on the window must not queue
                # behind them.
                order = app.js_async("""
                    const b = window.__NIMBARA__, order = [];
                    const volume = [0.1, 0.2, 0.3, 0.5, 0.6].map(v => b.invoke('set_volume', {value: v})
                        .then(a => order.push('volume:' + JSON.stringify(a ?? null)), e => order.push('error:' + e)));
                    b.invoke('set_mute', {muted: true}).then(() => order.push('mute'), e => order.push('error:' + e));
                    b.invoke('set_visible', {visible: true}).then(() => {
                        order.push('visible');
                        Promise.all(volume).then(() => done(order));
                    }, e => done(['error:' + e]));""")
            finally:
                os.kill(sound.proc.pid, signal.SIGCONT)
            self.assertEqual(order[0], "visible", order)
            self.assertEqual(sorted(order[1:]), ["mute"] + ["volume:null"] * 5, order)
            # The host gave the stalled connection up; a change made once the server answers again
            # reaches it (the first tries may still fall in the pause before it reconnects).
            wait_for(lambda: app.call("set_volume", {"value": 0.7}) == {"ok": None}
                     and sound.volume_percent() == 70, timeout=15, interval=0.5,
                     what="the sink at 70 % again")


if __name__ == "__main__":
    unittest.main()
