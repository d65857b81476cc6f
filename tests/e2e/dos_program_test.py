#!/usr/bin/env python3
"""Runs one DOS helper in DOSBox (no display) and checks its output.

  dos_program_test.py --helpers DIR --program REGCHK.COM --expect "REGCHK OK"

Prints what the program printed; fails unless a line equals the expected
one. With --runs N the program runs N times in one DOSBox session: each
run must print the expected line, and all runs the same first line (what
a run left behind shows in the next). --args gives the program a command
line; --conf adds a DOSBox configuration file. Exit status as for dosbox_e2e.py (77: DOSBox missing outside CI).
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
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--args", default="")
    ap.add_argument("--conf")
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
        with open(os.path.join(work, "RUNS.BAT"), "w", newline="\r\n") as f:
            f.write("@echo off\n")
            for i in range(args.runs):
                f.write("%s%s > OUT%d.TXT\n"
                        % (stem, " " + args.args if args.args else "", i + 1))
        subprocess.run(dosbox_e2e.dosbox_cmd(work, "CALL RUNS", conf=args.conf)
                       + ["-c", "exit"], env=dosbox_e2e.dosbox_env(work),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=True)
        outs = []
        for i in range(args.runs):
            path = os.path.join(work, "OUT%d.TXT" % (i + 1))
            outs.append(open(path).read() if os.path.exists(path) else "")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    ok = True
    firsts = set()
    for out in outs:
        print(out, end="")
        lines = [l.rstrip("\r") for l in out.split("\n")]
        ok = ok and args.expect in lines
        firsts.add(lines[0])
    if len(firsts) > 1:
        print("the runs' first lines differ")
        ok = False
    return 0 if ok else 1

if __name__ == "__main__":
    sys.exit(main())
