#!/usr/bin/env python3
"""Pictures of the screen: PNG pixels decode back to the cells that
--format cells prints (read against the console font, in every text mode
the profiles use and in mode 7), the HTML page holds the --format text
screen, the --output errors, the file names with --dump-each, and a
one-machine gallery.

usage: picture_test.py KORVANE-SIM PROFILES-DIR
"""
import gzip
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import tomllib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from check import Test  # noqa: E402

FONT = "/usr/share/consolefonts/default8x16.psf.gz"
# Code page 437 00h-1Fh and 7Fh as glyphs; the rest as Python's codec has it.
LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(ch):
    if ch < 0x20:
        return LOW[ch]
    if ch == 0x7F:
        return "⌂"
    if ch == 0xFF:
        return "\u00a0"
    return bytes([ch]).decode("cp437")


def load_font():
    """Code page 437 byte -> 16 glyph rows, through the font's Unicode
    table (PSF 1)."""
    d = gzip.open(FONT).read()
    assert d[0:2] == b"\x36\x04" and d[3] == 16 and d[2] & 2, "not a PSF 1 font"
    n = 512 if d[2] & 1 else 256
    glyphs = [d[4 + i * 16:4 + i * 16 + 16] for i in range(n)]
    table, pos, g = {}, 4 + n * 16, 0
    while g < n:
        v = int.from_bytes(d[pos:pos + 2], "little")
        pos += 2
        if v == 0xFFFF:
            g += 1
        elif v == 0xFFFE:
            while int.from_bytes(d[pos:pos + 2], "little") != 0xFFFF:
                pos += 2
        else:
            table.setdefault(chr(v), glyphs[g])
    return [table[cp437(c)] for c in range(256)]


LEVEL = [0x00, 0x55, 0xAA, 0xFF]
EGA = [(0, 0, 0), (0, 0, 2), (0, 2, 0), (0, 2, 2), (2, 0, 0), (2, 0, 2),
       (2, 1, 0), (2, 2, 2), (1, 1, 1), (1, 1, 3), (1, 3, 1), (1, 3, 3),
       (3, 1, 1), (3, 1, 3), (3, 3, 1), (3, 3, 3)]
PALETTE = [bytes(LEVEL[x] for x in e) for e in EGA]
BLACK = b"\0\0\0"
# Mode 7 on a green phosphor: normal and bright intensity.
GREEN, BRIGHT = b"\x00\xaa\x00", b"\x55\xff\x55"


def colours(mode, attr):
    """(text, background, underlined) of an attribute as the screen shows
    it: blinking characters in their visible phase."""
    if mode != 7:
        return PALETTE[attr & 15], PALETTE[(attr >> 4) & 7], False
    fg, bg = attr & 7, (attr >> 4) & 7
    if fg == 0:  # 70h: reverse video; other x0h: not shown
        return BLACK, GREEN if bg == 7 else BLACK, False
    return BRIGHT if attr & 8 else GREEN, BLACK, fg == 1 and bg == 0


def run(sim, *args):
    return subprocess.run([sim, *args], capture_output=True, text=True)


# The key scripts end on the screen to picture, with the program still
# waiting for keys: a picture run ends with 0 all the same.


def png_rgb(path):
    """width, height, raw RGB bytes of a PNG (decoded by ImageMagick)."""
    size = subprocess.run(["identify", "-format", "%w %h", path],
                          capture_output=True, text=True, check=True).stdout
    w, h = map(int, size.split())
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return w, h, rgb


def cells_of(dump):
    """The last screen of a --format cells dump: 25 rows of (ch, attr)."""
    lines = dump.splitlines()
    end = lines.index("== end")
    return [[(int(g[:2], 16), int(g[2:], 16)) for g in line.split()]
            for line in lines[end + 1:end + 26]]


_BY_BITS = {}


def decode(font, h, pix, skip_rows=()):
    """What a cell's pixels show: (character whose glyph they are, text
    colour, background) for each reading; None for a colour the pixels do
    not show (one colour: a blank or a full block)."""
    rows = [r for r in range(h) if r not in skip_rows]
    key = (id(font), tuple(rows))
    if key not in _BY_BITS:
        by = {}
        for c in range(256):
            by.setdefault(bytes(font[c][r] for r in rows), []).append(c)
        _BY_BITS[key] = by
    by = _BY_BITS[key]
    found = set(p for r in rows for p in pix[r])
    out = []
    for fg in found:
        bits = bytes(sum(0x80 >> x for x in range(8) if pix[r][x] == fg)
                     for r in rows)
        if len(found) == 2:
            bg = next(b for b in found if b != fg)
            out += [(c, fg, bg) for c in by.get(bits, [])]
        elif len(found) == 1:
            out += [(c, fg, None) for c in by.get(bits, [])]
            out += [(c, None, fg) for c in by.get(bytes(len(rows)), [])]
    return out


def profile_modes(profiles):
    """Video mode -> the first profile (by name) that starts in it."""
    def mode(name):
        with open(os.path.join(profiles, name + ".toml"), "rb") as f:
            t = tomllib.load(f)
        if "video" in t and "mode" in t["video"]:
            return t["video"]["mode"]
        return mode(t["inherit"]) if "inherit" in t else 3
    modes = {}
    for f in sorted(os.listdir(profiles)):
        if f.endswith(".toml"):
            modes.setdefault(mode(f[:-5]), f[:-5])
    return modes


def test_png_cells(t, sim, font16, tmp, profiles):
    # name, profile text (None: a built-in), keys, mode, cursor shown
    cases = [("%s (mode %d)" % (p, m), p, "C,wait:1500", m, False)
             for m, p in sorted(profile_modes(profiles).items())]
    fixture = 'inherit = "default"\n[video]\nmode = %d\n'
    cases += [
        ("mode 2", fixture % 2, "C,wait:1500", 2, False),
        ("mode 7", fixture % 7, "C,wait:1500", 7, False),
        # The start-up warning, with the cursor, in blinking yellow on red.
        ("blinking, cursor", fixture % 3 + "[screen]\nattr = 0xCE\n",
         "wait:100", 3, True),
        ("mode 7 underlined, cursor", fixture % 7 + "[screen]\nattr = 0x01\n",
         "wait:100", 7, True)]
    for n, (name, prof, keys, mode, cursor) in enumerate(cases):
        if "\n" in prof:
            path = os.path.join(tmp, "case%d.toml" % n)
            with open(path, "w") as f:
                f.write(prof)
            prof = path
        base = ["--headless", "--keys", keys, "--profile", prof]
        cells = cells_of(run(sim, *base, "--format", "cells").stdout)
        png = os.path.join(tmp, "screen.png")
        p = run(sim, *base, "--format", "png", "--output", png)
        t.check(name + ": png written", p.returncode == 0, p.stderr)
        if p.returncode:
            continue
        h = 14 if mode == 7 else 16
        font = [g[1:15] for g in font16] if h == 14 else font16
        # The BIOS's default cursor, lines 6-7 of 8, at the cell's bottom.
        cursor_rows = (11, 12) if h == 14 else (13, 14)
        w, ht, rgb = png_rgb(png)
        t.check(name + ": size", (w, ht) == (640, 25 * h), "%dx%d" % (w, ht))
        if (w, ht) != (640, 25 * h):
            continue
        cursor_cells, bad = [], []
        for r in range(25):
            for c in range(80):
                pix = [[rgb[((r * h + y) * 640 + c * 8 + x) * 3:
                            ((r * h + y) * 640 + c * 8 + x) * 3 + 3]
                        for x in range(8)] for y in range(h)]
                ch, attr = cells[r][c]
                fg, bg, under = colours(mode, attr)

                def shows(skip):
                    got = decode(font, h, pix, skip)
                    ok = any(gc == ch and gb in (bg, None) and gf in (fg, None)
                             for gc, gf, gb in got) or (
                        fg == bg and {p for row in pix for p in row} == {bg})
                    return ok and all(p == fg for y in skip for p in pix[y]), got
                skip = (h - 1,) if under else ()
                ok, got = shows(skip)
                # The cursor: its scan lines in the text colour.
                if not ok and shows(skip + cursor_rows)[0]:
                    ok = True
                    cursor_cells.append((r, c))
                if not ok:
                    bad.append("row %d col %d: cell %02X%02X, pixels read as %s"
                               % (r + 1, c + 1, ch, attr, sorted(
                                   "%02X %s on %s" % (
                                       gc, gf and gf.hex(), gb and gb.hex())
                                   for gc, gf, gb in got)[:4]))
        t.check(name + ": pixels are the cells", not bad, "\n  ".join(bad[:5]))
        t.check(name + ": cursor", len(cursor_cells) == (1 if cursor else 0),
                str(cursor_cells[:5]))


# Cells of every kind of monochrome attribute, on row 20 of the mode 7
# screen, and how a monochrome adapter shows each: text colour, background,
# underlined (None: nothing shown, the cell all black).
MONO = [(0x07, GREEN, BLACK, False), (0x0F, BRIGHT, BLACK, False),
        (0x01, GREEN, BLACK, True), (0x09, BRIGHT, BLACK, True),
        (0x70, BLACK, GREEN, False), (0x78, BLACK, GREEN, False),
        (0x00, None, BLACK, False), (0x08, None, BLACK, False),
        (0x80, None, BLACK, False), (0x88, None, BLACK, False),
        (0x87, GREEN, BLACK, False), (0xF0, BLACK, GREEN, False),
        (0x1F, BRIGHT, BLACK, False), (0x71, GREEN, BLACK, False)]
MONO_PROFILE = ('inherit = "default"\n[video]\nmode = 7\n[[memory]]\n'
                'at = "B000:0BE0"\nbytes = [%s]\n' % ", ".join(
                    "0x%02X, 0x%02X" % (0x41 + i, a)
                    for i, (a, *_) in enumerate(MONO)))


def test_mono_png(t, sim, font16, tmp):
    path = os.path.join(tmp, "mono.toml")
    with open(path, "w") as f:
        f.write(MONO_PROFILE)
    png = os.path.join(tmp, "mono.png")
    p = run(sim, "--headless", "--keys", "wait:100", "--profile", path,
            "--format", "png", "--output", png)
    t.check("mono png written", p.returncode == 0, p.stderr)
    if p.returncode != 0:
        return
    w, _, rgb = png_rgb(png)
    for i, (attr, fg, bg, under) in enumerate(MONO):
        glyph = font16[0x41 + i][1:15]
        want = [[fg if fg and (under and y == 13 or glyph[y] & 0x80 >> x)
                 else bg for x in range(8)] for y in range(14)]
        got = [[rgb[((19 * 14 + y) * w + i * 8 + x) * 3:
                    ((19 * 14 + y) * w + i * 8 + x) * 3 + 3]
                for x in range(8)] for y in range(14)]
        t.check("mode 7 attribute %02Xh as a monochrome adapter shows it"
                % attr, got == want,
                "row 1 %s, last row %s" % ([c.hex() for c in got[1]],
                                           [c.hex() for c in got[13]]))


def tmux_cells(sim, profile, row):
    """The cells of a screen row in the terminal mode, run in tmux: (text,
    SGR parameters in force) for each column."""
    t = ["tmux", "-L", "korvane-picture-test"]
    subprocess.run(t + ["kill-server"], capture_output=True)
    subprocess.run(t + ["new-session", "-d", "-x", "100", "-y", "30",
                        "TERM=xterm-256color %s --profile %s; sleep 30"
                        % (sim, profile)], check=True)
    try:
        for _ in range(100):
            time.sleep(0.1)
            plain = subprocess.run(t + ["capture-pane", "-p"],
                                   capture_output=True, text=True).stdout
            if "Press <C> to continue" in plain:
                break
        time.sleep(0.3)
        lines = subprocess.run(t + ["capture-pane", "-p", "-e"],
                               capture_output=True, text=True
                               ).stdout.splitlines()
    finally:
        subprocess.run(t + ["kill-server"], capture_output=True)
    # The parameters in force carry on from line to line.
    cells, sgr = [], {}
    for line in lines[:row]:
        cells = []
        sgr = parse_sgr(line, sgr, cells)
    return cells


def parse_sgr(line, sgr, cells):
    """Appends the (character, parameters) of line's cells to cells, starting
    from the parameters sgr; returns the parameters in force at its end."""
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is None:
            ps = [int(x) for x in m.group(1).split(";") if x] or [0]
            k = 0
            while k < len(ps):
                v = ps[k]
                if v == 0:
                    sgr = {}
                elif v in (38, 48) and k + 2 < len(ps) and ps[k + 1] == 5:
                    sgr["fg" if v == 38 else "bg"] = ps[k + 2]
                    k += 2
                elif 30 <= v <= 37 or 90 <= v <= 97:
                    sgr["fg"] = v
                elif 40 <= v <= 47 or 100 <= v <= 107:
                    sgr["bg"] = v
                elif v == 39:
                    sgr.pop("fg", None)
                elif v == 49:
                    sgr.pop("bg", None)
                elif v in (22, 24, 27):  # bold, underline, reverse off
                    sgr.pop({22: 1, 24: 4, 27: 7}[v], None)
                else:
                    sgr[v] = True
                k += 1
        else:
            cells.append((m.group(2), dict(sgr)))
    return sgr


def test_mono_terminal(t, sim, tmp):
    if not shutil.which("tmux"):
        t.check("tmux installed (scripts/install-deps)", False)
        return
    path = os.path.join(tmp, "mono.toml")
    with open(path, "w") as f:
        f.write(MONO_PROFILE)
    cells = tmux_cells(sim, path, 20)
    if len(cells) < len(MONO):
        t.check("terminal: row 20 read", False, repr(cells))
        return
    look = {a: cells[i] for i, (a, *_) in enumerate(MONO)}
    colour = lambda a, k: look[a][1].get(k)  # noqa: E731
    normal_fg, black = colour(0x07, "fg"), colour(0x07, "bg")
    for i, (attr, fg, bg, under) in enumerate(MONO):
        ch, sgr = look[attr]
        what = "terminal: mode 7 attribute %02Xh: %r %r" % (attr, ch, sgr)
        if fg is None:
            t.check(what + " not shown", ch == " ")
            continue
        t.check(what + " shown", ch == chr(0x41 + i))
        t.check(what + " underlined" if under else what + " not underlined",
                bool(sgr.get(4)) == under)
        if bg == GREEN:  # reverse video: the normal colours swapped
            t.check(what + " reverse",
                    (colour(attr, "fg"), colour(attr, "bg")) in
                    [(black, normal_fg)] or sgr.get(7))
        else:
            t.check(what + " on black", colour(attr, "bg") == black)
            t.check(what + (" bright" if fg == BRIGHT else " normal"),
                    (colour(attr, "fg") != normal_fg or bool(sgr.get(1)))
                    == (fg == BRIGHT))


def test_html(t, sim, tmp):
    base = ["--headless", "--keys", "C,wait:1500,Down"]
    text = run(sim, *base).stdout.split("== end\n", 1)[1]
    out = os.path.join(tmp, "screen.html")
    p = run(sim, *base, "--format", "html", "--output", out)
    t.check("html written", p.returncode == 0, p.stderr)
    page = open(out, encoding="utf-8").read()
    pre = re.search(r"<pre>(.*)</pre>", page, re.S)
    t.check("html has a pre block", pre is not None)
    shown = html.unescape(re.sub(r"<[^>]*>", "", pre.group(1))) if pre else ""
    t.check("html text is the text screen", shown == text,
            "first differing line: %r" % next(
                (a for a, b in zip(shown.splitlines(), text.splitlines())
                 if a != b), None))
    t.check("html keeps box drawing", "┌─[Options]─┐" in shown)
    t.check("html is self-contained",
            not re.search(r"src=|href=|url\(|@import", page))
    t.check("html monospaced", "monospace" in page)
    t.check("html colours: light magenta on blue",
            "color:#ff55ff;background:#0000aa" in page)


def test_output_errors(t, sim, tmp):
    for what, args in [
            ("missing folder", ["--output", os.path.join(tmp, "no/x.png")]),
            ("a folder", ["--output", tmp]),
            ("no --output", [])]:
        p = run(sim, "--headless", "--keys", "T", "--format", "png", *args)
        t.check("bad output (%s) exits 2" % what, p.returncode == 2,
                "exit %d: %s" % (p.returncode, p.stderr))
        t.check("bad output (%s) says why" % what,
                re.match(r"korvane-sim: (cannot write .*: |--format png needs)",
                         p.stderr), p.stderr)


def test_dump_each(t, sim, tmp):
    d = os.path.join(tmp, "each")
    os.mkdir(d)
    p = run(sim, "--headless", "--keys", "C,wait:1500,Down", "--dump-each",
            "--format", "png", "--output", os.path.join(d, "shot.png"))
    t.check("dump-each png written", p.returncode == 0, p.stderr)
    t.check("dump-each file names", sorted(os.listdir(d)) ==
            ["shot-01.png", "shot-02.png", "shot-03.png", "shot-end.png"],
            str(sorted(os.listdir(d))))


def test_gallery(t, sim, tmp, profiles):
    d = os.path.join(tmp, "gallery")
    p = run(sim, "--gallery", d, "--profile", "default")
    t.check("gallery exits 0", p.returncode == 0, p.stderr)
    t.check("gallery prints its time",
            re.match(r"gallery: 1 machine, \d+ pictures in [\d.]+ s", p.stdout),
            p.stdout)
    index = open(os.path.join(d, "index.html"), encoding="utf-8").read()
    links = re.findall(r'<a href="([^"]+)"><img src="([^"]+)"', index)
    t.check("gallery: a picture per menu entry", len(links) >= 12, str(links))
    t.check("gallery: the Hardware and Quit pictures",
            ("default-hardware.html", "default-hardware-small.png") in links
            and ("default-quit.html", "default-quit-small.png") in links)
    t.check("gallery: the full pictures linked",
            'href="default-hardware.png"' in index)
    t.check("gallery: every link is there", all(
        os.path.exists(os.path.join(d, f)) for pair in links for f in pair))
    with open(os.path.join(profiles, "default.toml"), "rb") as f:
        desc = tomllib.load(f)["description"]
    t.check("gallery: the row header has the description",
            "<b>default</b>" + html.escape(desc) in index)
    w, h, _ = png_rgb(os.path.join(d, "default-hardware-small.png"))
    t.check("gallery: thumbnail size", (w, h) == (320, 200), "%dx%d" % (w, h))
    # Sharp at 2x: the full picture, twice the thumbnail's size, in srcset.
    t.check("gallery: the full picture for 2x",
            'src="default-hardware-small.png" srcset="default-hardware-small'
            '.png 1x, default-hardware.png 2x" width="320" height="200"'
            in index)
    w2, h2, _ = png_rgb(os.path.join(d, "default-hardware.png"))
    t.check("gallery: the 2x picture twice the size", (w2, h2) == (640, 400),
            "%dx%d" % (w2, h2))
    # It opens on the Hardware column; the warnings come after the pages.
    heads = [html.unescape(h) for h in re.findall(r"<th>([^<]*)</th>",
                                                   index)]
    t.check("gallery: Hardware the first column", heads[:1] == ["Hardware"],
            heads)
    t.check("gallery: the start-up warning after the pages",
            heads.index("Start-up") > heads.index("Network"), heads)
    # The row's anchor, linked from the machine index under its group;
    # each single page links back to it.
    t.check("gallery: the row's anchor", '<tr id="machine-default">' in index)
    t.check("gallery: the index links the row under its group", re.search(
        r'<nav>.*<b><a href="#group-scenario">Test scenarios</a>:</b> '
        r'<a href="#machine-default">default</a>', index, re.S))
    t.check("gallery: the group's row", re.search(
        r'<tr class="group" id="group-scenario"><th colspan="\d+"><span>'
        r'Test scenarios</span>', index))
    twin = open(os.path.join(d, "default-hardware.html"),
                encoding="utf-8").read()
    t.check("gallery: a single page links back to its row",
            '<a href="index.html#machine-default">' in twin, twin[:600])
    # A machine below a 386 says so in its row.
    d386 = os.path.join(tmp, "gallery-pcjr")
    p = run(sim, "--gallery", d386, "--profile", "ibm-pcjr")
    index386 = open(os.path.join(d386, "index.html"), encoding="utf-8").read()
    t.check("gallery: below a 386 said in the row",
            '<em class="cpu">KORVANE.COM needs a 386; this shows what its '
            'pages read on this machine.</em>' in index386)
    t.check("gallery: the PCjr under the historic PCs",
            'id="group-historic"' in index386)
    t.check("gallery: a 386 or later not marked", "needs a 386" not in index)
    t.check("gallery: no live link without the browser site beside it",
            'class="live"' not in index)
    # With the browser site built beside the gallery, a built-in machine's
    # row opens that machine there; a profile file's row does not.
    site = os.path.join(tmp, "site")
    os.makedirs(site)
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write("<!doctype html>\n")
    mine = os.path.join(tmp, "mine.toml")
    shutil.copy(os.path.join(profiles, "default.toml"), mine)
    for profile, live in (("default", True), (mine, False)):
        d = os.path.join(tmp, "gallery-live-%s" % live)
        p = run(sim, "--gallery", d, "--profile", profile)
        index = open(os.path.join(d, "index.html"), encoding="utf-8").read()
        link = ('class="live" href="../site/index.html#machine=default"'
                in index if live else 'class="live"' in index)
        t.check("gallery beside the site: %s %s a live link" % (
            profile, "has" if live else "has no"),
            p.returncode == 0 and link == live, p.stderr)


def main():
    sim, profiles = sys.argv[1], sys.argv[2]
    t = Test()
    font = load_font()
    with tempfile.TemporaryDirectory() as tmp:
        test_png_cells(t, sim, font, tmp, profiles)
        test_mono_png(t, sim, font, tmp)
        test_mono_terminal(t, sim, tmp)
        test_html(t, sim, tmp)
        test_output_errors(t, sim, tmp)
        test_dump_each(t, sim, tmp)
        test_gallery(t, sim, tmp, profiles)
    print("%s" % ("all passed" if not t.failures else
                  "%d failed" % t.failures))
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
