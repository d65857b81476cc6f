#!/usr/bin/env python3
"""Runs one DOS helper in DOSBox (no display) and checks its output.

  dos_program_test.py --helpers DIR --program REGCHK.COM --expect "REGCHK OK"

Prints what the program printed; fails unless a line equals the expected
one. Exit status as for dosbox_e2e.py (77: DOSBox missing outside CI).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_e2e  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--helpers", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--expect", required=True)
    args = ap.parse_args()
    if shutil.which("dosbox") is None:
        ci = os.environ.get("CI", "").lower() == "true"
        print("%s: dosbox missing%s" % (args.program, " (required in CI)"
                                         if ci else "; skipped"))
        return 1 if ci else 77
    work = tempfile.mkdtemp(prefix="korvane-dos-")
    try:
        shutil.copy(os.path.join(args.helpers, args.program), work)
        stem = os.path.splitext(args.program)[0]
        subprocess.run(dosbox_e2e.dosbox_cmd(work, stem + " > OUT.TXT")
                       + ["-c", "exit"], env=dosbox_e2e.dosbox_env(work),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=True)
        path = os.path.join(work, "OUT.TXT")
        out = open(path).read() if os.path.exists(path) else ""
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(out, end="")
    lines = [l.rstrip("\r") for l in out.split("\n")]
    return 0 if args.expect in lines else 1


if __name__ == "__main__":
    sys.exit(main())
