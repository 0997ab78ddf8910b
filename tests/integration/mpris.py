"""tests/fakes/mpris_player.py as a Python object, for end-to-end tests.

    with FakePlayer(desk.env, "demo") as player:     # org.mpris.MediaPlayer2.demo on that bus
        player.set({"status": "Playing", "metadata": ["a{sv}", {...}]})
        player.wait_call("PlayPause")
"""
import json
import os
import queue
import subprocess
import threading
import time

PLAYER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes", "mpris_player.py")


class FakePlayer:
    def __init__(self, env, name):
        self.env = env
        self.name = name
        self.lines = queue.Queue()
        self.seen = []

    def __enter__(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", PLAYER, self.name], env=self.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        if "ready" not in self.lines.get(timeout=15):
            raise RuntimeError("the fake player did not start")
        return self

    def __exit__(self, *exc):
        self.proc.stdin.close()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(json.loads(line))

    def _drain(self, timeout=0.0):
        try:
            while True:
                line = self.lines.get(timeout=timeout)
                if "call" in line:
                    self.seen.append(line)
                else:
                    return line
        except queue.Empty:
            return None

    def set(self, state):
        self.proc.stdin.write(json.dumps(state) + "\n")
        self.proc.stdin.flush()
        while "ack" not in (self._drain(timeout=10) or {"ack": None}):
            pass

    def calls(self):
        """Calls of the player interface so far (and forgets them)."""
        self._drain()
        out, self.seen = self.seen, []
        return out

    def wait_calls(self, count, timeout=10.0):
        deadline = time.monotonic() + timeout
        got = []
        while len(got) < count and time.monotonic() < deadline:
            got += self.calls()
            time.sleep(0.05)
        return got
