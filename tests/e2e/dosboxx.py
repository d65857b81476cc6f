"""DOSBox-X as an end-to-end backend.

Each Box is one DOSBox-X (the npm package "emulators", its wasm build run
by Node, no display) started by dosboxx/driver.js, which is talked to over
its standard input and output: keys go in, frames and files of drive C:
come out. C: is the emulator's own in-memory copy of the scenario's
folder: the files are copied in at the start and read back on request, so
nothing the program writes appears in the host folder by itself (capture()
copies the profile out).
"""

import base64
import json
import os
import shutil
import subprocess
import threading
import time

import process
from screen import Frame

NAME = "dosbox-x"
HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.join(HERE, "dosboxx", "driver.js")
PACKAGE = os.path.join(HERE, "dosboxx", "node_modules", "emulators", "dist",
                       "wdosbox-x.wasm")

# The machine as the end-to-end run has it, as for DOSBox 0.74: 16 MB, a
# fixed speed so that runs are reproducible, all sound off. The machine
# and the scenario's conf text follow, then [autoexec].
BASE_CONF = """[sdl]
autolock=false
[dosbox]
memsize=16
[cpu]
core=normal
cputype=auto
cycles=fixed 20000
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
"""

# Key names of the key scripts -> the key codes the package takes.
KEYS = {"Esc": 256, "Enter": 257, "Tab": 258, "Backspace": 259, "Ins": 260,
        "Del": 261, "Right": 262, "Left": 263, "Down": 264, "Up": 265,
        "PgUp": 266, "PgDn": 267, "Home": 268, "End": 269, "Space": 32}
KEYS.update(("F%d" % n, 289 + n) for n in range(1, 13))


def key_code(name):
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1 and name.isalnum():
        return ord(name.upper())
    raise ValueError("no DOSBox-X key for %r" % name)


def missing():
    gone = [] if shutil.which("node") else ["node"]
    if not os.path.exists(PACKAGE):
        gone.append("npm package emulators (npm ci in tests/e2e/dosboxx)")
    return gone


def conf(folder, machine, conf_text, commands, command):
    """The configuration: BASE_CONF, the machine, the scenario's conf text,
    and an [autoexec] that mounts C: on the folder's copy, runs the
    commands (host paths of the folder become the copy's ".") and then the
    command."""
    lines = ["mount c .", "c:"]
    lines += [c.replace(folder, ".") for c in commands]
    lines.append(command)
    return "%s[dosbox]\nmachine=%s\n%s\n[autoexec]\n%s\n" % (
        BASE_CONF, machine, conf_text, "\n".join(lines))


class Crash(RuntimeError):
    """The emulator or its driver ended while it was being driven."""


class Box:
    """One DOSBox-X running C:\\RUN.BAT, C: being a copy of folder."""

    def __init__(self, work, folder, machine, conf_text, commands,
                 command="RUN.BAT"):
        self.folder = folder
        self.lock = threading.Lock()
        self.seq, self.last = 0, None
        path = os.path.join(folder, "dosbox-x.conf")
        with open(path, "w") as f:
            f.write(conf(folder, machine, conf_text, commands, command))
        # The driver takes every file of a folder onto C:: the scenario's
        # files without the configuration and the log.
        self.drive = os.path.join(folder, ".drive")
        shutil.rmtree(self.drive, ignore_errors=True)
        os.makedirs(self.drive)
        for name in os.listdir(folder):
            src = os.path.join(folder, name)
            if os.path.isfile(src) and name not in ("dosbox-x.conf",
                                                     "dosbox-x.log"):
                shutil.copy(src, self.drive)
        self.log_path = os.path.join(folder, "dosbox-x.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(["node", DRIVER, path, self.drive],
                                     stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log)
        try:
            self._reply(timeout=60)
        except BaseException:
            self.close()
            raise

    def _died(self, why):
        self.proc.poll()
        with open(self.log_path, errors="replace") as f:
            tail = f.read()[-3000:]
        return Crash("DOSBox-X %s (driver exit %r): %s"
                     % (why, self.proc.returncode, tail))

    def _reply(self, timeout=30):
        line = self.proc.stdout.readline()
        if not line:
            raise self._died("ended")
        r = json.loads(line)
        if "crash" in r:
            raise self._died("crashed: %s" % r["crash"])
        if "error" in r:
            raise RuntimeError("DOSBox-X driver: %s" % r["error"])
        if "bytes" in r:
            r["rgb"] = self.proc.stdout.read(r["bytes"])
            if len(r["rgb"]) != r["bytes"]:
                raise self._died("ended in a frame")
        return r

    def _ask(self, **req):
        with self.lock:
            try:
                self.proc.stdin.write((json.dumps(req) + "\n").encode())
                self.proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                raise self._died("ended")
            return self._reply()

    def hold(self, key, seconds):
        code = key_code(key)
        self._ask(op="key", code=code, down=True)
        time.sleep(seconds)
        self._ask(op="key", code=code, down=False)

    def frame(self):
        """What the emulator shows now, or None before its first frame."""
        r = self._ask(op="frame", since=self.seq)
        if "rgb" in r:
            self.seq = r["seq"]
            self.last = Frame(r["width"], r["height"], r["rgb"])
        return self.last

    def read_file(self, name, timeout):
        deadline = time.monotonic() + timeout
        while True:
            r = self._ask(op="read", path=name)
            if "base64" in r:
                return base64.b64decode(r["base64"]).decode("cp437")
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def stdout(self):
        """The DOS console's lines so far."""
        return self._ask(op="stdout")["lines"]

    def close(self):
        process.end(self.proc, lambda: self._ask(op="exit"))
        self.log.close()
        shutil.rmtree(self.drive, ignore_errors=True)


def capture(work, folder, machine, conf_text, commands):
    """Runs KCAPTURE.COM (already in folder); copies the profile it wrote
    out of the emulator into folder and returns its path."""
    box = Box(work, folder, machine, conf_text, commands,
              "KCAPTURE > CAPTURE.TOM\necho done> CAPDONE.TXT")
    try:
        if box.read_file("CAPDONE.TXT", 120) is None:
            raise RuntimeError("KCAPTURE.COM did not end in DOSBox-X")
        text = box.read_file("CAPTURE.TOM", 5)
    finally:
        box.close()
    path = os.path.join(folder, "CAPTURE.TOM")
    with open(path, "w", encoding="cp437", newline="") as f:
        f.write(text)
    return path
