#!/usr/bin/env python3
"""The report of a whole machine (--report): every page and further screen
in menu order, each page's panel text under its caption, equal cell text
for cell text to the screens of a headless walk that this test makes with
its own key script; the Markdown and HTML forms hold the same screens;
the errors.

usage: report_test.py KORVANE-SIM
"""
import html
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

MACHINES = ["default", "tsr_all"]  # tsr_all: a Software page of two screens
ENTRIES = ["Hardware", "Software", "Memory", "Video", "Disk", "Ports", "IRQ",
           "CMOS", "Help", "About", "Network"]
CONTINUE = "Press <Page Down> to continue."


def run(sim, *args):
    return subprocess.run([sim, *args], capture_output=True, text=True)


def walk(sim, machine):
    """(entry, screen number, 25 text lines) of each page, walked as the
    gallery walks: a moment at the warning, C and I, then Down and two Page
    Downs per entry (a screen that does not ask for Page Down is a page's
    last), and Y at the quit prompt."""
    keys = ["wait:100", "C", "I", "wait:1500", "PgDn", "PgDn"]
    for _ in ENTRIES[1:]:
        keys += ["Down", "PgDn", "PgDn"]
    keys += ["Down", "Y"]
    p = run(sim, "--headless", "--profile", machine, "--dump-each",
            "--keys", ",".join(keys))
    dumps = [d.split("\n")[1:26] for d in p.stdout.split("== ")[1:]]
    screens, step = [], 3  # the dump after wait:1500 shows Hardware
    for entry in ENTRIES:
        for n in range(3):
            screen = dumps[step + n]
            screens.append((entry, n + 1, screen))
            if CONTINUE not in screen[22]:
                break
        step += 3
    return screens


def panel(screen):
    """Columns 16-79 of rows 3-23, trailing blanks and empty lines cut."""
    lines = [row[15:79].rstrip() for row in screen[2:23]]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines) + "\n" if lines else ""


def heading(entry, n, count):
    return entry if count == 1 else "%s (screen %d of %d)" % (entry, n, count)


def main():
    sim = sys.argv[1]
    t = Test()
    with tempfile.TemporaryDirectory() as tmp:
        for machine in MACHINES:
            screens = walk(sim, machine)
            count = {e: sum(1 for s in screens if s[0] == e) for e in ENTRIES}
            t.check("%s: the walk took further screens" % machine,
                    any(c > 1 for c in count.values()), count)
            out = os.path.join(tmp, machine + ".txt")
            p = run(sim, "--report", "--profile", machine, "--output", out)
            t.check("%s: report exits 0" % machine, p.returncode == 0,
                    p.stderr)
            t.check("%s: report quiet" % machine, p.stderr == "", p.stderr)
            text = open(out, encoding="utf-8").read()
            sections = re.split(r"\n\[([^\]\n]+)\]\n", text)
            t.check("%s: report names the machine" % machine,
                    sections[0].startswith("System Korvane 0.9.8e on %s: "
                                           % machine), sections[0])
            t.check("%s: report clock from the profile" % machine,
                    re.search(r"\nClock: \w{3} \d\d-\w{3}-\d{4} \d\d:\d\d:\d\d",
                              sections[0]), sections[0])
            got = list(zip(sections[1::2], sections[2::2]))
            want = [(heading(e, n, count[e]), panel(s)) for e, n, s in screens]
            t.check("%s: report captions in menu order" % machine,
                    [g[0] for g in got] == [w[0] for w in want],
                    [g[0] for g in got])
            for (gh, gb), (wh, wb) in zip(got, want):
                t.check("%s: report %s is the walk's panel" % (machine, wh),
                        gb == wb, "got:\n%s\nwant:\n%s" % (gb, wb))
            p = run(sim, "--report", "--profile", machine, "--format", "md")
            t.check("%s: md exits 0" % machine, p.returncode == 0, p.stderr)
            md = re.findall(r"^## ([^\n]*)\n\n```\n(.*?)```\n", p.stdout,
                            re.S | re.M)
            t.check("%s: md sections are the text report's" % machine,
                    md == want, md[:2])
            out = os.path.join(tmp, machine + ".html")
            p = run(sim, "--report", "--profile", machine, "--format", "html",
                    "--output", out)
            t.check("%s: html exits 0" % machine, p.returncode == 0, p.stderr)
            page = open(out, encoding="utf-8").read()
            pres = [html.unescape(re.sub(r"<[^>]*>", "", m)).split("\n")[:25]
                    for m in re.findall(r"<pre>(.*?)</pre>", page, re.S)]
            t.check("%s: html has every screen, whole" % machine,
                    pres == [s for _, _, s in screens],
                    "%d screens of %d" % (len(pres), len(screens)))
            t.check("%s: html self-contained" % machine,
                    not re.search(r"src=|href=|url\(|@import", page))
            t.check("%s: html in colour" % machine,
                    "color:#ff55ff;background:#0000aa" in page)
        for what, args in [
                ("a missing folder", ["--output", os.path.join(tmp, "no/r")]),
                ("a folder", ["--output", tmp]),
                ("/dev/full", ["--output", "/dev/full"]),
                ("an unknown profile", ["--profile", "nosuch"]),
                ("a picture format", ["--format", "png"])]:
            p = run(sim, "--report", *args)
            t.check("report with %s exits 2" % what, p.returncode == 2,
                    "exit %d" % p.returncode)
            t.check("report with %s: one line" % what,
                    len(p.stderr.splitlines()) == 1 and p.stdout == "",
                    p.stderr)
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
