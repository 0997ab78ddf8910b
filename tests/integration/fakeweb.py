"""The local HTTPS stand-in for web services (tests/fakes/fake_https.py), for end-to-end tests.

    with FakeWeb() as web:
        web.route({"host": "api.example", "path": "/x", "body": "hi"})
        desk.launch(extra_env=web.env())
"""
import json
import os
import subprocess
import unittest
import urllib.request

from harness import Desktop

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes", "fake_https.py")
HOSTS = ["query1.finance.yahoo.com", "query2.finance.yahoo.com", "api.coingecko.com", "example.test",
         "api.anthropic.com", "api.openai.com", "generativelanguage.googleapis.com", "localhost", "lrclib.net"]


class FakeWeb:
    def __init__(self, hosts=HOSTS):
        self.hosts = hosts

    def __enter__(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", FAKE, "--hosts", ",".join(self.hosts)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.info = json.loads(self.proc.stdout.readline())
        return self

    def __exit__(self, *exc):
        self.proc.stdin.close()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def env(self):
        """What sends the program's requests for the real names here, trusting the test authority."""
        # The local AI servers' default ports go to the plain server.
        pairs = [f"localhost:{port}:127.0.0.1:{self.info['http_port']}" for port in (11434, 1234)]
        for host in self.hosts:
            pairs.append(f"{host}:443:127.0.0.1:{self.info['https_port']}")
            pairs.append(f"{host}:80:127.0.0.1:{self.info['http_port']}")
        return {"NIMBARA_TEST_CONNECT_TO": ",".join(pairs), "NIMBARA_TEST_CA_FILE": self.info["ca_file"]}

    def _control(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{self.info['control_port']}{path}", data=data,
                                     method=method, headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=10) as resp:
            return json.loads(resp.read() or b"null")

    def route(self, route):
        return self._control("POST", "/routes", route)

    def release(self, gate=None):
        return self._control("POST", "/release", {"gate": gate} if gate else {})

    def reset(self):
        return self._control("POST", "/reset", {})

    def closed(self):
        return self._control("GET", "/closed")

    def requests(self):
        return self._control("GET", "/log")


class WebProgramCase(unittest.TestCase):
    """One fake web, one desktop and one program started against that web, shared by the class."""

    desktop_options = {}

    @classmethod
    def setUpClass(cls):
        cls.web = FakeWeb().__enter__()
        cls.desk = Desktop(**cls.desktop_options).__enter__()
        cls.app = cls.desk.launch(extra_env=cls.web.env()).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)
        cls.web.__exit__(None, None, None)
