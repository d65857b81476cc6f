#!/usr/bin/env python3
"""KORVANE.COM in DOS emulators, driven like a user, against the simulated PC.

Each scenario (scenarios.py) is one key script. The simulated PC
(korvane-sim --headless) runs it and gives the expected screen after every
step. An emulator backend (dosbox.py: DOSBox 0.74 under Xvfb; dosboxx.py:
DOSBox-X under Node; qemu.py: QEMU booting SeaBIOS and a DOS floppy, whose
frames are the text memory's cells) runs KORVANE.COM, takes the keys and
gives back the frames it shows. Frames are compared cell by cell with the expected cells
drawn the way that emulator's machine draws them (a Look learned from its
own screen, see screen.py), the clock (row 25, columns 54-79) and the
regions of PAGE_MASKS and of a scenario's "mask" masked: a cell matches
when its pixels are exactly those of the expected character in the
expected attribute (cells that look alike on that machine look alike on
any screen of it); the hardware cursor may show on one cell. The exit code
comes back through DOS's errorlevel into a file of the mounted folder.
After each step the run waits until the screen has settled on the expected
one (or stays different, or a timeout passes).

Scenarios run in a pool of worker processes, as many at once as the
processors this process may run on bear (LOAD). A failing scenario prints what differs and writes
the two screens side by side as a PNG.

Exit status: 0 all scenarios passed (those marked xfail aside), 1 a
failure, 77 no emulator's tools are there (outside CI; with CI=true a
missing tool is a failure).
"""

import argparse
import concurrent.futures
import fcntl
import importlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The release the programs name (console/version.h).
with open(os.path.join(HERE, "..", "..", "console", "version.h")) as _f:
    RELEASE = _f.read().split('#define KORVANE_RELEASE "')[1].split('"')[0]
sys.path.insert(0, HERE)

import dosbox  # noqa: E402
import scenarios as scenario_list  # noqa: E402
import screen  # noqa: E402
from screen import COLS, ROWS  # noqa: E402

PRESS_S = 0.100       # how long a key is held, as the simulated PC does
# A step fails once the same cells have stayed different this long (the
# first step, the emulator starting, waits for its whole timeout): on a
# machine loaded by other work an emulator may stand still for seconds.
GIVE_UP_S = 4.0
BACKENDS = {"dosbox": "dosbox", "dosbox-x": "dosboxx", "qemu": "qemu"}
# Processors one scenario keeps busy, as measured: DOSBox 0.74 mostly waits
# for keys and screens, DOSBox-X's wasm build runs without pause, as
# QEMU does (DOS waits for a key in a loop that never halts).
LOAD = {"dosbox": 0.4, "dosbox-x": 1.0, "qemu": 1.0}
# The simulated PC's profile of an emulator's default machine.
# (QEMU's scenarios capture theirs.)
DEFAULT_PROFILE = {"dosbox": "dosbox", "dosbox-x": "dosbox", "qemu": None}


def backend(name):
    return importlib.import_module(BACKENDS[name])


# DOSBox 0.74's command line and environment for the one-shot DOS program
# tests (delay_test.py, dos_program_test.py).
def dosbox_cmd(folder, command, conf=None, commands=()):
    text = ""
    if conf:
        with open(conf) as f:
            text = f.read()
    return dosbox.command_line(folder, "svga_s3", text, commands, command)


def dosbox_env(work, display=None):
    return dosbox.environment(work, display)


# --- the simulated PC ------------------------------------------------------

def parse_cells(lines):
    grid = []
    for line in lines:
        groups = line.split()
        if len(groups) != COLS:
            raise ValueError("a cells row of %d groups" % len(groups))
        grid.append([(int(g[:2], 16), int(g[2:], 16)) for g in groups])
    if len(grid) != ROWS:
        raise ValueError("a cells dump of %d rows" % len(grid))
    return grid


def simulate(sim, profile, keys):
    """Expected cells per step (None for steps after the program ended), the
    end screen and the exit code."""
    p = subprocess.run([sim, "--headless", "--profile", profile, "--keys", keys,
                        "--dump-each", "--format", "cells"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=120)
    if p.returncode not in (0, 1):
        raise RuntimeError("korvane-sim --profile %s failed (%d): %s"
                           % (profile, p.returncode, p.stderr.strip()))
    blocks, label, lines = {}, None, []
    for line in p.stdout.splitlines() + ["== "]:
        if line.startswith("== "):
            if label is not None:
                blocks[label] = parse_cells(lines)
            label, lines = line[3:], []
        elif line.strip():
            lines.append(line)
    steps = {}
    for lab, grid in blocks.items():
        if lab.startswith("step "):
            steps[int(lab[5:].split(":")[0])] = grid
    return steps, blocks["end"], p.returncode


def same_screens(steps, other, mask=()):
    """Failures where the screens of other differ from steps'."""
    for i in sorted(steps):
        a, b = steps[i], other.get(i)
        if b is None:
            return ["step %d: no screen" % i]
        regions = screen.mask_regions(a, mask)
        for y in range(ROWS):
            for x in range(COLS):
                if a[y][x] != b[y][x] and not screen.masked_cell(x, y, regions):
                    return ["step %d, row %d, column %d: %02X%02X, expected "
                            "%02X%02X" % (i, y + 1, x + 1, b[y][x][0],
                                          b[y][x][1], a[y][x][0], a[y][x][1])]
    return []


# --- the DOS side ----------------------------------------------------------

RUN_BAT = """@echo off
PROBE.COM < SETUP.TXT > NUL
PROBE.COM < STATE.TXT > BEFORE.TXT
cls
{run}
if errorlevel 3 goto many
if errorlevel 2 goto two
if errorlevel 1 goto one
echo 0 > RC.TXT
goto hold
:one
echo 1 > RC.TXT
goto hold
:two
echo 2 > RC.TXT
goto hold
:many
echo 3+ > RC.TXT
:hold
PROBE.COM < STATE.TXT > AFTER.TXT
WAITKEY.COM
"""

# The screen a Look is learned from: cleared, filled by PROBE.COM.
LEARN_BAT = """@echo off
cls
PROBE.COM < LEARN.TXT > NUL
echo done > DONE.TXT
WAITKEY.COM
"""

# What PROBE.COM reports before and after the program: DOS Ctrl-Break
# checking and the BIOS keyboard flags.
STATE_TXT = "int 21 ax=3300\r\nmem 0040:0017 1\r\n"
# Set before the program starts, so that putting them back shows: Ctrl-Break
# checking on, Caps Lock on (the emulators start with both off).
SETUP_TXT = "int 21 ax=3301 dx=0001\r\npoke 0040:0017 40\r\n"
MONO = ("hercules", "mda")  # machines whose text memory is at B000h


def parse_state(text):
    """(Ctrl-Break checking on, keyboard flags) from PROBE.COM's answers."""
    brk = flags = None
    for line in (text or "").splitlines():
        line = line.strip()
        if line.startswith("-> ax="):
            dx = [w for w in line.split() if w.startswith("dx=")][0]
            brk = (int(dx[3:], 16) & 0xFF) != 0
        elif line.startswith("0040:0017"):
            flags = int(line.split()[1], 16)
    return brk, flags


def check_state(code, before, after):
    """A quit confirmed with Y (exit code 0) puts Ctrl-Break checking and
    the keyboard flags back, a refused start (2) leaves them alone; a
    terminate (1) leaves them as the start-up set them: checking off, Num
    Lock on, Caps, Scroll Lock and Insert off."""
    if before is None or after is None:
        return ["no machine state before (%r) or after (%r) the program"
                % (before, after)]
    if code in (0, 2):  # put back, or never touched (a refused start)
        want = before
    else:
        want = (False, (before[1] & 0x0E) | 0x20)
    if after != want:
        return ["after the program Ctrl-Break checking %s, keyboard flags "
                "%02Xh; expected %s, %02Xh (before: %s, %02Xh)"
                % (after[0], after[1], want[0], want[1], before[0],
                   before[1])]
    return []


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write(path, text, newline=""):
    with open(path, "w", newline=newline) as f:
        f.write(text)


def read_until(box, name, timeout, parse, complete):
    """parse(text of name) once complete(it), or None at the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        text = box.read_file(name, max(0.0, deadline - time.monotonic()))
        if text is not None:
            value = parse(text)
            if complete(value):
                return value
        if time.monotonic() > deadline:
            return None
        time.sleep(0.05)


def learn(args, emulator, machine):
    """The Look of an emulator's machine, learned once per run: the first
    worker that needs it runs the learning screen, the others wait."""
    if hasattr(backend(emulator), "CellLook"):  # frames that are cells
        return backend(emulator).CellLook()
    path = os.path.join(args.work, "look-%s-%s.json" % (emulator, machine))
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(path):
            with open(path) as f:
                return screen.Look.from_json(f.read())
        folder = fresh(os.path.join(args.work, "look-%s-%s"
                                    % (emulator, machine)))
        for helper in ("WAITKEY.COM", "PROBE.COM"):
            shutil.copy(os.path.join(args.helpers, helper), folder)
        write(os.path.join(folder, "RUN.BAT"), LEARN_BAT, "\r\n")
        write(os.path.join(folder, "LEARN.TXT"), screen.learn_pokes(
            0xB000 if machine in MONO else 0xB800))
        box = backend(emulator).Box(args.work, folder, machine, "", [])
        try:
            if box.read_file("DONE.TXT", 60 * args.slow) is None:
                raise RuntimeError("%s %s: the learning screen did not finish"
                                   % (emulator, machine))
            # The same look twice, 0.2 s apart: drawn and still. (The
            # cursor blinks on row 1, and attributes 80h-FFh may blink: the
            # look keeps whichever phase they showed; the program writes
            # none of them.)
            last, deadline = None, time.monotonic() + 10 * args.slow
            while True:
                time.sleep(0.2)
                f = box.frame()
                look = None
                if f is not None and f.width % COLS == 0 and \
                        f.height % ROWS == 0:
                    look = screen.Look.learn(f, strict=False)
                if look is not None and last is not None and \
                        look.steady() == last.steady() and look.shows_text():
                    break
                if time.monotonic() > deadline:
                    raise RuntimeError("%s %s: the learning screen never "
                                       "stood still" % (emulator, machine))
                last = look
        finally:
            box.close()
        write(path, look.to_json())
        with open(os.path.join(folder, "learned.png"), "wb") as out:
            out.write(screen.png(f.width, f.height, f.rgb))
        return look


# --- one scenario ----------------------------------------------------------

def settle(box, look, expected, since, timeout, min_s=0.0, stable_s=0.3,
           give_up_s=GIVE_UP_S, mask=()):
    """Frames until at least min_s have passed and the screen has matched
    the expected one for stable_s (a blinking cursor is no change); gives
    up when the same cells have stayed different for give_up_s, or at the
    timeout. Returns (frame, diffs, the time the screen was first seen as
    expected)."""
    last, changed, diffs = None, time.monotonic(), None
    deadline = since + timeout
    regions = screen.mask_regions(expected, mask)
    want = screen.masked(look.image(expected), regions)
    shot = None
    while True:
        f = box.frame()
        now = time.monotonic()
        if f is None or (f.width, f.height) != (look.width, look.height):
            # Not the text screen (yet): starting, a mode change.
            if now > deadline:
                return shot or f, diffs, None
            time.sleep(0.05)
            continue
        shot = f
        diffs = screen.compare(look, shot, expected, regions, want)
        state = tuple(diffs)
        if state != last:
            last, changed = state, now
        if now - since < min_s:
            pass
        elif not diffs and now - changed >= stable_s:
            return shot, diffs, changed
        elif diffs and now - changed >= give_up_s and now - since >= give_up_s:
            return shot, diffs, None
        if now > deadline:
            return shot, diffs, None
        time.sleep(0.03)


def report(args, look, shot, expected, diffs, sc, i, step):
    """The failure report of a step: both screens as text and side by side
    as a PNG."""
    label = "%s, step %d (%s)" % (sc["name"], i, step)
    png = os.path.join(args.work, "%s-step%d.png" % (sc["name"], i))
    if shot is None or (shot.width, shot.height) != (look.width, look.height):
        return "-- %s: the emulator never showed a %dx%d text screen (%s)" % (
            label, look.width, look.height,
            "nothing" if shot is None else "%dx%d" % (shot.width, shot.height))
    with open(png, "wb") as f:
        f.write(screen.side_by_side(look, shot, expected, diffs))
    decoded = screen.decode_screen(look, shot, expected)
    lines = ["-- %s on %s %s: %d cells differ" % (
                 label, sc["emulator"], sc["machine"], len(diffs)),
             screen.show_both(("%s:" % sc["emulator"], decoded),
                              ("simulated PC (expected):", expected), diffs),
             "cells (column,row: expected CCAA / emulator CCAA):"]
    for x, y in diffs[:40]:
        e, d = expected[y][x], decoded[y][x]
        lines.append("  %2d,%2d: %02X%02X / %s" % (
            x + 1, y + 1, e[0], e[1],
            "no cell fits" if d is None else "%02X%02X" % d))
    if len(diffs) > 40:
        lines.append("  ... %d more" % (len(diffs) - 40))
    lines.append("side by side (emulator | simulated PC): %s" % png)
    return "\n".join(lines)


def shows(rows, expected):
    """Whether the screen's rows show an expect_text entry: (row, text)
    anywhere in the row, (row, column, text) from that column on."""
    if len(expected) == 3:
        r, c, text = expected
        return rows[r - 1][c - 1:].startswith(text)
    r, text = expected
    return text in rows[r - 1]


def check_capture(path):
    """Failures where a capture KCAPTURE.COM wrote is not in DOS's CR LF
    lines or does not name the release that made it."""
    data = open(path, "rb").read()
    failures = []
    if not data.endswith(b"\r\n") or \
            data.count(b"\n") != data.count(b"\r\n") or \
            data.count(b"\r") != data.count(b"\r\n"):
        failures.append("the capture %s is not in CR LF lines" % path)
    head = "# Captured by KCAPTURE %s on " % RELEASE
    if not data.startswith(head.encode()):
        failures.append("the capture %s does not start with %r: %r"
                        % (path, head, data[:60]))
    return failures


def check_text(args, box, look, sc):
    """Failures where the screen does not show a scenario's expect_text
    (row, text) on its rows."""
    blank = [[(0x20, 0x07)] * COLS for _ in range(ROWS)]
    # The frame may lag behind the program's end: look until the text
    # shows, or a timeout.
    deadline = time.monotonic() + 5 * args.slow
    while True:
        shot = box.frame()
        if shot is not None and \
                (shot.width, shot.height) == (look.width, look.height):
            grid = screen.decode_screen(look, shot, blank)
            rows = ["".join("?" if c is None else screen.text_char(c[0])
                            for c in row) for row in grid]
            missing = [e for e in sc["expect_text"] if not shows(rows, e)]
            if not missing:
                return []
        if time.monotonic() > deadline:
            break
        time.sleep(0.2)
    if shot is None or (shot.width, shot.height) != (look.width, look.height):
        return ["no text screen to read at the end"]
    png = os.path.join(args.work, "%s-end.png" % sc["name"])
    with open(png, "wb") as f:
        f.write(screen.png(shot.width, shot.height, shot.rgb))
    return ["row %d does not show %r" % (m[0], m[-1]) +
            (" from column %d" % m[1] if len(m) == 3 else "")
            for m in missing] + [
        screen.show("%s at the end:" % sc["emulator"], grid, []),
        "the screen: %s" % png]


def put_files(args, sc, folder):
    """The scenario's files in its folder: zeros, given bytes, and the
    diskette image of scripts/dist."""
    for fname, data in sc["files"].items():
        with open(os.path.join(folder, fname), "wb") as f:
            if isinstance(data, bytes):
                f.write(data)
            else:
                f.truncate(data)
    if sc["dist"]:
        shutil.copy(args.dist_image, os.path.join(folder, "KORV144.IMG"))


def make_dist(args):
    """Makes the diskette image as a user's `scripts/dist` does, from the
    build KORVANE.COM comes from, into the scratch folder."""
    build = os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(args.com))))
    out = os.path.join(args.work, "dist")
    subprocess.run([os.path.join(HERE, "..", "..", "scripts", "dist"), build,
                    out], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out, "KORV144.IMG")


def run_folder(args, sc, folder):
    """The folder the program runs from: KORVANE.COM, the helpers, the
    scenario's files and RUN.BAT."""
    shutil.copy(args.com, os.path.join(folder, "KORVANE.COM"))
    for helper in ("WAITKEY.COM", "PROBE.COM"):
        shutil.copy(os.path.join(args.helpers, helper), folder)
    put_files(args, sc, folder)
    write(os.path.join(folder, "STATE.TXT"), STATE_TXT)
    write(os.path.join(folder, "SETUP.TXT"), SETUP_TXT)
    bat = RUN_BAT.replace("{run}", sc["run"])
    if not sc["probe"]:
        bat = "".join(line for line in bat.splitlines(True)
                      if not line.startswith("PROBE.COM"))
    write(os.path.join(folder, "RUN.BAT"), bat, "\r\n")


def make_boot(args, image):
    """The bootable diagnostic diskette as a user's `scripts/dist --boot
    IMAGE` makes it (from the DOS floppy image QEMU boots), once per
    image."""
    image = backend("qemu").image(image)
    build = os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(args.com))))
    out = os.path.join(args.work, "boot-" + os.path.basename(image))
    path = os.path.join(out, "KORVANE-BOOT.IMG")
    if not os.path.exists(path):
        subprocess.run([os.path.join(HERE, "..", "..", "scripts", "dist"),
                        "--boot", image, out, build], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def run_scenario(args, sc):
    """Failures of one scenario (a list of texts) and what it printed."""
    t0 = time.monotonic()
    emulator, name = sc["emulator"], sc["name"]
    # A scenario of several emulators may run on them at once: each has
    # folders of its own.
    if len(sc["emulators"]) > 1:
        name += "-" + emulator
    be = backend(emulator)
    notes, failures = [], []
    profile = sc["profile"] or DEFAULT_PROFILE[emulator]
    # A backend that boots a disk captures on the disk the program then
    # runs from (the disk it describes stays the same) and takes the
    # scenario's own fields.
    on_disk = getattr(be, "CAPTURE_ON_RUN_DISK", False)
    opts = {"sc": sc} if on_disk else {}
    folder = fresh(os.path.join(args.work, name))
    if sc["capture"] and on_disk:
        run_folder(args, sc, folder)
        shutil.copy(os.path.join(args.helpers, "KCAPTURE.COM"), folder)
        profile = be.capture(args.work, folder, sc["machine"], sc["conf"],
                             sc["commands"], **opts)
        notes.append("captured %s" % profile)
    elif sc["capture"]:
        cap = fresh(os.path.join(args.work, name + "-capture"))
        shutil.copy(os.path.join(args.helpers, "KCAPTURE.COM"), cap)
        put_files(args, sc, cap)
        profile = be.capture(args.work, cap, sc["machine"], sc["conf"],
                             [c.replace("{folder}", cap)
                              for c in sc["commands"]])
        notes.append("captured %s" % profile)
        failures += check_capture(profile)
    if sc["expect_text"]:  # no simulated run: the end screen's text
        steps, end, sim_code = {}, None, sc["code"]
    else:
        steps, end, sim_code = simulate(args.sim, profile, sc["keys"])
    if sc["same_as"]:
        other = simulate(args.sim, sc["same_as"], sc["keys"])[0]
        failures += ["profile %s against the capture, %s" % (sc["same_as"], f)
                     for f in same_screens(steps, other, sc["mask"])]
    if sim_code != sc["code"]:
        failures.append("simulated PC: exit code %d, expected %d"
                        % (sim_code, sc["code"]))
    look = learn(args, emulator, sc["machine"])
    if not (sc["capture"] and on_disk):
        run_folder(args, sc, folder)
    box = be.Box(args.work, folder, sc["machine"], sc["conf"],
                 [c.replace("{folder}", folder) for c in sc["commands"]],
                 **opts)
    code = sc["code"]
    try:
        script = sc["keys"].split(",")
        seen, started = {}, {}
        for i, step in enumerate(script, 1):
            expected = steps.get(i, end)
            parts = step.split(":")
            since = started[i] = time.monotonic()
            timeout = (20 if i == 1 else 6) * args.slow
            min_s = 0.0
            if parts[0] == "wait":  # watched while it passes
                min_s = int(parts[1]) / 1000
                timeout += min_s
            elif parts[0] == "hold":
                box.hold(parts[1], int(parts[2]) / 1000)
            else:
                box.hold(step, PRESS_S)
            if expected is None:
                time.sleep(min_s)
                diffs = []
            else:
                shot, diffs, seen[i] = settle(
                    box, look, expected, since, timeout, min_s,
                    give_up_s=GIVE_UP_S * args.slow if i > 1 else timeout,
                    mask=sc["mask"])
            if diffs is None or diffs:
                failures.append(report(args, look, shot, expected, diffs or [],
                                       sc, i, step))
                if not args.keep_going:
                    break
                continue
            if expected is not None and hasattr(box, "check_step"):
                failures += box.check_step(expected, since)
            if i == len(script):
                if hasattr(box, "exit_code"):  # asked at the DOS prompt
                    rc = box.exit_code()
                else:
                    rc = read_until(box, "RC.TXT", 5 * args.slow,
                                    lambda t: t.strip(), bool)
                    rc = int(rc) if rc and rc.isdigit() else rc
                if rc != code:
                    failures.append("exit code %r, expected %d" % (rc, code))
                complete = lambda st: None not in st  # noqa: E731
                if sc["probe"]:
                    before = read_until(box, "BEFORE.TXT", 1 * args.slow,
                                        parse_state, complete)
                    after = read_until(box, "AFTER.TXT", 5 * args.slow,
                                       parse_state, complete)
                    failures += check_state(code, before, after)
                if sc["expect_text"]:
                    failures += check_text(args, box, look, sc)
                if hasattr(box, "after_quit"):  # DOS still usable
                    failures += box.after_quit()
        # An emulator on a machine busier than its processors runs behind
        # the wall clock: the upper bounds stretch by that much.
        busy = max(1.0, os.getloadavg()[0] / len(os.sched_getaffinity(0)))
        for a, b, least, most in sc["timings"]:
            if started.get(a) and seen.get(b):
                ms = (seen[b] - started[a]) * 1000
                top = most * args.slow * busy
                if not least <= ms <= top:
                    failures.append("step %d's screen %d ms after step %d's "
                                    "key, expected %d-%d ms"
                                    % (b, ms, a, least, top))
                else:
                    notes.append("step %d's screen %d ms after step %d's key"
                                 "%s" % (b, ms, a, " (load %.1f per processor)"
                                         % busy if busy > 1 else ""))
    finally:
        box.close()
    return failures, notes, time.monotonic() - t0


def worker(args, sc):
    t0 = time.monotonic()
    try:
        return run_scenario(args, sc)
    except Exception as e:  # an emulator or tool that broke: a failure
        return ["%s: %s" % (type(e).__name__, e)], [], time.monotonic() - t0


def cost(sc):
    """A guess at a scenario's length, to start the long ones first."""
    return len(sc["keys"].split(",")) + (10 if sc["capture"] else 0)


def verdict(sc, outcome, results):
    """Prints how a scenario ended and files it under results."""
    failures, notes, secs = outcome
    for n in notes:
        print("%s: %s" % (sc["name"], n))
    if failures and sc["xfail"]:
        text = "expected to fail until mended (%s)" % sc["xfail"]
        results["xfailed"].append((sc, failures))
    elif failures:
        text = "FAIL"
        results["failed"].append((sc, failures))
    elif sc["xfail"]:
        text = "ok, though marked to fail (%s): drop the mark" % sc["xfail"]
        results["xpassed"].append(sc)
    else:
        text = "ok"
    print("%s [%s %s]: %s (%d steps, %.1f s)" % (
        sc["name"], sc["emulator"], sc["machine"], text,
        len(sc["keys"].split(",")), secs), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--com", required=True, help="KORVANE.COM")
    ap.add_argument("--helpers", required=True,
                    help="folder of PROBE.COM, WAITKEY.COM and KCAPTURE.COM")
    ap.add_argument("--sim", required=True, help="korvane-sim")
    ap.add_argument("--work", default=None, help="scratch folder")
    ap.add_argument("--only", action="append",
                    help="run only this scenario (repeatable)")
    ap.add_argument("--emulator", action="append", choices=sorted(BACKENDS),
                    help="run only this emulator's scenarios (repeatable)")
    ap.add_argument("--keep-going", action="store_true",
                    help="after a step that differs, go on with the next")
    ap.add_argument("--jobs", type=int, default=None,
                    help="at most this many scenarios at once (default: as "
                         "many as the processors bear, see LOAD)")
    ap.add_argument("--dos-image", default=None,
                    help="the bootable DOS floppy image QEMU boots (default: "
                         "KORVANE_DOS_IMAGE, else FreeDOS's from "
                         "../shared/dos/)")
    args = ap.parse_args()
    if args.dos_image:
        os.environ["KORVANE_DOS_IMAGE"] = os.path.abspath(args.dos_image)

    cpus = len(os.sched_getaffinity(0))
    # Scenarios start while the processors they keep busy (LOAD) fit in
    # one and a half times the processors this process may use: a
    # scenario mostly waits for keys and screens.
    args.capacity = 1.5 * cpus
    # On few processors the emulators run slower than they would alone:
    # longer timeouts there.
    args.slow = 1.0 if cpus >= 4 else 2.0
    ci = os.environ.get("CI", "").lower() == "true"
    if args.work is None:
        args.work = tempfile.mkdtemp(prefix="korvane-e2e-")
    os.makedirs(args.work, exist_ok=True)
    args.work = os.path.abspath(args.work)
    for f in os.listdir(args.work):  # looks of an earlier run
        if f.startswith("look-") and f.endswith(".json"):
            os.remove(os.path.join(args.work, f))

    todo, missing, absent = [], {}, {}
    for s in scenario_list.all_scenarios():
        if args.only and s["name"] not in args.only:
            continue
        for emulator in s["emulators"]:
            if args.emulator and emulator not in args.emulator:
                continue
            if emulator not in missing:
                try:
                    missing[emulator] = backend(emulator).missing()
                except ImportError as e:
                    missing[emulator] = [str(e)]
            if emulator not in absent:
                absent[emulator] = getattr(backend(emulator), "absent",
                                           list)()
                if absent[emulator]:
                    print("e2e: %s: %s; its scenarios skipped"
                          % (emulator, ", ".join(absent[emulator])),
                          file=sys.stderr)
            if missing[emulator] or absent[emulator]:
                continue
            if s["image"] and not os.path.isfile(
                    backend(emulator).image(s["image"])):
                print("e2e: %s: no %s; skipped" % (s["name"], backend(
                    emulator).image(s["image"])), file=sys.stderr)
                continue
            todo.append(dict(s, emulator=emulator))
    for emulator, gone in sorted(missing.items()):
        if gone:
            print("e2e: %s missing %s%s" % (emulator, ", ".join(gone),
                  " (required in CI)" if ci else "; its scenarios skipped"),
                  file=sys.stderr)
    if ci and any(missing.values()):
        return 1
    if not todo:
        return 77
    if any(sc["dist"] for sc in todo):
        args.dist_image = make_dist(args)
    for sc in todo:
        if sc["boot"]:
            sc["boot_image"] = make_boot(args, sc["image"])

    t0 = time.monotonic()
    workers = min(len(todo), args.jobs or len(todo))
    print("e2e: %d scenarios, up to %d at once on %d processors (load %.1f)"
          % (len(todo), workers, cpus, os.getloadavg()[0]), flush=True)
    results = {"failed": [], "xfailed": [], "xpassed": []}
    pending = sorted(todo, key=cost, reverse=True)
    running, busy = {}, 0.0
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        while pending or running:
            while pending and len(running) < workers:
                fits = [sc for sc in pending
                        if busy + LOAD[sc["emulator"]] <= args.capacity]
                if not fits and running:
                    break
                sc = (fits or pending)[0]
                pending.remove(sc)
                busy += LOAD[sc["emulator"]]
                running[pool.submit(worker, args, sc)] = sc
            done, _ = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                sc = running.pop(fut)
                busy -= LOAD[sc["emulator"]]
                try:
                    outcome = fut.result()
                except Exception as e:  # the worker process itself died
                    outcome = (["worker: %s: %s" % (type(e).__name__, e)],
                               [], 0.0)
                verdict(sc, outcome, results)
    failed, xfailed, xpassed = (results["failed"], results["xfailed"],
                                results["xpassed"])
    for sc, failures in xfailed + failed:
        print("\n== %s [%s %s]%s" % (sc["name"], sc["emulator"], sc["machine"],
                                     " (expected to fail until mended)"
                                     if sc["xfail"] else ""))
        for f in failures:
            print(f)
    print("\ne2e: %s: %d scenarios, %d failed, %d expected to fail, %d "
          "passed though marked to fail, in %.1f s"
          % ("FAILED" if failed else "passed", len(todo), len(failed),
             len(xfailed), len(xpassed), time.monotonic() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
