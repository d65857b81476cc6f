"""A small client of the Chrome DevTools protocol over a pipe
(--remote-debugging-pipe: messages as JSON, each ended by a NUL byte, read
from the browser's fd 4 and written to its fd 3), for the browser benchmark
(the static server and the browser lookup are tests/support/chromium.py's)."""
import json
import os
import shutil
import subprocess
import tempfile
import time


class Browser:
    def __init__(self, path, width=1280, height=900):
        self.profile = tempfile.mkdtemp(prefix="korvane-chromium-")
        to_r, to_w = os.pipe()      # we write, the browser reads (its fd 3)
        from_r, from_w = os.pipe()  # the browser writes (its fd 4)
        # Above 4, so that placing them at 3 and 4 overwrites neither.
        to_r, from_w = (os.dup(to_r) if to_r <= 4 else to_r,
                        os.dup(from_w) if from_w <= 4 else from_w)

        def child_fds():
            os.dup2(to_r, 3)
            os.dup2(from_w, 4)

        self.proc = subprocess.Popen(
            [path, "--headless", "--remote-debugging-pipe",
             "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), "about:blank"],
            preexec_fn=child_fds, pass_fds=(3, 4, to_r, from_w),
            stdout=subprocess.DEVNULL,
            stderr=None if os.environ.get("KORVANE_BROWSER_LOG") else subprocess.DEVNULL)
        os.close(to_r)
        os.close(from_w)
        self.w = os.fdopen(to_w, "wb")
        self.r = os.fdopen(from_r, "rb")
        self.buf = b""
        self.next_id = 0
        self.events = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = [t for t in targets if t["type"] == "page"][0]
        self.session = self.call("Target.attachToTarget",
                                 targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)

    def _read(self):
        while b"\0" not in self.buf:
            chunk = os.read(self.r.fileno(), 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buf += chunk
        msg, self.buf = self.buf.split(b"\0", 1)
        return json.loads(msg)

    def call(self, method, session=False, **params):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params}
        if session:
            msg["sessionId"] = self.session
        self.w.write(json.dumps(msg).encode() + b"\0")
        self.w.flush()
        while True:
            m = self._read()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            self.events.append(m)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression (a Promise is awaited)."""
        r = self.call("Runtime.evaluate", session=True, expression=expression,
                      awaitPromise=True, returnByValue=True,
                      timeout=int(timeout * 1000))
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.evaluate(expression):
                return
            time.sleep(0.02)
        raise RuntimeError("timed out waiting for " + expression)

    def navigate(self, url):
        self.call("Page.navigate", session=True, url=url)

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def pids(self):
        """The browser's processes (itself and its children)."""
        parent = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
        out = [self.proc.pid]
        grown = True
        while grown:
            grown = False
            for pid, ppid in parent.items():
                if ppid in out and pid not in out:
                    out.append(pid)
                    grown = True
        return out

    def cpu_seconds(self, pids):
        total = 0
        tick = os.sysconf("SC_CLK_TCK")
        for pid in pids:
            try:
                with open("/proc/%d/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / tick
            except OSError:
                pass
        return total

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
