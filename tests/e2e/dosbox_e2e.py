#!/usr/bin/env python3
"""KORVANE.COM in DOSBox, driven like a user, against the simulated PC.

Each scenario is one key script. The simulated PC (korvane-sim --headless
--profile dosbox) runs it and gives the expected screen after every step.
DOSBox runs KORVANE.COM in a window on a private Xvfb display; the keys
are typed into that window with xdotool, the window is captured after each
step and decoded into 80x25 cells with the 8x16 font that DOSBox's own
video BIOS reports (dumped once with FONTDUMP.COM). Screens are compared
cell by cell, with the clock (row 25, columns 54-79) and the regions of
PAGE_MASKS and of a scenario's "mask" option masked: a cell
matches when its pixels are exactly those of the expected character in the
expected colours (cells that look alike, such as blanks in different text
colours, look alike on any screen); the hardware cursor may show on one
cell. The exit code comes back through DOS's errorlevel into a file of the
mounted folder. After each step the test waits until the screen has
settled on the expected one (or stays different, or a timeout passes).

Exit status: 0 all scenarios passed, 1 a failure, 77 a tool is missing
(outside CI; with CI=true a missing tool is a failure).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COLS, ROWS = 80, 25
CW, CH = 8, 16
WIDTH, HEIGHT = COLS * CW, ROWS * CH
CLOCK = (25, 54, 79)  # row, first and last column (1-based) of the clock
# Regions masked wherever a page shows, by the caption in the panel's
# border (row 2 from column 17): DOSBox's CMOS clock runs on the host's
# date and time, so the CMOS page's date and time values differ.
PAGE_MASKS = {"[CMOS]": [(5, 35, 52), (6, 35, 45)]}
PRESS_S = 0.100       # how long a key is held, as the simulated PC does

# Down from Hardware through all twelve entries to the quit prompt, and Up
# back to Hardware. The Ports entry's page may wait for Page Down between
# its two screens: PgDn there continues it (where the page does not wait,
# PgDn is a key without effect in the main loop).
DOWNS = ",".join(["Down"] * 5 + ["PgDn"] + ["Down"] * 6)
UPS = ",".join(["Up"] * 6 + ["PgDn"] + ["Up"] * 5)
# name, key script, expected exit code, timing checks: (step a, step b,
# least, most ms from step a's key press to the first sight of step b's
# screen), and optionally a dict of machine options:
#   profile:  the simulated PC's profile for this scenario (else --profile)
#   conf:     DOSBox configuration text laid over dosbox.conf
#   commands: DOSBox commands run after C: is mounted ("{work}" is the
#             scratch folder, "{folder}" the scenario's folder)
#   run:      the batch lines that start the program (else "KORVANE.COM");
#             they must end on drive C: so that the exit code can be kept
# Every menu entry and back (both Ports screens), and quit.
WALK = "wait:500,C,wait:1250," + DOWNS + ",N," + UPS + ",F10,Y"
# Hardware, Software, Memory, Video, Disk, and quit.
VIDEO_DISK = "wait:500,C,wait:1250,Down,Down,Down,Down,F10,Y"
MOUNT_CD = 'mount d "{folder}" -t cdrom -label KORVCD'

#   mask:     further (row, first column, last column) regions, 1-based,
#             masked on every screen of the scenario
#   files:    {name: size} files of zeros made in the scenario's folder,
#             or {name: bytes} files of those bytes
#   capture:  the simulated PC's profile is the one KCAPTURE.COM writes in
#             DOSBox under the same conf and commands (not "profile")
#   same_as:  with capture: a built-in profile whose screens must equal
#             the captured one's, step by step (clock and masks aside)
SCENARIOS = [
    ("quit",
     "wait:500,C,wait:1250," + DOWNS + ",N," + UPS + ",F1,F10,N,F10,Y", 0,
     [(2, 3, 1250, 1600)]),  # the About page stays 1250 ms
    ("terminate", "wait:500,T", 1, []),
    # Holding Down runs through the menu to the quit prompt: the keyboard's
    # repeats go past a page that waits for Page Down as past any other.
    # PgDn and Down do nothing at the prompt.
    ("hold", "wait:500,C,wait:1250,hold:Down:3000,PgDn,hold:Down:3000,Y", 0,
     []),
    # The Memory page without DOSBox's XMS driver, and without its EMS
    # manager (and so without VCPI).
    ("memory-noxms", "wait:500,C,wait:1250,Down,Down,F10,Y", 0, [],
     {"profile": "dosbox-noxms", "conf": "[dos]\nxms=false\n"}),
    ("memory-noems", "wait:500,C,wait:1250,Down,Down,F10,Y", 0, [],
     {"profile": "dosbox-noems", "conf": "[dos]\nems=false\n"}),
    # A resident program that answers the XMS installation check with
    # AL = 80h and nothing else: the page calls no entry point and shows no
    # driver. HALFXMS.COM hooks INT 2Fh, answers AX=4300h and passes every
    # other call on, then stays resident (INT 21h AH=31h, 12h paragraphs).
    ("memory-xms-half", "wait:500,C,wait:1250,Down,Down,F10,Y", 0, [],
     {"profile": os.path.join(HERE, "dosbox-xms-half.toml"), "conf": "[dos]\nxms=false\n",
      "files": {"HALFXMS.COM": bytes.fromhex(
          "eb1100000000"            # jmp install; the old vector
          "3d00437503b080cf"        # cmp ax,4300h; jne +3; mov al,80h; iret
          "2eff2e0201"              # jmp far cs:[0102h]
          "b82f35cd21891e02018c060401"  # get INT 2Fh into [0102h]
          "b82f25ba0601cd21"        # set INT 2Fh to 0106h
          "ba1200b80031cd21")},     # keep 12h paragraphs
      "run": "HALFXMS.COM\nKORVANE.COM"}),
    # A resident DPMS server that writes 200 bytes at ES:DI, far more than
    # the 19-byte record: the page shows the record and the program goes
    # on to the Video page and quits. LONGDPMS.COM hooks INT 2Fh, copies
    # its 200 bytes for AX=43E0h (AX = 0 back) and passes every other call
    # on.
    ("memory-dpms-long", "wait:500,C,wait:1250,Down,Down,Down,F10,Y", 0, [],
     {"profile": os.path.join(HERE, "dosbox-dpms-long.toml"),
      "files": {"LONGDPMS.COM": bytes.fromhex(
          "e9ec0000000000"          # jmp install; the old vector
          "3de0437516"              # cmp ax,43E0h; jne chain
          "1e5657510e1f"            # save ds, si, di, cx; ds = cs
          "be2701b9c800fcf3a4"      # copy 200 bytes from 0127h to es:di
          "595f5e1f31c0cf"          # restore; ax = 0; iret
          "2eff2e0301"              # chain: jmp far cs:[0103h]
          "44504d530001" + "58" * 194 +  # "DPMS", 1.00, 194 bytes of "X"
          "b82f35cd21891e03018c060501"  # get INT 2Fh into [0103h]
          "b82f25ba0701cd21"        # set INT 2Fh to 0107h
          "ba2000b80031cd21")},     # keep 20h paragraphs
      "run": "LONGDPMS.COM\nKORVANE.COM"}),

    # COM2 switched off: the Ports page shows COM1 alone, then the printer
    # and game port screen, then the IRQ page.
    ("serial2-disabled",
     "wait:500,C,wait:1250," + ",".join(["Down"] * 5) + ",PgDn,Down,F10,Y", 0,
     [], {"profile": "dosbox-serial2-disabled",
          "conf": "[serial]\nserial2=disabled\n"}),

    # COM2 switched off but put back into the BIOS data area (02F8h, two
    # serial ports in the equipment word) with PROBE.COM: a port the BIOS
    # lists where no chip answers, shown with its address and "None".
    ("com2-no-chip",
     "wait:500,C,wait:1250," + ",".join(["Down"] * 5) + ",PgDn,F10,Y", 0,
     [], {"profile": os.path.join(HERE, "dosbox-com2-no-chip.toml"),
          "conf": "[serial]\nserial2=disabled\n",
          "run": "echo poke 0040:0002 F8> POKE.TXT\n"
                 "echo poke 0040:0003 02>> POKE.TXT\n"
                 "echo poke 0040:0011 D4>> POKE.TXT\n"
                 "PROBE.COM < POKE.TXT > NUL\nKORVANE.COM"}),

    # The Video and Disk pages with the scenario's folder mounted as a
    # CD-ROM drive D: too, the program started from C: and from a deep
    # directory of D: (made through C:, the same folder, before D: is
    # mounted).
    ("cdrom-c", VIDEO_DISK, 0, [],
     {"profile": "dosbox-cdrom", "commands": [MOUNT_CD]}),
    ("cdrom-d", VIDEO_DISK, 0, [],
     {"profile": "dosbox-cdrom-d",
      "commands": ["md C:\\KORVANE", "md C:\\KORVANE\\SUBDIR01",
                   "md C:\\KORVANE\\SUBDIR01\\SUBDIR02",
                   "md C:\\KORVANE\\SUBDIR01\\SUBDIR02\\SUBDIR03", MOUNT_CD],
      "run": "D:\ncd \\KORVANE\\SUBDIR01\\SUBDIR02\\SUBDIR03\n"
             "C:\\KORVANE.COM\nC:"}),

    # Started from a diskette drive A: (a folder mounted as a floppy; the
    # program has its own critical-error handler there, which DOSBox never
    # calls: its drives are always ready).
    ("floppy-a", VIDEO_DISK, 0, [],
     {"profile": "dosbox-floppy-a",
      "commands": ['mount a "{folder}" -t floppy'],
      "run": "A:\nC:\\KORVANE.COM\nC:"}),

    # A hard disk image as drive 2 changes DOSBox's CMOS (type 47 in the low
    # nibble of 12h, the geometry from 1Bh on); Up from Hardware reaches the
    # CMOS page through Quit, Network, About and Help only.
    ("cmos-hdd", "wait:500,C,wait:1250,Up,N,Up,Up,Up,Up,F10,Y", 0, [],
     {"profile": "dosbox-hdd", "files": {"HDD.IMG": 20 * 16 * 63 * 512},
      "commands": ['imgmount 2 "{folder}/HDD.IMG" -size 512,63,16,20 -t hdd '
                   '-fs none']}),

    # One press, held 1 ms, 100 ms or 300 ms (below the keyboard's 500 ms
    # typematic delay), moves one entry, up and down, the wraps between
    # Hardware and Quit included.
    ("press",
     "wait:500,C,wait:1250,Up,N,Down,hold:Up:1,N,hold:Down:1,hold:Down:300,"
     "hold:Up:300,hold:Up:1,N,hold:Down:300,Down,hold:Up:1,F10,Y", 0, []),

    # The machine captured by KCAPTURE.COM replays in the simulated PC:
    # every page (both Ports screens) of DOSBox's default machine, without
    # its XMS driver, without its EMS manager, with COM2 switched off and
    # with a CD-ROM folder, as
    # the profile it writes predicts. The hand-written profiles of those
    # machines show the same screens as the captures.
    ("capture-default", WALK, 0, [],
     {"capture": True, "same_as": "dosbox"}),
    ("capture-noxms", WALK, 0, [],
     {"capture": True, "same_as": "dosbox-noxms",
      "conf": "[dos]\nxms=false\n"}),
    ("capture-noems", WALK, 0, [],
     {"capture": True, "same_as": "dosbox-noems",
      "conf": "[dos]\nems=false\n"}),
    ("capture-serial2-disabled", WALK, 0, [],
     {"capture": True, "same_as": "dosbox-serial2-disabled",
      "conf": "[serial]\nserial2=disabled\n"}),
    ("capture-cdrom", WALK, 0, [],
     {"capture": True, "same_as": "dosbox-cdrom", "commands": [MOUNT_CD]}),
]

# Key names of the key script -> X key names.
XKEYS = {"Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right",
         "PgDn": "Next", "PgUp": "Prior", "Enter": "Return",
         "Esc": "Escape", "Space": "space", "Tab": "Tab",
         "Backspace": "BackSpace", "Home": "Home", "End": "End",
         "Ins": "Insert", "Del": "Delete"}


def xkey(name):
    if name in XKEYS:
        return XKEYS[name]
    if len(name) == 1:
        return name.lower()
    return name  # F1-F12


# --- the 16-colour palette as DOSBox shows it: 6-bit DAC levels scaled to
# 8 bits (00h, 55h, AAh, FFh).
def _palette():
    lv = {0: 0x00, 1: 0x55, 2: 0xAA, 3: 0xFF}
    ega = [(0, 0, 0), (0, 0, 2), (0, 2, 0), (0, 2, 2), (2, 0, 0), (2, 0, 2),
           (2, 1, 0), (2, 2, 2), (1, 1, 1), (1, 1, 3), (1, 3, 1), (1, 3, 3),
           (3, 1, 1), (3, 1, 3), (3, 3, 1), (3, 3, 3)]
    return [bytes(lv[c] for c in e) for e in ega]


PALETTE = _palette()
COLOUR_INDEX = {rgb: i for i, rgb in enumerate(PALETTE)}


class Font:
    """The 8x16 glyphs of code page 437 as the video BIOS holds them."""

    def __init__(self, text):
        self.glyphs = [None] * 256
        for line in text.splitlines():
            if len(line) > 3 and line[2] == ":":
                ch = int(line[:2], 16)
                self.glyphs[ch] = bytes(int(b, 16) for b in line[3:].split())
        if any(g is None or len(g) != CH for g in self.glyphs):
            raise ValueError("incomplete font dump")
        self.by_rows = {}
        for ch, g in enumerate(self.glyphs):
            self.by_rows.setdefault(g, []).append(ch)
        self._cache = {}

    def render(self, ch, attr):
        """The cell's 16 pixel rows (8 RGB pixels each)."""
        key = (ch, attr)
        cell = self._cache.get(key)
        if cell is None:
            fg, bg = PALETTE[attr & 0x0F], PALETTE[(attr >> 4) & 0x07]
            cell = tuple(b"".join(fg if bits & (0x80 >> x) else bg
                                  for x in range(CW))
                         for bits in self.glyphs[ch])
            self._cache[key] = cell
        return cell

    def with_cursor(self, ch, attr, pix):
        """Whether pix is the cell with the text cursor drawn over some of
        its lower scan lines (rows 10-15) in the text colour."""
        cell = self.render(ch, attr)
        line = PALETTE[attr & 0x0F] * CW
        return all(p == c or (y >= 10 and p == line)
                   for y, (p, c) in enumerate(zip(pix, cell)))


class Screen:
    """One captured window: raw RGB bytes, 640x400."""

    def __init__(self, rgb):
        if len(rgb) != WIDTH * HEIGHT * 3:
            raise ValueError("capture of %d bytes, expected a %dx%d window"
                             % (len(rgb), WIDTH, HEIGHT))
        self.rgb = rgb

    def cell(self, x, y):
        """Pixel rows of the cell at 0-based column x, row y."""
        rows = []
        for py in range(y * CH, y * CH + CH):
            o = (py * WIDTH + x * CW) * 3
            rows.append(self.rgb[o:o + CW * 3])
        return tuple(rows)

    def masked(self, regions):
        """The image with the cells of regions blanked, for telling whether
        it settled."""
        rgb = bytearray(self.rgb)
        for r, c0, c1 in regions:
            for py in range((r - 1) * CH, r * CH):
                o = py * WIDTH * 3
                rgb[o + (c0 - 1) * CW * 3:o + c1 * CW * 3] = bytes(
                    (c1 - c0 + 1) * CW * 3)
        return bytes(rgb)


def mask_regions(grid, extra=()):
    """The regions masked on a screen whose expected cells are grid."""
    caption = "".join(chr(grid[1][x][0]) for x in range(16, 30))
    regions = [CLOCK] + list(extra)
    for name, page in PAGE_MASKS.items():
        if caption.startswith(name):
            regions += page
    return regions


def masked_cell(x, y, regions):
    return any(y == r - 1 and c0 - 1 <= x <= c1 - 1 for r, c0, c1 in regions)


def decode_cell(font, pix, prefer=None):
    """(character, attribute) of a cell, or None when no glyph fits.

    A blank cell shows no text colour and glyphs can look alike (00h, 20h
    and FFh): such cells decode to the preferred (expected) cell when it
    looks the same, else to the lowest code."""
    if prefer is not None and font.render(*prefer) == pix:
        return prefer
    colours = []
    for row in pix:
        for i in range(0, len(row), 3):
            c = row[i:i + 3]
            if c not in colours:
                colours.append(c)
    if any(c not in COLOUR_INDEX for c in colours) or len(colours) > 2:
        return None
    idx = [COLOUR_INDEX[c] for c in colours]
    if len(idx) == 1:
        return (0x20, idx[0] << 4) if idx[0] < 8 else (0xDB, idx[0])
    for fg, bg in ((idx[0], idx[1]), (idx[1], idx[0])):
        if bg > 7:
            continue
        fgc = PALETTE[fg]
        rows = bytes(sum(0x80 >> (i // 3) for i in range(0, CW * 3, 3)
                         if row[i:i + 3] == fgc) for row in pix)
        chars = font.by_rows.get(rows)
        if chars:
            return chars[0], (bg << 4) | fg
    return None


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


def image(font, grid):
    """The screen that the cells of grid show, as a Screen."""
    rows = []
    for y in range(ROWS):
        cells = [font.render(*grid[y][x]) for x in range(COLS)]
        for py in range(CH):
            rows.append(b"".join(c[py] for c in cells))
    return Screen(b"".join(rows))


def compare(font, shot, expected, regions, want=None):
    """Differing cells [(x, y)], 0-based, outside the masked regions. The
    hardware cursor may show on one cell. want: the expected image's masked
    bytes (a fast path)."""
    if want is not None and shot.masked(regions) == want:
        return []
    diffs, cursor = [], False
    for y in range(ROWS):
        for x in range(COLS):
            if masked_cell(x, y, regions):
                continue
            pix = shot.cell(x, y)
            if font.render(*expected[y][x]) == pix:
                continue
            if not cursor and font.with_cursor(*expected[y][x], pix):
                cursor = True
                continue
            diffs.append((x, y))
    return diffs


def text_char(ch):
    if ch in (0x00, 0x20, 0xFF):
        return " "
    if ch < 0x20 or ch == 0x7F:
        return "\u00b7"
    return bytes([ch]).decode("cp437")


def show(title, grid, diffs):
    marks = {}
    for x, y in diffs:
        marks.setdefault(y, set()).add(x)
    out = [title]
    for y in range(ROWS):
        out.append("%2d|%s|" % (y + 1, "".join(
            "?" if grid[y][x] is None else text_char(grid[y][x][0])
            for x in range(COLS))))
        if y in marks:
            out.append("  |%s|" % "".join("^" if x in marks[y] else " "
                                          for x in range(COLS)))
    return "\n".join(out)


def report(font, shot, expected, diffs, label):
    decoded = [[decode_cell(font, shot.cell(x, y), expected[y][x])
                for x in range(COLS)] for y in range(ROWS)]
    lines = ["-- %s: %d cells differ" % (label, len(diffs)),
             show("simulated PC (expected):", expected, diffs),
             show("DOSBox:", decoded, diffs),
             "cells (column,row: expected CCAA / DOSBox CCAA):"]
    for x, y in diffs[:40]:
        e, d = expected[y][x], decoded[y][x]
        lines.append("  %2d,%2d: %02X%02X / %s" % (
            x + 1, y + 1, e[0], e[1],
            "no glyph" if d is None else "%02X%02X" % d))
    if len(diffs) > 40:
        lines.append("  ... %d more" % (len(diffs) - 40))
    return "\n".join(lines)


def save_png(shot, path):
    """Writes the capture as a PNG (through ImageMagick); returns the path."""
    subprocess.run(["convert", "-size", "%dx%d" % (WIDTH, HEIGHT), "-depth",
                    "8", "rgb:-", path], input=shot.rgb, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


# --- the simulated PC ------------------------------------------------------

def simulate(sim, profile, keys):
    """Expected cells per step (None for steps after the program ended), the
    end screen and the exit code."""
    p = subprocess.run([sim, "--headless", "--profile", profile, "--keys", keys,
                        "--dump-each", "--format", "cells"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=120)
    if p.returncode not in (0, 1):
        raise RuntimeError("korvane-sim failed (%d): %s" % (p.returncode,
                                                             p.stderr))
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


# --- DOSBox ----------------------------------------------------------------

class Tools:
    NEEDED = ("dosbox", "Xvfb", "xdotool", "import")

    @staticmethod
    def missing():
        return [t for t in Tools.NEEDED if shutil.which(t) is None]


def dosbox_env(work, display=None):
    env = dict(os.environ)
    env["HOME"] = work  # DOSBox writes its default configuration there
    env["SDL_AUDIODRIVER"] = "dummy"
    if display is None:
        env["SDL_VIDEODRIVER"] = "dummy"
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
    return env


def dosbox_cmd(folder, command, conf=None, commands=()):
    cmd = ["dosbox", "-conf", os.path.join(HERE, "dosbox.conf")]
    if conf:
        cmd += ["-conf", conf]
    cmd += ["-noconsole", "-c", "mount c \"%s\"" % folder]
    for c in commands:
        cmd += ["-c", c]
    return cmd + ["-c", "c:", "-c", command]


def dump_font(helpers, work):
    path = os.path.join(work, "font8x16.txt")
    if os.path.exists(path):
        with open(path) as f:
            return Font(f.read())
    folder = os.path.join(work, "font")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(helpers, "FONTDUMP.COM"), folder)
    subprocess.run(dosbox_cmd(folder, "FONTDUMP > FONT.TXT") + ["-c", "exit"],
                   env=dosbox_env(work), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=True)
    with open(os.path.join(folder, "FONT.TXT"), encoding="ascii") as f:
        text = f.read()
    font = Font(text)
    with open(path, "w") as f:
        f.write(text)
    return font


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class DosBox:
    """One interactive DOSBox running RUN.BAT in a fresh folder."""

    def __init__(self, xvfb, work, folder, conf=None, commands=()):
        self.display, self.folder = xvfb.display, folder
        self.env = dosbox_env(work, self.display)
        self.log = os.path.join(folder, "dosbox.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(dosbox_cmd(folder, "RUN.BAT", conf,
                                                    commands),
                                         env=self.env, stdout=log,
                                         stderr=subprocess.STDOUT)
        self.window = None
        deadline = time.monotonic() + 20
        while self.window is None:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                with open(self.log) as log:
                    raise RuntimeError("no DOSBox window appeared (exit %r): %s"
                                       % (self.proc.poll(), log.read()))
            p = subprocess.run(["xdotool", "search", "--class", "dosbox"],
                               env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
            ids = p.stdout.split()
            if ids:
                self.window = ids[-1]
            else:
                time.sleep(0.05)

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args[:1]) + ["--window", self.window]
                       + list(args[1:]), env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)

    def hold(self, key, seconds):
        self.xdo("keydown", xkey(key))
        time.sleep(seconds)
        self.xdo("keyup", xkey(key))

    def capture(self):
        """The window as a Screen, or None while it is not an 80x25 text
        window of 640x400 (DOSBox starting, a mode change)."""
        p = subprocess.run(["import", "-window", self.window, "-depth", "8",
                            "rgb:-"], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
        if p.returncode != 0 or len(p.stdout) != WIDTH * HEIGHT * 3:
            return None
        return Screen(p.stdout)

    def exit_code(self, timeout):
        path = os.path.join(self.folder, "RC.TXT")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                time.sleep(0.05)
                with open(path) as f:
                    text = f.read().strip()
                return int(text) if text.isdigit() else text
            time.sleep(0.05)
        return None

    def state(self, name, timeout):
        """(break, flags) of BEFORE.TXT or AFTER.TXT, once complete."""
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    st = parse_state(f.read())
                if None not in st:
                    return st
            time.sleep(0.05)
        return None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)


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

# What PROBE.COM reports before and after the program: DOS Ctrl-Break
# checking and the BIOS keyboard flags.
STATE_TXT = "int 21 ax=3300\r\nmem 0040:0017 1\r\n"
# Set before the program starts, so that putting them back shows: Ctrl-Break
# checking on, Caps Lock on (DOSBox starts with both off).
SETUP_TXT = "int 21 ax=3301 dx=0001\r\npoke 0040:0017 40\r\n"


def parse_state(text):
    """(Ctrl-Break checking on, keyboard flags) from PROBE.COM's answers."""
    brk = flags = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("-> ax="):
            dx = [w for w in line.split() if w.startswith("dx=")][0]
            brk = (int(dx[3:], 16) & 0xFF) != 0
        elif line.startswith("0040:0017"):
            flags = int(line.split()[1], 16)
    return brk, flags


def settle(box, font, expected, since, timeout, min_s=0.0, stable_s=0.3,
           give_up_s=2.0, mask=()):
    """Captures until at least min_s have passed and the screen has matched
    the expected one for stable_s (a blinking cursor is no change); gives
    up when the same cells have stayed different for give_up_s, or at the
    timeout. Returns (shot, diffs, the time the screen was first seen as
    expected)."""
    last, changed = None, time.monotonic()
    deadline = since + timeout
    regions = mask_regions(expected, mask)
    want = image(font, expected).masked(regions)
    shot = None
    while True:
        now_shot = box.capture()
        now = time.monotonic()
        if now_shot is None:  # not a text window (yet): look again
            if now > deadline:
                if shot is None:
                    raise RuntimeError("DOSBox's window was never 640x400")
                return shot, diffs, None
            time.sleep(0.05)
            continue
        shot = now_shot
        diffs = compare(font, shot, expected, regions, want)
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


def check_state(name, code, before, after):
    """A quit confirmed with Y (exit code 0) puts Ctrl-Break checking and
    the keyboard flags back; a terminate (1) leaves them as the start-up
    set them: checking off, Num Lock on, Caps, Scroll Lock and Insert off."""
    if before is None or after is None:
        return ["%s: no machine state before (%r) or after (%r) the program"
                % (name, before, after)]
    if code == 0:
        want = before
    else:
        want = (False, (before[1] & 0x0E) | 0x20)
    if after != want:
        return ["%s: after the program Ctrl-Break checking %s, keyboard flags "
                "%02Xh; expected %s, %02Xh (before: %s, %02Xh)"
                % (name, after[0], after[1], want[0], want[1], before[0],
                   before[1])]
    return []


def capture(args, name, opts):
    """Runs KCAPTURE.COM in DOSBox (no display) under the scenario's conf
    and commands; returns the path of the profile it wrote."""
    folder = os.path.join(args.work, name + "-capture")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(args.helpers, "KCAPTURE.COM"), folder)
    conf = None
    if "conf" in opts:
        conf = os.path.join(folder, "extra.conf")
        with open(conf, "w") as f:
            f.write(opts["conf"])
    commands = [c.replace("{work}", args.work).replace("{folder}", folder)
                for c in opts.get("commands", ())]
    subprocess.run(dosbox_cmd(folder, "KCAPTURE > CAPTURE.TOM", conf, commands)
                   + ["-c", "exit"], env=dosbox_env(args.work),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120, check=True)
    return os.path.join(folder, "CAPTURE.TOM")


def same_screens(steps, other, mask=()):
    """Failures where the screens of other differ from steps'."""
    for i in sorted(steps):
        a, b = steps[i], other.get(i)
        if b is None:
            return ["step %d: no screen" % i]
        regions = mask_regions(a, mask)
        for y in range(ROWS):
            for x in range(COLS):
                if a[y][x] != b[y][x] and not masked_cell(x, y, regions):
                    return ["step %d, row %d, column %d: %r, expected %r"
                            % (i, y + 1, x + 1, b[y][x], a[y][x])]
    return []


def run_scenario(args, font, xvfb, name, keys, code, timings, opts):
    t0 = time.monotonic()
    failures = []
    profile = opts.get("profile", args.profile)
    if opts.get("capture"):
        profile = capture(args, name, opts)
        print("%s: captured %s" % (name, profile), flush=True)
    steps, end, sim_code = simulate(args.sim, profile, keys)
    if "same_as" in opts:
        other = simulate(args.sim, opts["same_as"], keys)[0]
        failures += ["%s: profile %s against the capture, %s"
                     % (name, opts["same_as"], f)
                     for f in same_screens(steps, other, opts.get("mask", ()))]
    if sim_code != code:
        failures.append("simulated PC: exit code %d, expected %d"
                        % (sim_code, code))
    folder = os.path.join(args.work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.com, os.path.join(folder, "KORVANE.COM"))
    for helper in ("WAITKEY.COM", "PROBE.COM"):
        shutil.copy(os.path.join(args.helpers, helper), folder)
    for fname, data in opts.get("files", {}).items():
        with open(os.path.join(folder, fname), "wb") as f:
            if isinstance(data, bytes):
                f.write(data)
            else:
                f.truncate(data)
    for fname, text in (("STATE.TXT", STATE_TXT), ("SETUP.TXT", SETUP_TXT)):
        with open(os.path.join(folder, fname), "w", newline="") as f:
            f.write(text)
    with open(os.path.join(folder, "RUN.BAT"), "w", newline="\r\n") as f:
        f.write(RUN_BAT.replace("{run}", opts.get("run", "KORVANE.COM")))
    conf = None
    if "conf" in opts:
        conf = os.path.join(folder, "extra.conf")
        with open(conf, "w") as f:
            f.write(opts["conf"])
    commands = [c.replace("{work}", args.work).replace("{folder}", folder)
                for c in opts.get("commands", ())]
    box = DosBox(xvfb, args.work, folder, conf, commands)
    try:
        script = keys.split(",")
        seen, started = {}, {}
        for i, step in enumerate(script, 1):
            expected = steps.get(i, end)
            last = i == len(script)
            parts = step.split(":")
            since = started[i] = time.monotonic()
            timeout = 20 if i == 1 else 6
            min_s = 0.0
            if parts[0] == "wait":  # watched while it passes
                min_s = int(parts[1]) / 1000
                timeout += min_s
            elif parts[0] == "hold":
                box.hold(parts[1], int(parts[2]) / 1000)
            else:
                box.hold(step, PRESS_S)
            shot, diffs, seen[i] = settle(box, font, expected, since, timeout,
                                          min_s, mask=opts.get("mask", ()))
            if diffs:
                png = save_png(shot, os.path.join(args.work, "%s-step%d.png"
                                                  % (name, i)))
                failures.append(report(font, shot, expected, diffs,
                                       "%s, step %d: %s" % (name, i, step))
                                + "\nDOSBox's window: %s" % png)
                break
            if last:
                rc = box.exit_code(5)
                if rc != code:
                    failures.append("%s: exit code %r, expected %d"
                                    % (name, rc, code))
                before, after = box.state("BEFORE.TXT", 1), box.state(
                    "AFTER.TXT", 5)
                failures += check_state(name, code, before, after)
        for a, b, least, most in timings:
            if started.get(a) and seen.get(b):
                ms = (seen[b] - started[a]) * 1000
                if not least <= ms <= most:
                    failures.append("%s: step %d's screen %d ms after step "
                                    "%d's key, expected %d-%d ms"
                                    % (name, b, ms, a, least, most))
                else:
                    print("%s: step %d's screen %d ms after step %d's key"
                          % (name, b, ms, a))
    finally:
        box.close()
    print("%s: %s (%d steps, %.1f s)" % (name, "FAIL" if failures else "ok",
                                         len(keys.split(",")),
                                         time.monotonic() - t0), flush=True)
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--com", required=True, help="KORVANE.COM")
    ap.add_argument("--helpers", required=True,
                    help="folder of FONTDUMP.COM and WAITKEY.COM")
    ap.add_argument("--sim", required=True, help="korvane-sim")
    ap.add_argument("--profile", default="dosbox")
    ap.add_argument("--work", default=None, help="scratch folder")
    ap.add_argument("--only", action="append", help="run only this scenario")
    args = ap.parse_args()

    missing = Tools.missing()
    if missing:
        ci = os.environ.get("CI", "").lower() == "true"
        print("dosbox e2e: missing %s%s" % (", ".join(missing),
              " (required in CI)" if ci else "; skipped"), file=sys.stderr)
        return 1 if ci else 77
    if args.work is None:
        args.work = tempfile.mkdtemp(prefix="korvane-e2e-")
    os.makedirs(args.work, exist_ok=True)
    args.work = os.path.abspath(args.work)

    t0 = time.monotonic()
    font = dump_font(args.helpers, args.work)
    xvfb = Xvfb()
    failures = []
    try:
        for scenario in SCENARIOS:
            name, keys, code, timings = scenario[:4]
            opts = scenario[4] if len(scenario) > 4 else {}
            if args.only and name not in args.only:
                continue
            failures += run_scenario(args, font, xvfb, name, keys, code,
                                     timings, opts)
    finally:
        xvfb.close()
    for f in failures:
        print(f)
    print("dosbox e2e: %s in %.1f s" % ("FAILED" if failures else "passed",
                                        time.monotonic() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
