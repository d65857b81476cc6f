"""QEMU with SeaBIOS and a real DOS kernel as an end-to-end backend.

Each Box is one qemu-system-i386, headless, booted from a copy of a DOS
floppy image (FreeDOS from ../shared/dos/, or the image named by
KORVANE_DOS_IMAGE) with the scenario's files put on it by mtools and an
AUTOEXEC.BAT that keeps the image's own lines and then runs the job. QEMU
is driven through QMP on its standard input and output: keys are separate
press and release events (input-send-event), the screen is the text
memory itself (pmemsave of B800h:0000, 80x25 cells of character and
attribute), so a frame here is the cells: 80x25 "pixels" of (character,
attribute, 0), and CellLook compares them exactly. Files written by the
program are read from the image with mtools while the guest runs (a
file DOS has closed is on the image).

A scenario's machine is QEMU's -machine (isapc, pc); its conf text further
QEMU options (-cpu, -m, -vga, -serial, -rtc, ...); its commands DOS lines
run before the job.
"""

import calendar
import json
import os
import re
import shlex
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import process
from screen import COLS, ROWS, Frame, Look

NAME = "qemu"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def _shared():
    """../shared/dos/ beside the project's checkout (for a git worktree,
    beside its main checkout too)."""
    roots = [ROOT]
    try:
        common = subprocess.run(
            ["git", "-C", ROOT, "rev-parse", "--path-format=absolute",
             "--git-common-dir"], stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True).stdout.strip()
        if common:
            roots.append(os.path.dirname(common))
    except OSError:
        pass
    dirs = [os.path.join(os.path.dirname(r), "shared", "dos") for r in roots]
    return next((d for d in dirs if os.path.isdir(d)), dirs[0])


SHARED = _shared()
DEFAULT_IMAGE = "freedos-boot-144.img"
TOOLS = ("qemu-system-i386", "mcopy", "mtype", "mkfs.fat")
# The machine unless a scenario says otherwise: options a scenario's conf
# text gives replace these (one value per option; -serial and -chardev may
# be given more than once and then replace all of them).
BASE = {"-cpu": ["486"], "-m": ["16"], "-vga": ["std"], "-serial": ["null"],
        "-rtc": ["base=utc"]}

# Key names of the key scripts -> QEMU's key codes.
QCODES = {"Up": "up", "Down": "down", "Left": "left", "Right": "right",
          "PgDn": "pgdn", "PgUp": "pgup", "Enter": "ret", "Esc": "esc",
          "Space": "spc", "Tab": "tab", "Backspace": "backspace",
          "Home": "home", "End": "end", "Ins": "insert", "Del": "delete",
          "Break": "ctrl-pause"}
BREAK_S = 1.0
HOLD_STRETCH = 5.0

ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")


def qcode(name):
    if name in QCODES:
        return QCODES[name]
    if len(name) == 1 and name.isalnum():
        return name.lower()
    if name[:1] == "F" and name[1:].isdigit():
        return name.lower()
    raise ValueError("no QEMU key for %r" % name)


def image(name=None):
    """The DOS floppy image to boot: a scenario's own (a path, or a name
    in ../shared/dos/), else KORVANE_DOS_IMAGE, else FreeDOS's."""
    if name and os.path.isabs(name):
        return name
    user = os.environ.get("KORVANE_DOS_IMAGE")
    if not name and user:
        return os.path.abspath(user)
    return os.path.join(SHARED, name or DEFAULT_IMAGE)


def missing():
    return [t for t in TOOLS if shutil.which(t) is None]


def absent():
    """Test data outside the project that is not there: its scenarios are
    skipped, in CI too."""
    if os.path.isfile(image()):
        return []
    return ["no DOS floppy image %s (name one with --dos-image or "
            "KORVANE_DOS_IMAGE)" % image()]


def options(machine, conf_text):
    """QEMU's machine options: BASE with the conf text's laid over."""
    opts = {k: list(v) for k, v in BASE.items()}
    words, given = shlex.split(conf_text or ""), set()
    i = 0
    while i < len(words):
        key = words[i]
        value = words[i + 1] if i + 1 < len(words) else ""
        if key not in given:
            opts[key] = []
            given.add(key)
        opts[key].append(value)
        i += 2
    out = ["-machine", machine or "pc"]
    for key, values in opts.items():
        for v in values:
            out += [key, v] if v != "" else [key]
    return out


def mtools(*args, check=True):
    return subprocess.run(list(args), env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=check)


def autoexec(disk, lines):
    """AUTOEXEC.BAT on disk: its own lines (a mouse driver, a PATH), then
    lines."""
    p = mtools("mtype", "-i", disk, "::/AUTOEXEC.BAT", check=False)
    own = p.stdout.decode("cp437") if p.returncode == 0 else ""
    own = [ln for ln in own.replace("\r", "").split("\n") if ln.strip()]
    text = "\r\n".join(own + list(lines)) + "\r\n"
    path = disk + ".autoexec"
    with open(path, "w", encoding="cp437", newline="") as f:
        f.write(text)
    mtools("mcopy", "-o", "-i", disk, path, "::/AUTOEXEC.BAT")
    os.remove(path)


def make_disk(folder, base, lines):
    """A copy of the image base in folder, with folder's files and an
    AUTOEXEC.BAT that ends in lines."""
    disk = os.path.join(folder, "disk.img")
    shutil.copyfile(base, disk)
    os.chmod(disk, 0o644)
    files = [os.path.join(folder, n) for n in sorted(os.listdir(folder))
             if os.path.isfile(os.path.join(folder, n)) and n.upper() == n]
    if files:
        mtools("mcopy", "-o", "-i", disk, *files, "::/")
    autoexec(disk, lines)
    return disk


class CellLook(Look):
    """The look of a frame that is the text memory: one "pixel" a cell."""

    def __init__(self):
        self.width, self.height, self.cw, self.ch = COLS, ROWS, 1, 1
        self._cache = {}

    def render(self, ch, attr):
        return (bytes((ch, attr, 0)),)

    def with_cursor(self, ch, attr, pix):
        return False  # the cursor is no part of the text memory

    def decode(self, pix, prefer=(), first=None):
        return pix[0][0], pix[0][1]

    def shows_text(self):
        return True

    def steady(self):
        return ()


class Crash(RuntimeError):
    """QEMU ended while it was being driven."""


# Typed at the DOS prompt: characters -> QEMU's key codes (shifted ones
# with "shift-").
TYPED = {" ": "spc", "\n": "ret", "-": "minus", ".": "dot", "\\": "backslash",
         ":": "shift-semicolon", ">": "shift-dot", "+": "shift-equal"}
MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]


class Box:
    """One QEMU booted from a copy of a DOS floppy with folder's files,
    running RUN.BAT (or command); with sc, the scenario's image, second
    floppy, and what goes on during and after the run. A capture's floppy
    (folder/disk.img, see capture()) is booted again as it is."""

    def __init__(self, work, folder, machine, conf_text, commands,
                 command="RUN.BAT", sc=None, disk=None):
        self.folder, self.sc = folder, sc or {}
        self.proc, self.feeder, self.sock_dir = None, None, None
        self.lock = threading.Lock()
        self.offsets = []  # CMOS page's time - the host's, per draw
        self.stop = threading.Event()
        if disk is None and self.sc.get("capture"):
            disk = os.path.join(folder, "disk.img")
        self.disk = disk or make_disk(folder, image(self.sc.get("image")),
                                      list(commands) + command.split("\n"))
        self.screen_path = os.path.join(folder, "screen.bin")
        self.log_path = os.path.join(folder, "qemu.log")
        self.log = open(self.log_path, "wb")
        during = self.sc.get("during")
        if during == "serial":
            # A socket path must be short: not in the scenario's folder.
            self.sock_dir = tempfile.mkdtemp(prefix="korvane-qemu-")
            self.sock = os.path.join(self.sock_dir, "com1")
            conf_text = ("-chardev socket,id=com1,path=%s,server=on,wait=off "
                         "-serial chardev:com1 %s" % (self.sock, conf_text))
        cmd = ["qemu-system-i386"] + options(machine, conf_text) + [
            "-display", "none", "-no-reboot", "-monitor", "none",
            "-drive", "file=%s,if=floppy,format=raw" % self.disk]
        second = self.sc.get("capture_to", "").upper() == "B:" and \
            self.sc.get("capture")
        if second:
            cmd += ["-drive", "file=%s,if=floppy,index=1,format=raw"
                    % second_floppy(folder)]
        cmd += ["-boot", "a", "-qmp", "stdio"]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log)
        try:
            self._line()  # the greeting
            self.ask("qmp_capabilities")
            if during == "mouse":
                self.feeder = threading.Thread(target=self._mouse, daemon=True)
            elif during == "serial":
                self.feeder = threading.Thread(target=self._serial,
                                               daemon=True)
            elif during == "break":
                self.feeder = threading.Thread(target=self._break,
                                               daemon=True)
            if self.feeder:
                self.feeder.start()
            if self.sc.get("boot"):  # the diskette's offer, answered
                if not self.wait_text(OFFER, 30):
                    raise RuntimeError("the diagnostic diskette did not offer "
                                       "its choices: " + self.shown())
                # A cleared screen first, as the capture has it (what was on
                # the screen before the program is no part of the profile).
                self.type("CLS\n")
                self.type("KORVANE\n")
        except BaseException:
            self.close()
            raise

    def _died(self, why):
        self.proc.poll()
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            tail = f.read()[-2000:]
        return Crash("QEMU %s (exit %r): %s" % (why, self.proc.returncode,
                                                tail))

    def _line(self):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise self._died("ended")
            r = json.loads(line)
            if "event" not in r:
                return r

    def ask(self, command, **arguments):
        req = {"execute": command}
        if arguments:
            req["arguments"] = arguments
        with self.lock:
            try:
                self.proc.stdin.write((json.dumps(req) + "\n").encode())
                self.proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                raise self._died("ended")
            r = self._line()
        if "error" in r:
            raise RuntimeError("QEMU %s: %s" % (command, r["error"]))
        return r.get("return")

    def events(self, *events):
        self.ask("input-send-event", events=list(events))

    def key(self, code, down):
        events = []
        for c in code.split("-"):
            events.append({"type": "key", "data": {
                "down": down, "key": {"type": "qcode", "data": c}}})
        self.events(*(events if down else events[::-1]))

    def hold(self, key, seconds):
        """Presses key for seconds, longer on a machine busier than its
        processors: the program reads port 60h between other work, and a
        guest that gets no processor for longer than a press misses it
        (QEMU's keyboard does not repeat a held key, so a longer press is
        still one key). At most HOLD_STRETCH times as long: the load
        average counts the whole machine's work, whatever processors this
        run may use."""
        busy = os.getloadavg()[0] / len(os.sched_getaffinity(0))
        self.key(qcode(key), True)
        time.sleep(seconds * min(HOLD_STRETCH, max(1.0, busy)))
        self.key(qcode(key), False)

    def type(self, text):
        """Types text as a quick typist would, 20 ms a key."""
        for ch in text:
            code = TYPED.get(ch) or (ch.lower() if ch.isalnum() else None)
            if code is None:
                raise ValueError("no QEMU key for %r" % ch)
            if ch.isupper():
                code = "shift-" + code
            self.key(code, True)
            time.sleep(0.02)
            self.key(code, False)
            time.sleep(0.01)

    # Mouse packets whose last byte (the Y movement) or middle byte (X)
    # equals a key's make code the program acts on: T, C, Y, Down, Up,
    # F1, F10, PgDn; both signs, since QEMU's Y axis is upside down.
    MOVES = [0x14, 0x2E, 0x15, 0x50, 0x48, 0x3B, 0x44, 0x51]

    def _mouse(self):
        """Moves and clicks the PS/2 mouse until the box closes."""
        n = 0
        while not self.stop.wait(0.04):
            v = self.MOVES[n // 4 % len(self.MOVES)]
            try:
                if n % 4 == 0:
                    self.mouse(0, -v)
                elif n % 4 == 1:
                    self.mouse(v, v)
                elif n % 4 == 2:
                    self.mouse(button=("left", "right")[n // 4 % 2])
                else:
                    self.mouse(button=("left", "right")[n // 4 % 2],
                               down=False)
            except (RuntimeError, OSError):
                return
            n += 1

    def _break(self):
        """Ctrl-Break, once, BREAK_S after the program shows its menu."""
        try:
            while not self.stop.wait(0.1):
                if any("[Options]" in row for row in self.text()):
                    if not self.stop.wait(BREAK_S):
                        self.hold("Break", 0.1)
                    return
        except (RuntimeError, OSError):
            pass

    def _serial(self):
        """Sends bytes into COM1 until the box closes."""
        conn = None
        while not self.stop.is_set():
            try:
                if conn is None:
                    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    conn.connect(self.sock)
                conn.sendall(b"KORVANE serial line test\r\n")
            except OSError:
                if conn is not None:
                    conn.close()
                conn = None
            self.stop.wait(0.05)
        if conn is not None:
            conn.close()

    def mouse(self, dx=0, dy=0, button=None, down=True):
        """A PS/2 mouse movement, or a button's press or release."""
        if button:
            self.events({"type": "btn", "data": {"down": down,
                                                 "button": button}})
        else:
            self.events({"type": "rel", "data": {"axis": "x", "value": dx}},
                        {"type": "rel", "data": {"axis": "y", "value": dy}})

    def memory(self, address, size):
        self.ask("pmemsave", val=address, size=size,
                 filename=self.screen_path)
        with open(self.screen_path, "rb") as f:
            return f.read()

    def cells(self):
        """The text screen: rows of (character, attribute)."""
        mem = self.memory(0xB8000, COLS * ROWS * 2)
        return [[(mem[(y * COLS + x) * 2], mem[(y * COLS + x) * 2 + 1])
                 for x in range(COLS)] for y in range(ROWS)]

    def text(self):
        """The text screen's rows as strings."""
        return ["".join(bytes([c]).decode("cp437") for c, _ in row)
                for row in self.cells()]

    def frame(self):
        if self.proc.poll() is not None:
            return None
        mem = self.memory(0xB8000, COLS * ROWS * 2)
        rgb = bytearray(COLS * ROWS * 3)
        rgb[0::3], rgb[1::3] = mem[0::2], mem[1::2]
        return Frame(COLS, ROWS, bytes(rgb))

    def wait_text(self, text, timeout):
        """Whether some row shows text before the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in row for row in self.text()):
                return True
            time.sleep(0.05)
        return False

    def shown(self):
        return " | ".join(r.rstrip() for r in self.text() if r.strip())

    def exit_code(self):
        """The program's exit code, from the errorlevel the DOS prompt (the
        diagnostic diskette's) has after it; else from RUN.BAT's RC.TXT."""
        if not self.sc.get("boot"):
            rc = (self.read_file("RC.TXT", 5) or "").strip()
            return int(rc) if rc.isdigit() else rc
        if not self.wait_text(">", 5):
            return "no DOS prompt"
        self.type("IF NOT ERRORLEVEL 1 ECHO EXIT CODE 0\n")
        self.type("IF ERRORLEVEL 1 IF NOT ERRORLEVEL 2 ECHO EXIT CODE 1\n")
        self.type("IF ERRORLEVEL 2 ECHO EXIT CODE 2+\n")
        answers = {"EXIT CODE 0": 0, "EXIT CODE 1": 1, "EXIT CODE 2+": "2+"}
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            shown = [answers[r.strip()] for r in self.text()
                     if r.strip() in answers]
            if shown:
                return shown[0]
            time.sleep(0.05)
        return "not shown: " + self.shown()

    def check_step(self, expected, since):
        """With check "cmos-time": a CMOS page shows a date and time, and
        the clock's: QEMU's runs on the host's UTC time, a second or two
        behind, and each page's time is that of its draw, truncated to the
        second. A torn time (a byte read while the clock moved the others
        on) is a minute, an hour or a day off."""
        if self.sc.get("check") != "cmos-time":
            return []
        caption = "".join(chr(c) for c, _ in expected[1][16:30])
        if not caption.startswith("[CMOS]"):
            return []
        rows = self.text()
        date, clock = rows[4][34:52].strip(), rows[5][34:45].strip()
        now = time.time()
        then = now - (time.monotonic() - since)  # the key's press
        try:
            day, month, year = date.replace(",", "").split()
            hms, half = clock.split()
            h, m, s = (int(v) for v in hms.split(":"))
            if not 1 <= h <= 12 or half not in ("AM", "PM"):
                raise ValueError(clock)
            h = h % 12 + (12 if half == "PM" else 0)
            shown = calendar.timegm((int(year), MONTHS.index(month) + 1,
                                     int(day), h, m, s, 0, 0, 0))
        except ValueError:
            return ["the CMOS page shows %r, %r: no date and time"
                    % (date, clock)]
        self.offsets.append(shown - then)
        low, high = min(self.offsets), max(self.offsets)
        if not -4 <= shown - then <= now - then + 1 or high - low > 2.5:
            return ["the CMOS page shows %s %s, drawn between %s and %s UTC "
                    "(the clock %.1f to %.1f s from the host's before)"
                    % (date, clock,
                       time.strftime("%H:%M:%S", time.gmtime(then)),
                       time.strftime("%H:%M:%S", time.gmtime(now)), low,
                       high)]
        return []

    def after_quit(self):
        """With after: the text typed at the DOS prompt (after a key for
        WAITKEY.COM) shows what it should."""
        failures = []
        if self.sc.get("after"):
            self.hold("Space", 0.1)
            if not self.wait_text(">", 5):
                return ["no DOS prompt after the program"]
        for typed, want in self.sc.get("after", []):
            self.type(typed)
            if not self.wait_text(want, 5):
                failures.append("typed %r at the DOS prompt, the screen does "
                                "not show %r:\n%s" % (
                                    typed, want, "\n".join(
                                        r.rstrip() for r in self.text())))
        return failures

    def read_file(self, name, timeout):
        deadline = time.monotonic() + timeout
        while True:
            p = mtools("mtype", "-i", self.disk, "::/" + name, check=False)
            if p.returncode == 0 and p.stdout:
                return p.stdout.decode("cp437")
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def close(self):
        self.stop.set()
        if self.feeder is not None:
            self.feeder.join(timeout=5)
        process.end(self.proc, lambda: self.ask("quit"))
        self.log.close()
        if self.sock_dir:
            shutil.rmtree(self.sock_dir, ignore_errors=True)


def second_floppy(folder):
    """A blank 1.44 MB diskette for drive B:, made once per folder."""
    path = os.path.join(folder, "b.img")
    if not os.path.exists(path):
        subprocess.run(["mkfs.fat", "-C", "-F", "12", "-n", "CAPTURE", path,
                        "1440"], stdout=subprocess.DEVNULL, check=True)
    return path


CAPTURE_ON_RUN_DISK = True
CAPTURE_DONE = "KORVANE-CAPTURE-DONE"
# What the diagnostic diskette shows at its start and after its capture.
OFFER = "Type KORVANE to run System Korvane,"
CAPTURED = "This machine's profile is in A:\\MACHINE.TOM."
SCREEN_CLEARED = re.compile(rb"\[screen\](\r?\n)lines = \[\]\r?\n"
                            rb"cursor = \[1, 1\]\r?\n")
SCREEN_TYPED = rb'[screen]\1lines = ["", "A:\\\\>KORVANE"]\1'


def capture(work, folder, machine, conf_text, commands, sc):
    """Runs KCAPTURE.COM (already in folder, with the program's own run:
    RUN.BAT and its files) on the machine, writing to the scenario's
    capture_to drive; returns the path of the profile, copied into folder.
    The floppy is made here: its AUTOEXEC.BAT captures on the first boot
    and runs RUN.BAT on the next (the profile is there then), so that the
    disk the program describes is the one the capture described."""
    if sc.get("boot"):
        return capture_boot(work, folder, machine, conf_text, sc)
    target = sc["capture_to"].upper() + "CAPTURE.TOM"
    bat = ["@echo off"]
    if sc["probe"]:  # the machine state RUN.BAT sets, and its file
        bat += ["PROBE.COM < SETUP.TXT > NUL",
                "PROBE.COM < STATE.TXT > BEFORE.TXT"]
    bat += ["KCAPTURE > " + target, "echo " + CAPTURE_DONE]
    with open(os.path.join(folder, "CAPTURE.BAT"), "w", newline="") as f:
        f.write("\r\n".join(bat) + "\r\n")
    disk = make_disk(folder, image(sc["image"]), list(commands) + [
        "IF EXIST %s RUN.BAT" % target, "CAPTURE.BAT"])
    # Bytes at COM1 arrive during the capture too; Ctrl-Break is pressed
    # during the program's run alone.
    box = Box(work, folder, machine, conf_text, commands, disk=disk,
              sc=dict(sc, during=None) if sc["during"] == "break" else sc)
    try:
        if not box.wait_text(CAPTURE_DONE, 60):
            raise RuntimeError("KCAPTURE.COM did not end in QEMU: %s"
                               % " | ".join(r.rstrip() for r in box.text()
                                            if r.strip()))
    finally:
        box.close()
    on = disk if target.startswith("A:") else second_floppy(folder)
    path = os.path.join(folder, "capture.tom")
    with open(path, "wb") as f:
        f.write(mtools("mtype", "-i", on, "::/CAPTURE.TOM").stdout)
    return path


def capture_boot(work, folder, machine, conf_text, sc):
    """The diagnostic diskette's capture, chosen at its offer: a copy of
    the diskette in folder (disk.img, booted again for the program's run)
    and the path of A:\\MACHINE.TOM copied into folder."""
    disk = os.path.join(folder, "disk.img")
    shutil.copyfile(sc["boot_image"], disk)
    box = Box(work, folder, machine, conf_text, [], disk=disk,
              sc=dict(sc, boot=False))
    try:
        if not box.wait_text(OFFER, 30):
            raise RuntimeError("the diagnostic diskette did not offer its "
                               "choices: " + box.shown())
        box.type("CAPTURE\n")
        if not box.wait_text(CAPTURED, 60):
            raise RuntimeError("the diagnostic diskette's capture did not "
                               "end: " + box.shown())
    finally:
        box.close()
    profile = mtools("mtype", "-i", disk, "::/MACHINE.TOM").stdout
    # The program is typed at the prompt after a CLS (see Box): the screen
    # it starts from holds that command, not the capture's cleared one.
    profile = SCREEN_CLEARED.sub(SCREEN_TYPED, profile)
    path = os.path.join(folder, "machine.tom")
    with open(path, "wb") as f:
        f.write(profile)
    return path
