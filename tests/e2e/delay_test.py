#!/usr/bin/env python3
"""delay() of KORVANE.COM's DOS backend, measured in DOSBox.

DELAYCHK.COM times a few runs of delay() with the BIOS tick count (18.2065
ticks a second); each measured total must be within a tick and a half of
the time asked for, which bounds the error of one delay(125) to about 2 ms.
It does so with the timer as the BIOS sets it up (DELAY), and with timer 0
running four times as fast: every interrupt going to the BIOS, whose ticks
then come four times as fast (FAST), or every fourth, so that the ticks
keep their rate (KEPT).
Exit status as for dosbox_e2e.py (77: DOSBox missing outside CI).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_e2e  # noqa: E402

TICK_MS = 65536 * 1000 / 1193182


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--helpers", required=True, help="folder of DELAYCHK.COM")
    args = ap.parse_args()
    if shutil.which("dosbox") is None:
        ci = os.environ.get("CI", "").lower() == "true"
        print("delay test: dosbox missing%s" % (" (required in CI)" if ci
                                                 else "; skipped"))
        return 1 if ci else 77
    work = tempfile.mkdtemp(prefix="korvane-delay-")
    try:
        shutil.copy(os.path.join(args.helpers, "DELAYCHK.COM"), work)
        subprocess.run(dosbox_e2e.dosbox_cmd(work, "DELAYCHK > D.TXT")
                       + ["-c", "exit"], env=dosbox_e2e.dosbox_env(work),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=True)
        with open(os.path.join(work, "D.TXT")) as f:
            lines = [l.strip() for l in f
                     if l.split(" ")[0] in ("DELAY", "FAST", "KEPT")]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = []
    for l in lines:
        what, rest = l.split(" ", 1)
        head, n = rest.split(": ")
        ms, count = (int(v, 16) for v in head.split(" x "))
        ticks = int(n, 16)
        rate = 4 if what == "FAST" else 1
        want = ms * count * rate / TICK_MS
        ok = abs(ticks - want) <= 1.5
        print("%s delay(%d) x %d: %d ticks, %.1f expected%s"
              % (what, ms, count, ticks, want, "" if ok else "  <-- off"))
        if not ok:
            failures.append(l)
    if len(lines) != 7:
        failures.append("%d measurements, expected 7" % len(lines))
    print("delay test: %s" % ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
