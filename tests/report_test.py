#!/usr/bin/env python3
"""The report of a whole machine (--report): every page but Help and About
in menu order, each page's panel text (its further screens after it, the
Page Down prompt left out) under its caption, equal cell text for cell
text to the screens of a headless walk that this test makes with its own
key script; the Markdown, BBCode and HTML forms hold the same screens;
when, by what and from what it was made; --pages; the errors.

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


REPORTED = [e for e in ENTRIES if e not in ("Help", "About")]


def without_prompt(screen):
    return [row.replace(CONTINUE, " " * len(CONTINUE)) for row in screen]


def panel(screen):
    """Columns 16-79 of rows 3-23 without the prompt, trailing blanks and
    empty lines cut."""
    lines = [row[15:79].rstrip() for row in without_prompt(screen)[2:23]]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines) + "\n" if lines else ""


def expected(screens, entries):
    """(caption, text) of each page the report shows: its screens' panels
    one after the other."""
    return [(e, "".join(panel(s) for entry, _, s in screens if entry == e))
            for e in entries]


def main():
    sim = sys.argv[1]
    t = Test()
    os.environ["SOURCE_DATE_EPOCH"] = "1000000000"
    version = run(sim, "--version").stdout.strip()
    t.check("--version names the commit",
            re.fullmatch(r"korvane-sim 0\.9\.8e \(commit [\w.-]+\)", version),
            version)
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
            t.check("%s: report made by this build" % machine,
                    "\nMade by: %s\n" % version in sections[0], sections[0])
            t.check("%s: report from the built-in profile" % machine,
                    "\nFrom: the built-in profile %s\n" % machine
                    in sections[0], sections[0])
            t.check("%s: report made on the epoch's date" % machine,
                    "\nMade on: 2001-09-09 01:46:40 UTC\n" in sections[0],
                    sections[0])
            got = list(zip(sections[1::2], sections[2::2]))
            want = expected(screens, REPORTED)
            t.check("%s: report captions in menu order" % machine,
                    [g[0] for g in got] == REPORTED, [g[0] for g in got])
            for (gh, gb), (wh, wb) in zip(got, want):
                t.check("%s: report %s is the walk's panel" % (machine, wh),
                        gb == wb, "got:\n%s\nwant:\n%s" % (gb, wb))
            t.check("%s: no prompt" % machine, CONTINUE not in text)
            p = run(sim, "--report", "--profile", machine, "--format", "md")
            t.check("%s: md exits 0" % machine, p.returncode == 0, p.stderr)
            md = re.findall(r"^## ([^\n]*)\n\n```\n(.*?)```\n", p.stdout,
                            re.S | re.M)
            t.check("%s: md sections are the text report's" % machine,
                    md == want, md[:2])
            p = run(sim, "--report", "--profile", machine, "--format",
                    "bbcode")
            t.check("%s: bbcode exits 0" % machine, p.returncode == 0,
                    p.stderr)
            bb = re.findall(r"^\[b\]([^\n]*)\[/b\]\n\[code\]\n(.*?)\[/code\]\n",
                            p.stdout, re.S | re.M)
            t.check("%s: bbcode sections are the text report's" % machine,
                    bb == want, bb[:2])
            t.check("%s: bbcode title bold" % machine,
                    p.stdout.startswith("[b]System Korvane 0.9.8e on %s: "
                                        % machine), p.stdout[:80])
            out = os.path.join(tmp, machine + ".html")
            p = run(sim, "--report", "--profile", machine, "--format", "html",
                    "--output", out)
            t.check("%s: html exits 0" % machine, p.returncode == 0, p.stderr)
            page = open(out, encoding="utf-8").read()
            pres = [html.unescape(re.sub(r"<[^>]*>", "", m)).split("\n")[:25]
                    for m in re.findall(r"<pre>(.*?)</pre>", page, re.S)]
            t.check("%s: html has every screen, whole, without the prompt"
                    % machine,
                    pres == [without_prompt(s) for e, _, s in screens
                             if e in REPORTED],
                    "%d screens" % len(pres))
            t.check("%s: html names its build" % machine,
                    "Made by: %s" % html.escape(version) in page)
            t.check("%s: html self-contained" % machine,
                    not re.search(r"src=|href=|url\(|@import", page))
            t.check("%s: html in colour" % machine,
                    "color:#ff55ff;background:#0000aa" in page)
        for what, args in [
                ("a missing folder", ["--output", os.path.join(tmp, "no/r")]),
                ("a folder", ["--output", tmp]),
                ("/dev/full", ["--output", "/dev/full"]),
                ("an unknown profile", ["--profile", "nosuch"]),
                ("a picture format", ["--format", "png"]),
                ("a page that is none", ["--pages", "hardware,quit"]),
                ("an empty page name", ["--pages", "hardware,,memory"]),
                ("no pages", ["--pages", ""])]:
            p = run(sim, "--report", *args)
            t.check("report with %s exits 2" % what, p.returncode == 2,
                    "exit %d" % p.returncode)
            t.check("report with %s: one line" % what,
                    len(p.stderr.splitlines()) == 1 and p.stdout == "",
                    p.stderr)
        # --pages: the pages named, in menu order whatever the list's.
        p = run(sim, "--report", "--pages", "memory,HARDWARE,help")
        t.check("--pages exits 0", p.returncode == 0, p.stderr)
        t.check("--pages shows those, in menu order",
                re.findall(r"^\[(\w+)\]$", p.stdout, re.M)
                == ["Hardware", "Memory", "Help"], p.stdout[:300])
        # A machine below a 386 says that KORVANE.COM does not run there;
        # a file profile is named as a file, its text kept from making
        # BBCode tags.
        p = run(sim, "--report", "--profile", "ibm-pcjr", "--pages", "disk")
        t.check("below a 386: said",
                "\nKORVANE.COM needs a 386; this shows what its pages read "
                "on this machine.\n" in p.stdout, p.stdout[:300])
        p = run(sim, "--report", "--pages", "disk")
        t.check("a 386 or later: not said", "needs a 386" not in p.stdout)
        mine = os.path.join(tmp, "mine.toml")
        with open(mine, "w") as f:
            f.write('inherit = "default"\n'
                    'description = "[url=http://x.example]click[/url]\\u0007"\n'
                    '[[disk.drive]]\nletter = "C"\n'
                    'directory = "[/code][b]X"\n')
        p = run(sim, "--report", "--profile", mine, "--format", "bbcode",
                "--pages", "disk")
        t.check("file profile: exits 0", p.returncode == 0, p.stderr)
        t.check("file profile: named as a file",
                "\nFrom: the file %s\n" % mine in p.stdout, p.stdout[:400])
        tags = re.findall(r"\[/?\w+[^\]]*\]", p.stdout)
        t.check("file profile: no tags but the report's own",
                set(tags) <= {"[b]", "[/b]", "[code]", "[/code]"}, tags)
        t.check("file profile: no control bytes",
                not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", p.stdout))
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
