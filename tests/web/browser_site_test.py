#!/usr/bin/env python3
"""The browser front-end (the site scripts/build-web makes) in headless
Chromium, against the simulated PC.

A static server on localhost serves the site; driver.js (puppeteer-core)
loads it, and through the page's test hook (window.korvaneTest), in the
machine time the page drives, starts a few machines and types keys,
reading the screen's cells once the program waits for a key after each.
Each screen must equal, cell for cell, what korvane-sim --headless shows
on the same machine with the same keys (the clock and the CMOS page's date
and time masked, as the end-to-end run does); a mismatch prints both
screens side by side. A few built-in machines, started by name, take the
end-to-end run's walk through all twelve menu entries; one run is in real
time, keys typed on the browser's keyboard as a person does (see REAL),
and once more pressed on the page's on-screen keys.
Profiles opened from disk: a bad one (an empty one among them) gives the
loader's one-line error, the same as korvane-sim --profile FILE prints
without its program name, shown on the page too; a good one runs, and so
does one ending in DOS's end-of-file mark. Then the page as visitors use
it (driver.js, pageChecks): focus after a failed load, keyboard layouts,
phones, a file and a key while loading, bad machine names, a 2 GB file,
the picker, links, history, the live region, the end screen, the
downloads against korvane-sim's report and PNG, the page opened as a
file. Also: the machine picker lists every built-in profile with
its description, no request leaves the page's origin, no uncaught error.

Exit status 0 passed, 1 failed, 77 skipped: no emscripten to build the
site, or no headless Chromium; also no site (scripts/build-web), no Node
or no puppeteer-core (scripts/install-deps), which with CI=true fail
instead. KORVANE_BROWSER names another browser.

usage: browser_site_test.py KORVANE-SIM SITE-DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TESTS, "support"))
sys.path.insert(0, os.path.join(TESTS, "e2e"))
from check import Test  # noqa: E402
from chromium import Server, find_browser  # noqa: E402
from dosbox_e2e import simulate  # noqa: E402
import scenarios  # noqa: E402
import screen  # noqa: E402
from screen import COLS, ROWS  # noqa: E402

SKIP = 77
# A mode-7 XT, a Tandy, and the default machine.
MACHINES = ("default", "clone-xt-mda", "tandy-1000sl")
WALK = scenarios.WALK
# Into the menu and out, for a profile opened from disk.
SHORT = "wait:500,C,wait:1250,F10,Y"
# Real time, as people run the page: the default machine to the IRQ page
# (the About page's pause after C and the Ports page's two screens on the
# way), each key typed on the browser's keyboard (the page's own key
# mapping), held TAP_MS of wall time PAUSE_MS after the program came to
# rest, each screen awaited.
REAL = ("default", "wait:500,C,wait:1250," + ",".join(["Down"] * 5) +
        ",PgDn,Down,F10,Y")
TAP_MS = 80
PAUSE_MS = 300
SETTLE_MS = 20000       # wall time a step may take to come to rest
# Profiles opened from disk: (file name, text, keys for a good one). A bad
# one's error names the file as the user gave it.
FILES = [
    ("BAD.toml", "[bios]\nmodel = 0xFE\ndate = \n", None),
    ("BAD2.toml", "[bios]\nmodel = 0x1FE\n", None),
    ("MYPC.TOM", "[bogus]\nx = 1\n", None),
    ("EMPTY.TOM", "", None),
    ("MYPC.TOM", None, SHORT),  # ibm-pcjr's text
    # Ended by DOS's end-of-file mark, as COPY CON writes it.
    ("COPYCON.TOM", "\x1a", SHORT),
]
GOOD_FILE = os.path.join(os.path.dirname(TESTS), "profiles", "ibm-pcjr.toml")


def missing(site):
    """(what the test cannot run without, whether that is a skip), or None.
    No emscripten (so no site) or no Chromium skips; what scripts/test or
    scripts/install-deps should have made fails under CI."""
    if not os.path.exists(os.path.join(site, "index.html")):
        if not shutil.which("em++"):
            return ("no site in %s and no emscripten (em++) to build it: "
                    "scripts/install-deps installs it" % site, True)
        return "no site in %s (scripts/build-web builds it)" % site, False
    if not find_browser():
        return ("no headless Chromium (the Debian package "
                "chromium-headless-shell, installed by scripts/install-deps)",
                True)
    if not shutil.which("node"):
        return "no Node (installed by scripts/install-deps)", False
    if not os.path.isdir(os.path.join(HERE, "node_modules", "puppeteer-core")):
        return ("no puppeteer-core in tests/web/node_modules "
                "(scripts/install-deps runs npm ci there)", False)
    return None


def key_steps(keys):
    """The keys of a key script, each with its 1-based step number; waits
    are left to the page's idle()."""
    out = []
    for i, step in enumerate(keys.split(","), 1):
        if step.startswith("wait:"):
            continue
        if ":" in step:
            raise ValueError("the browser takes keys and waits, not " + step)
        out.append((i, step))
    return out


def expected_screens(steps, end, keys):
    """The simulated PC's screen for each browser screen: the first once it
    waits for a key, then one after each key. Each is the last dump before
    the next key (waits give the program time to come to rest there), the
    end screen for a key after which the program ended."""
    presses = key_steps(keys)
    nsteps = len(keys.split(","))
    marks = [i for i, _ in presses] + [nsteps + 1]
    out = []
    if marks[0] > 1:
        out.append(("korvane-sim, step %d" % (marks[0] - 1),
                    steps.get(marks[0] - 1, end)))
    else:
        out.append(None)  # nothing shown before the first key
    for n in range(len(presses)):
        last = marks[n + 1] - 1
        if last in steps:
            out.append(("korvane-sim, step %d" % last, steps[last]))
        else:
            out.append(("korvane-sim, end", end))
            break
    return out


def grid_of(cells):
    if not isinstance(cells, list) or len(cells) != COLS * ROWS:
        return None
    return [[tuple(cells[y * COLS + x]) for x in range(COLS)]
            for y in range(ROWS)]


def differing(got, want):
    regions = screen.mask_regions(want)
    return [(x, y) for y in range(ROWS) for x in range(COLS)
            if got[y][x] != want[y][x] and
            not screen.masked_cell(x, y, regions)]


def awaited(grid):
    """A screen as the driver awaits it: its cells and the masked ones."""
    regions = screen.mask_regions(grid)
    return dict(cells=[list(c) for row in grid for c in row],
                masked=[y * COLS + x for y in range(ROWS) for x in range(COLS)
                        if screen.masked_cell(x, y, regions)])


def report(title, got, want_title, want, diffs):
    lines = [title + ": %d cells differ" % len(diffs),
             screen.show_both((want_title, want), ("browser", got), diffs),
             "cells (column,row: expected CCAA / browser CCAA):"]
    for x, y in diffs[:24]:
        lines.append("  %d,%d: %02X%02X / %02X%02X" % (
            x + 1, y + 1, want[y][x][0], want[y][x][1], got[y][x][0],
            got[y][x][1]))
    if len(diffs) > 24:
        lines.append("  ... and %d more" % (len(diffs) - 24))
    return "\n".join(lines)


def check_run(t, name, run, want, code):
    """One browser run against the simulated PC's screens want."""
    if not t.check("%s: started" % name,
                   run.get("start") and run["start"].get("ok"),
                   run.get("error") or run.get("start")):
        return
    shots = run["screens"]
    for i, (shot, exp) in enumerate(zip(shots, want)):
        after = "the start" if shot["after"] is None else shot["after"]
        where = "%s: screen %d, after %s" % (name, i, after)
        if exp is not None:
            got = grid_of(shot["cells"])
            if not t.check(where + ": 2000 cells", got is not None,
                           str(shot["cells"])[:200]):
                return
            diffs = differing(got, exp[1])
            if diffs:
                t.check(where, False)
                print(report(where + ("" if shot["settled"] != "timeout" else
                                      " (still after %d ms)" % SETTLE_MS),
                             got, exp[0], exp[1], diffs))
                return  # the screens after it differ as a consequence
        if not t.check(where + ": came to rest", shot["settled"] != "timeout",
                       "no idle() nor end within %d ms; state %s"
                       % (SETTLE_MS, shot["state"])):
            return
    t.check("%s: a screen for each key up to the end" % name,
            len(shots) == len(want), "%d screens, %d expected%s" % (
                len(shots), len(want), "; " + run["error"]
                if run.get("error") else ""))
    if shots:
        last = shots[-1]
        t.check("%s: ended with exit code %d" % (name, code),
                last["state"] == "ended" and last["exit"] == code,
                "state %s, exit code %s" % (last["state"], last["exit"]))


def page_checks(sim, site, tmp):
    """What the driver's checks of the page as visitors use it need: files
    to open and what korvane-sim makes for the downloads."""
    bad = os.path.join(tmp, "BROKEN.TOM")
    with open(bad, "w") as f:
        f.write("[bios]\nmodel = \n")
    good = os.path.join(tmp, "MYXT.TOM")
    shutil.copy(GOOD_FILE, good)
    # 2 GB that take no room: the page must refuse it by its size.
    huge = os.path.join(tmp, "HUGE.TOM")
    with open(huge, "wb") as f:
        f.truncate(2 << 30)
    downloads = os.path.join(tmp, "downloads")
    os.mkdir(downloads)
    reports = {}
    for fmt in ("text", "md", "html", "bbcode"):
        reports[fmt] = os.path.join(tmp, "report." + fmt)
        subprocess.run([sim, "--report", "--profile", "default", "--format",
                        fmt, "--output", reports[fmt]], check=True)
    # Your own file's, made where it lies.
    reports["file"] = os.path.join(tmp, "report-file.text")
    subprocess.run([sim, "--report", "--profile", os.path.basename(good),
                    "--output", reports["file"]], cwd=tmp, check=True)
    # The start-up warning, where the page's PNG is taken.
    png = os.path.join(tmp, "warning.png")
    subprocess.run([sim, "--profile", "default", "--headless", "--keys",
                    "wait:500", "--format", "png", "--output", png],
                   check=True)
    return dict(bad_file=bad, good_file=good, huge_file=huge,
                download_dir=downloads, reports=reports, png=png, site=site,
                descriptions=list_profiles(sim))


def list_profiles(sim):
    """Name -> description of each built-in profile as --list-profiles
    prints them: indented under their group's title, a star before the
    description of a machine below a 386."""
    out = subprocess.run([sim, "--list-profiles"], capture_output=True,
                         text=True, check=True).stdout
    return dict(m.groups() for m in
                re.finditer(r"^  (\S+) +(?:\* )?(.*)$", out, re.M))


# What the site is built from: a file of these changed since the site was
# made means the site tests older code.
SITE_SOURCES = ("web", "frontend", "platform", "pages", "console", "shell",
                "capture", "profiles", "cmake", "CMakeLists.txt")


def stale(site):
    """The newest source file changed after the site was made, or None."""
    root = os.path.dirname(os.path.dirname(HERE))
    made = min(os.path.getmtime(os.path.join(site, f))
               for f in os.listdir(site))
    newest, when = None, made
    for top in SITE_SOURCES:
        path = os.path.join(root, top)
        walk = [(path, [], [""])] if os.path.isfile(path) else os.walk(path)
        for folder, _, files in walk:
            for f in files:
                name = os.path.join(folder, f) if f else folder
                t = os.path.getmtime(name)
                if t > when:
                    newest, when = os.path.relpath(name, root), t
    return newest


def main():
    sim, site = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    why = missing(site)
    if why:
        why, skip = why
        if not skip and os.environ.get("CI", "").lower() == "true":
            print("FAIL: %s (required in CI)" % why)
            return 1
        print("SKIPPED: " + why)
        return SKIP
    newer = stale(site)
    if newer:
        print("FAIL: the site %s is older than %s: scripts/build-web makes "
              "it anew" % (site, newer))
        return 1
    t = Test()
    with tempfile.TemporaryDirectory() as tmp:
        runs, checks = [], []
        for m in MACHINES:
            steps, end, code = simulate(sim, m, WALK)
            runs.append(dict(machine=m, keys=[k for _, k in key_steps(WALK)]))
            checks.append((m, WALK, expected_screens(steps, end, WALK), code))
        m, keys = REAL
        steps, end, code = simulate(sim, m, keys)
        want = expected_screens(steps, end, keys)
        # Typed on the browser's keyboard, then pressed on the page's own
        # buttons (each key of REAL has one).
        for buttons, how in ((False, " in real time"),
                             (True, " on the on-screen keys")):
            runs.append(dict(machine=m, keys=[k for _, k in key_steps(keys)],
                             real=True, buttons=buttons, tap_ms=TAP_MS,
                             pause_ms=PAUSE_MS, expect=[
                                 None if w is None else awaited(w[1])
                                 for w in want]))
            checks.append((m + how, keys, want, code))
        for name, text, keys in FILES:
            if text is None:
                with open(GOOD_FILE) as f:
                    text = f.read()
            elif text == "\x1a":
                with open(GOOD_FILE) as f:
                    text = f.read().replace("\n", "\r\n") + text
            path = os.path.join(tmp, name)
            with open(path, "w", newline="") as f:
                f.write(text)
            run = dict(file=dict(name=name, text=text))
            if keys:
                steps, end, code = simulate(sim, path, keys)
                run["keys"] = [k for _, k in key_steps(keys)]
                checks.append(("file " + name, keys,
                               expected_screens(steps, end, keys), code))
            else:
                p = subprocess.run([sim, "--profile", name], cwd=tmp,
                                   capture_output=True, text=True)
                run["keys"] = []
                checks.append(("file " + name, None, p, None))
            runs.append(run)

        server = Server(site)
        url = server.url + "index.html"
        job = dict(url=url, browser=find_browser(), settle_ms=SETTLE_MS,
                   runs=runs, checks=page_checks(sim, site, tmp))
        try:
            p = subprocess.run(["node", os.path.join(HERE, "driver.js")],
                               input=json.dumps(job), capture_output=True,
                               text=True, timeout=600)
        finally:
            server.close()
        try:
            result = json.loads(p.stdout)
        except ValueError:
            result = {"error": "no answer (exit status %d): %s"
                      % (p.returncode, p.stderr[-2000:])}
        if not t.check("the driver ran", "error" not in result,
                       result.get("error")):
            print("%d failed" % t.failures)
            return 1
        print("browser: %s; %d screens read, %d checks of the page" % (
            result["version"], sum(len(r.get("screens", []))
                                   for r in result["runs"]),
            len(result.get("checks", []))))

        want = list_profiles(sim)
        got = {m.get("name"): m.get("description")
               for m in result["machines"] or []}
        t.check("the picker lists every built-in profile, described",
                got == want, {k: (got.get(k), want.get(k))
                              for k in set(got) | set(want)
                              if got.get(k) != want.get(k)})
        t.check("no request leaves the page", not result["outside"],
                result["outside"][:10])
        t.check("no uncaught error on the page", not result["errors"],
                result["errors"][:10])

        for (name, keys, want, code), run in zip(checks, result["runs"]):
            if keys is not None:
                check_run(t, name, run, want, code)
                continue
            line = want.stderr.strip()
            if line.startswith("korvane-sim: "):
                line = line[len("korvane-sim: "):]
            start = run.get("start") or {}
            error = start.get("error") or ""
            t.check("%s: refused with the loader's error" % name,
                    want.returncode == 2 and start.get("ok") is False and
                    error == line,
                    "browser %r, korvane-sim %r" % (start, line))
            t.check("%s: the error shown on the page" % name,
                    run.get("shown"), run.get("error"))
        for name, ok, detail in result.get("checks", []):
            t.check(name, ok, detail)
    wasm = os.path.join(site, "korvane.wasm")
    if t.failures and os.path.exists(wasm) and \
            os.path.getmtime(wasm) < os.path.getmtime(sim):
        print("note: the site is older than %s (scripts/build-web builds "
              "it again)" % sim)
    print("all passed" if not t.failures else "%d failed" % t.failures)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
