"""The local HTTPS stand-in for web services (tests/fakes/fake_https.py), for end-to-end tests.

Every harness desktop starts one and gives its environment to every program it launches:

    with Desktop() as desk, desk.launch() as app:
        desk.web.route({"host": "example.test", "path": "/x", "body": "hi"})

A name that should reach the fake goes in HOSTS. The page's requests for any other name go to the
fake's proxy too and fail there on the certificate; the host's client sends only the HOSTS names to
the fake.
"""
import json
import os
import subprocess
import urllib.request

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes", "fake_https.py")
HOSTS = ["query1.finance.yahoo.com", "query2.finance.yahoo.com", "api.coingecko.com", "example.test",
         "api.anthropic.com", "api.openai.com", "generativelanguage.googleapis.com", "localhost", "lrclib.net",
         "api.open-meteo.com", "geocoding-api.open-meteo.com", "translate.googleapis.com",
         "api.mymemory.translated.net"]


class FakeWeb:
    def __init__(self, hosts=HOSTS):
        self.hosts = hosts

    def __enter__(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", FAKE, "--hosts", ",".join(self.hosts)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line:
            self.__exit__(None, None, None)
            raise RuntimeError("the fake web services did not start")
        self.info = json.loads(line)
        return self

    def __exit__(self, *exc):
        self.proc.stdin.close()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()

    def env(self):
        """What sends the program's requests for the real names here: the host's client through
        connect-to entries trusting the test authority, the page through the fake's proxy with
        the fake's certificate accepted for those names only."""
        # The local AI servers' default ports go to the plain server.
        pairs = [f"localhost:{port}:127.0.0.1:{self.info['http_port']}" for port in (11434, 1234)]
        for host in self.hosts:
            pairs.append(f"{host}:443:127.0.0.1:{self.info['https_port']}")
            pairs.append(f"{host}:80:127.0.0.1:{self.info['http_port']}")
        return {"NIMBARA_TEST_CONNECT_TO": ",".join(pairs), "NIMBARA_TEST_CA_FILE": self.info["ca_file"],
                "NIMBARA_TEST_WEB_PROXY": f"http://127.0.0.1:{self.info['proxy_port']}",
                "NIMBARA_TEST_WEB_CERT": self.info["cert_file"]}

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

    def proxy_requests(self):
        """The request lines the proxy saw ("CONNECT host:443 HTTP/1.1" for the page's https)."""
        return self._control("GET", "/proxy-log")
