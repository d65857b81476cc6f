#!/usr/bin/env python3
"""The terminal program's bytes under a pseudo-terminal: its colours (the
palette entries it sets and only those put back, or exact colours without
the palette where the terminal takes them) and its request to a terminal
smaller than 80x25 to grow.

usage: terminal_test.py KORVANE-SIM
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

WARNING = b"Press <C> to continue"
OSC = re.compile(rb"\x1b\](\d+)([^\x07\x1b]*)(?:\x07|\x1b\\)")


class Session:
    """korvane-sim on a pseudo-terminal of rows x cols."""

    def __init__(self, sim, rows, cols, env, args=()):
        self.out = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(sim, [sim, *args], env)
        self.size(rows, cols)

    def size(self, rows, cols):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, cols, 0, 0))

    def read_until(self, what, seconds=10):
        end = time.time() + seconds
        while what not in self.out and time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    break
        return what in self.out

    def finish(self, seconds=10):
        """Reads to the end; the exit code (None when it does not end)."""
        end = time.time() + seconds
        while time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    pass
            if pid:
                self.read_until(b"\0", 0.2)  # what is still under way
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None


def environment(term, colorterm=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("COLORTERM", "NO_COLOR", "TERMINFO")}
    env["TERM"] = term
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    if colorterm:
        env["COLORTERM"] = colorterm
    return env


def main():
    sim = sys.argv[1]
    t = Test()

    # A 256-colour xterm without direct colour: entries 16-31 set, and
    # only those put back at the end, never the whole palette.
    s = Session(sim, 25, 80, environment("xterm-256color"))
    t.check("palette: warning shown", s.read_until(WARNING), s.out[-300:])
    os.write(s.fd, b"t")
    t.check("palette: T exits 1", s.finish() == 1)
    oscs = [(int(n), rest) for n, rest in OSC.findall(s.out)]
    t.check("palette: entries 16 to 31 set",
            sorted(int(r.split(b";")[1]) for n, r in oscs if n == 4)
            == list(range(16, 32)), oscs)
    resets = [r for n, r in oscs if n == 104]
    t.check("palette: only those put back, once",
            resets == [b";" + b";".join(b"%d" % i for i in range(16, 32))],
            resets)

    # Ended by SIGTERM: the same entries put back.
    s = Session(sim, 25, 80, environment("xterm-256color"))
    s.read_until(WARNING)
    os.kill(s.pid, signal.SIGTERM)
    t.check("palette, SIGTERM: exits 143", s.finish() == 143)
    resets = [r for n, r in OSC.findall(s.out) if n == b"104"]
    t.check("palette, SIGTERM: only those put back",
            resets == [b";" + b";".join(b"%d" % i for i in range(16, 32))],
            resets)

    # Direct colour: exact colours, the palette never touched.
    for how, term, colorterm in [("COLORTERM=truecolor", "xterm-256color",
                                  "truecolor"),
                                 ("COLORTERM=24bit", "xterm-256color",
                                  "24bit")]:
        s = Session(sim, 25, 80, environment(term, colorterm))
        t.check("%s: warning shown" % how, s.read_until(WARNING))
        os.write(s.fd, b"t")
        t.check("%s: T exits 1" % how, s.finish() == 1)
        t.check("%s: no palette sequence" % how, not OSC.findall(s.out),
                OSC.findall(s.out))
        # The warning: light grey (AAh) on black.
        t.check("%s: exact colours" % how,
                b"\x1b[38;2;170;170;170m" in s.out
                and b"\x1b[48;2;0;0;0m" in s.out, s.out[:400])
        t.check("%s: no 256-colour numbers" % how,
                not re.search(rb"\x1b\[[34]8;5;", s.out))

    # 80x24: asked to grow to 80x25; once it has, the program runs.
    s = Session(sim, 24, 80, environment("xterm-256color"))
    t.check("80x24: asked for 25 rows", s.read_until(b"\x1b[8;25;80t"),
            s.out[:200])
    s.size(25, 80)
    t.check("80x24 grown: warning shown", s.read_until(WARNING), s.out[-300:])
    os.write(s.fd, b"t")
    t.check("80x24 grown: T exits 1", s.finish() == 1)

    # A terminal that stays small is refused after the request, as one
    # that is not an xterm is at once, without one.
    for term, asked in [("xterm-256color", True), ("vt100", False)]:
        s = Session(sim, 20, 70, environment(term))
        code = s.finish()
        t.check("%s 70x20: refused with 2" % term, code == 2, code)
        t.check("%s 70x20: asked for 80x25: %s" % (term, asked),
                (b"\x1b[8;25;80t" in s.out) == asked, s.out[:200])
        t.check("%s 70x20: says why" % term,
                b"it needs at least 80x25" in s.out, s.out[-300:])
    # Below a 386 one line says so before the program takes the screen.
    for profile, said in [("ibm-pcjr", True), ("default", False)]:
        s = Session(sim, 25, 80, environment("xterm-256color"),
                    ["--profile", profile])
        t.check("%s: warning shown" % profile, s.read_until(WARNING))
        before = s.out[:s.out.find(b"\x1b")]
        t.check("%s: the 386 line %s" % (profile, said),
                (before == b"korvane-sim: KORVANE.COM needs a 386; this shows "
                 b"what its pages read on this machine.\r\n") == said, before)
        os.write(s.fd, b"t")
        s.finish()
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
