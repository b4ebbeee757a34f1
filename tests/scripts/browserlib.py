"""A real browser for the tests: Debian's chromium, headless, driven over the
DevTools protocol on a pipe (--remote-debugging-pipe: the browser reads
commands on its descriptor 3 and writes answers and events on 4, each a JSON
text ended by a NUL), with Python's standard library alone.

The browser gets a fresh profile and no network: every request it makes
goes to a proxy on the loopback that is not there and no name resolves, so
nothing leaves the machine; the requests a page makes are recorded all the
same, as are its console messages and its uncaught errors.

    with Browser() as browser:
        page = browser.open("/tmp/plume.html#t=6")
        page.evaluate("document.title")
        page.screenshot("/tmp/plume.png")
"""

import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time


def chromium_path():
    """The browser: $KESTRAVO_CHROMIUM, else chromium on the PATH."""
    for candidate in (os.environ.get("KESTRAVO_CHROMIUM"), shutil.which("chromium"),
                      shutil.which("chromium-browser")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def chromium_flags(profile, width, height):
    flags = [
        "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile, "--remote-debugging-pipe",
        "--window-size=%d,%d" % (width, height), "--hide-scrollbars", "--mute-audio",
        # No network: a dead proxy on the loopback, and no name resolves.
        "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
        "--host-resolver-rules=MAP * ~NOTFOUND",
        "--allow-file-access-from-files",
    ]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    return flags


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, width=1200, height=800, timeout=60):
        self.path = chromium_path()
        if self.path is None:
            raise BrowserError("chromium is missing (scripts/install-deps.sh test installs it)")
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="kestravo-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def descriptors():
            # The protocol's descriptors are 3 and 4 in the browser; moved
            # past them first so that neither dup2 overwrites the other.
            r = os.dup(to_browser_r) if to_browser_r in (3, 4) else to_browser_r
            w = os.dup(from_browser_w) if from_browser_w in (3, 4) else from_browser_w
            if r in (3, 4):
                r = os.dup(r)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [self.path, *chromium_flags(self.profile, width, height), "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, preexec_fn=descriptors,
            pass_fds=(3, 4), start_new_session=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.send("Browser.close", wait=False)
        except OSError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def stderr_tail(self):
        self.log.seek(0)
        return self.log.read()[-2000:].decode("utf-8", "replace")

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe: " + self.stderr_tail())
            self.buffer += chunk
        text, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(text)

    def send(self, method, params=None, session=None, wait=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        if not wait:
            return None
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._read_message(deadline)
            if answer is None:
                raise BrowserError("no answer to %s within %d s" % (method, self.timeout))
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for_event(self, method, session, deadline):
        """The first event of that name for the session since the last wait."""
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    return self.events.pop(k)
            message = self._read_message(deadline)
            if message is None:
                return None
            self.events.append(message)

    def pump(self, seconds):
        """Takes in the events that come within `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            message = self._read_message(deadline)
            if message is None:
                return
            self.events.append(message)

    def open(self, url, ready="document.body && document.body.dataset.ready === 'true'"):
        """A new tab on the URL (a path is a file), once `ready` holds."""
        if url.startswith("/"):
            url = "file://" + url
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable", session=session)
        self.send("Page.navigate", {"url": url}, session=session)
        deadline = time.monotonic() + self.timeout
        if self.wait_for_event("Page.loadEventFired", session, deadline) is None:
            raise BrowserError("the page never loaded: " + url)
        while not page.evaluate(ready):
            if time.monotonic() > deadline:
                raise BrowserError("the page's script never finished: %s; console: %r"
                                   % (url, page.messages()))
            self.pump(0.1)
        self.pump(0.5)  # what the page does right after it is ready
        return page


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def send(self, method, params=None):
        return self.browser.send(method, params, session=self.session)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (JSON-like)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def _events(self, method):
        return [e["params"] for e in self.browser.events
                if e.get("method") == method and e.get("sessionId") == self.session]

    def messages(self):
        """Everything the page said on the console, its uncaught errors and
        the browser's own log entries for it (failed loads among them)."""
        out = []
        for p in self._events("Runtime.consoleAPICalled"):
            out.append("console.%s: %s" % (p["type"], " ".join(str(a.get("value", a.get("description")))
                                                                 for a in p.get("args", []))))
        for p in self._events("Runtime.exceptionThrown"):
            out.append("exception: %s" % p["exceptionDetails"].get("exception", {}).get("description")
                       or p["exceptionDetails"].get("text"))
        for p in self._events("Log.entryAdded"):
            out.append("log %s: %s" % (p["entry"]["level"], p["entry"]["text"]))
        return out

    def requests(self):
        """The URLs of every request the page made, its own first."""
        return [p["request"]["url"] for p in self._events("Network.requestWillBeSent")]

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def accessibility_tree(self):
        return self.send("Accessibility.getFullAXTree")["nodes"]

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})


def main(argv):
    """browserlib.py PAGE PNG [WIDTH HEIGHT]: a screenshot of the page once
    its script is done (for the documentation's pictures)."""
    if len(argv) not in (3, 5):
        print("usage: browserlib.py PAGE PNG [WIDTH HEIGHT]", file=sys.stderr)
        return 2
    width, height = (int(argv[3]), int(argv[4])) if len(argv) == 5 else (1200, 800)
    with Browser(width, height) as browser:
        page = browser.open(os.path.abspath(argv[1]))
        if page.messages():
            print("browserlib.py: the page says %r" % page.messages()[:3], file=sys.stderr)
            return 1
        page.screenshot(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
