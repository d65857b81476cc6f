#!/usr/bin/env python3
"""Runs korvane-sim idle in the terminal mode under a pseudo-terminal and
prints the CPU time it used and the bytes it wrote to the terminal.

The program is taken past its start-up warning to the main loop (the
Hardware page), then left alone for the measured period; only the clock
changes, once a second.

usage: bench/idle.py [path/to/korvane-sim] [seconds]
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

sim = sys.argv[1] if len(sys.argv) > 1 else "build/korvane-sim"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0

pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execv(sim, [sim])

fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
os.kill(pid, signal.SIGWINCH)


def drain(until, stop_text=None):
    """Reads what the program writes until the time `until`; returns it."""
    data = b""
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return data
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return data
            data += chunk
            if stop_text and stop_text in data:
                return data


def cpu_seconds():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


drain(time.monotonic() + 5, b"Press <C>")
os.write(fd, b"c")
drain(time.monotonic() + 3)  # About page, then the Hardware page
cpu0 = cpu_seconds()
t0 = time.monotonic()
written = len(drain(t0 + seconds))
elapsed = time.monotonic() - t0
cpu = cpu_seconds() - cpu0
os.write(fd, b"\x03")  # Ctrl-C: the host-side way out
drain(time.monotonic() + 2)
os.waitpid(pid, 0)

print(f"idle for {elapsed:.1f} s")
print(f"cpu: {cpu:.3f} s = {100 * cpu / elapsed:.2f}% of one core (target < 5%)")
print(f"terminal output: {written} bytes = {written / elapsed:.0f} bytes/s "
      f"(target < 200)")
