"""Text screens as an emulator shows them: frames, learned looks, cells.

A Frame is what an emulator displays, raw RGB. Its 80x25 cells have the
size the frame's geometry gives (640x400: 8x16, 720x400: 9x16, 640x350:
8x14, 720x350: 9x14, 640x200: 8x8, or doubled rows). A Look is learned from
the emulator's own screen (see learn_batch): for every character the
pixels it sets in attribute 07h, and for every attribute the cell of a full
block (DBh) and of a blank (20h). A cell of character c in attribute a is
then drawn as the full block's pixels where c's glyph is set and the
blank's pixels elsewhere: underline, 9th columns, doubled rows, invisible
and bright attributes come out as the emulator draws them.
"""

import collections
import json
import struct
import zlib

COLS, ROWS = 80, 25
CLOCK = (25, 54, 79)  # row, first and last column (1-based) of the clock
# Regions masked wherever a page shows, by the caption in the panel's
# border (row 2 from column 17): an emulator's CMOS clock runs on its own
# date and time, so the CMOS page's date and time values differ.
PAGE_MASKS = {"[CMOS]": [(5, 35, 52), (6, 35, 45)]}

Frame = collections.namedtuple("Frame", "width height rgb")

# Where learn_batch puts its cells (0-based cell index on the screen): row 1
# is left blank for the cursor.
GLYPH_AT, FULL_AT, BLANK_AT = 80, 400, 720


def learn_pokes(segment):
    """PROBE.COM requests that fill a cleared screen (20h in 07h) with the
    learning cells: characters 00h-FFh in 07h, then DBh and 20h in every
    attribute."""
    lines = []
    for ch in range(256):
        lines.append("poke %04X:%04X %02X"
                     % (segment, (GLYPH_AT + ch) * 2, ch))
    for a in range(256):
        off = (FULL_AT + a) * 2
        lines.append("poke %04X:%04X DB" % (segment, off))
        lines.append("poke %04X:%04X %02X" % (segment, off + 1, a))
        lines.append("poke %04X:%04X %02X" % (segment, (BLANK_AT + a) * 2 + 1,
                                              a))
    return "".join(line + "\r\n" for line in lines)


def cell_of(frame, x, y):
    """Pixel rows of the cell at 0-based column x, row y."""
    cw, ch = frame.width // COLS, frame.height // ROWS
    rows = []
    for py in range(y * ch, y * ch + ch):
        o = (py * frame.width + x * cw) * 3
        rows.append(frame.rgb[o:o + cw * 3])
    return tuple(rows)


class Look:
    """How one emulator's machine shows text cells."""

    def __init__(self, width, height, glyphs, full, blank):
        self.width, self.height = width, height
        self.cw, self.ch = width // COLS, height // ROWS
        self.glyphs = glyphs          # [ch] -> tuple of row bit masks
        self.full, self.blank = full, blank  # [attr] -> tuple of row bytes
        self.by_bits = {}
        for c, g in enumerate(glyphs):
            self.by_bits.setdefault(g, []).append(c)
        self._cache = {}

    @staticmethod
    def learn(frame, strict=True):
        """The look shown by a frame of the learning screen."""
        if frame.width % COLS or frame.height % ROWS:
            raise ValueError("a %dx%d frame is not 80x25 cells"
                             % (frame.width, frame.height))
        cw = frame.width // COLS

        def cell(i):
            return cell_of(frame, i % COLS, i // COLS)

        full = [cell(FULL_AT + a) for a in range(256)]
        blank = [cell(BLANK_AT + a) for a in range(256)]
        glyphs = []
        for c in range(256):
            pix, bg = cell(GLYPH_AT + c), blank[0x07]
            glyphs.append(tuple(
                sum(1 << x for x in range(cw)
                    if row[x * 3:x * 3 + 3] != brow[x * 3:x * 3 + 3])
                for row, brow in zip(pix, bg)))
        look = Look(frame.width, frame.height, glyphs, full, blank)
        if strict and not look.shows_text():
            raise ValueError("the learning screen shows no text")
        return look

    def shows_text(self):
        return self.render(0xDB, 0x07) != self.render(0x20, 0x07)

    def steady(self):
        """What does not blink: the glyphs and attributes 00h-7Fh."""
        return self.glyphs, self.full[:128], self.blank[:128]

    def to_json(self):
        return json.dumps({
            "width": self.width, "height": self.height,
            "glyphs": [list(g) for g in self.glyphs],
            "full": [[r.hex() for r in c] for c in self.full],
            "blank": [[r.hex() for r in c] for c in self.blank]})

    @staticmethod
    def from_json(text):
        d = json.loads(text)
        return Look(d["width"], d["height"],
                    [tuple(g) for g in d["glyphs"]],
                    [tuple(bytes.fromhex(r) for r in c) for c in d["full"]],
                    [tuple(bytes.fromhex(r) for r in c) for c in d["blank"]])

    def render(self, ch, attr):
        """The cell's pixel rows."""
        key = (ch, attr)
        cell = self._cache.get(key)
        if cell is None:
            full, blank = self.full[attr], self.blank[attr]
            rows = []
            for bits, on, off in zip(self.glyphs[ch], full, blank):
                rows.append(b"".join(
                    (on if bits >> x & 1 else off)[x * 3:x * 3 + 3]
                    for x in range(self.cw)))
            cell = self._cache[key] = tuple(rows)
        return cell

    def with_cursor(self, ch, attr, pix):
        """Whether pix is the cell with the text cursor drawn over some of
        its lower scan lines in the text colour."""
        cell, line = self.render(ch, attr), self.full[attr]

        def covered(y, p, c):  # each pixel the cell's or the cursor's
            return y >= self.ch // 2 and all(
                p[i:i + 3] in (c[i:i + 3], line[y][i:i + 3])
                for i in range(0, len(p), 3))
        return all(p == c or covered(y, p, c)
                   for y, (p, c) in enumerate(zip(pix, cell)))

    def alike(self):
        """Groups of attributes that show the same on every character."""
        groups = {}
        for a in range(256):
            groups.setdefault((self.full[a], self.blank[a]), []).append(a)
        return [g for g in groups.values() if len(g) > 1]

    def image(self, grid):
        """The frame that the cells of grid show."""
        rows = []
        for y in range(ROWS):
            cells = [self.render(*grid[y][x]) for x in range(COLS)]
            for py in range(self.ch):
                rows.append(b"".join(c[py] for c in cells))
        return Frame(self.width, self.height, b"".join(rows))

    def decode(self, pix, prefer=(), first=None):
        """(character, attribute) of a cell, or None when no cell fits.
        Cells that look alike (blanks in different colours, 00h, 20h and
        FFh) decode to first when it fits, else to the attributes of
        prefer before the others, and the lowest character code."""
        if first is not None and self.render(*first) == pix:
            return first
        seen = set()
        for a in list(prefer) + list(range(256)):
            if a in seen:
                continue
            seen.add(a)
            on, off = self.full[a], self.blank[a]
            if on == off:  # invisible: every character looks blank
                if pix == off:
                    return 0x20, a
                continue
            # The glyph's bits where the attribute's text and background
            # pixels differ (care); elsewhere (an underline) any bit fits.
            bits, care = [], []
            for row, r_on, r_off in zip(pix, on, off):
                b = m = 0
                for x in range(self.cw):
                    p = row[x * 3:x * 3 + 3]
                    if r_on[x * 3:x * 3 + 3] != r_off[x * 3:x * 3 + 3]:
                        m |= 1 << x
                        if p == r_on[x * 3:x * 3 + 3]:
                            b |= 1 << x
                bits.append(b)
                care.append(m)
            full = (1 << self.cw) - 1
            if all(m == full for m in care):
                chars = self.by_bits.get(tuple(bits), ())
            else:
                chars = [c for c, g in enumerate(self.glyphs)
                         if all(r & m == b for r, m, b in zip(g, care, bits))]
            for c in chars:
                if self.render(c, a) == pix:
                    return c, a
        return None


def mask_regions(grid, extra=()):
    """The regions masked on a screen whose expected cells are grid."""
    caption = "".join(chr(grid[1][x][0]) for x in range(16, 30))
    regions = [CLOCK] + [r for r in extra if len(r) == 3]
    # (caption, row, first, last): masked on that page alone.
    regions += [r[1:] for r in extra if len(r) == 4 and
                caption.startswith(r[0])]
    for name, page in PAGE_MASKS.items():
        if caption.startswith(name):
            regions += page
    return regions


def masked_cell(x, y, regions):
    return any(y == r - 1 and c0 - 1 <= x <= c1 - 1 for r, c0, c1 in regions)


def masked(frame, regions):
    """The frame's bytes with the cells of regions blanked."""
    cw, ch = frame.width // COLS, frame.height // ROWS
    rgb = bytearray(frame.rgb)
    for r, c0, c1 in regions:
        for py in range((r - 1) * ch, r * ch):
            o = py * frame.width * 3
            rgb[o + (c0 - 1) * cw * 3:o + c1 * cw * 3] = bytes(
                (c1 - c0 + 1) * cw * 3)
    return bytes(rgb)


def compare(look, frame, expected, regions, want=None):
    """Differing cells [(x, y)], 0-based, outside the masked regions. The
    hardware cursor may show on one cell. want: masked(look.image(expected))
    (rows of cells that equal it are not looked at cell by cell)."""
    got = masked(frame, regions)
    if want is not None and got == want:
        return []
    band = frame.width * 3 * look.ch
    diffs, cursor = [], False
    for y in range(ROWS):
        if want is not None and got[y * band:(y + 1) * band] == \
                want[y * band:(y + 1) * band]:
            continue
        for x in range(COLS):
            if masked_cell(x, y, regions):
                continue
            pix = cell_of(frame, x, y)
            if look.render(*expected[y][x]) == pix:
                continue
            if not cursor and look.with_cursor(*expected[y][x], pix):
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
    """A screen as text, the differing cells marked below their row."""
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


def show_both(left, right, diffs):
    """Two screens as text side by side, each (title, grid), the differing
    cells marked below their row on both."""
    a, b = show(left[0], left[1], diffs), show(right[0], right[1], diffs)
    width = COLS + 4
    return "\n".join("%-*s %s" % (width, x, y[2:] if i else y)
                     for i, (x, y) in enumerate(zip(a.splitlines(),
                                                    b.splitlines())))


def decode_screen(look, frame, expected):
    attrs = sorted({a for row in expected for _, a in row})
    return [[look.decode(cell_of(frame, x, y), attrs, expected[y][x])
             for x in range(COLS)] for y in range(ROWS)]


def png(width, height, rgb):
    """An RGB image as PNG bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    stride = width * 3
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride]
                   for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0,
                                         0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


MARK = b"\xff\x00\xff"  # the outline of a differing cell
GAP = 8


def side_by_side(look, frame, expected, diffs):
    """PNG bytes: the emulator's frame | the expected cells drawn the same
    way, a gap between, differing cells outlined on both."""
    want = look.image(expected)
    w, h = frame.width, frame.height
    out = bytearray()
    for py in range(h):
        out += frame.rgb[py * w * 3:(py + 1) * w * 3]
        out += b"\x40\x40\x40" * GAP
        out += want.rgb[py * w * 3:(py + 1) * w * 3]
    total = 2 * w + GAP
    for x, y in diffs:
        x0, y0 = x * look.cw, y * look.ch
        for half in (0, w + GAP):
            for px in range(x0, x0 + look.cw):
                for py in (y0, y0 + look.ch - 1):
                    o = (py * total + half + px) * 3
                    out[o:o + 3] = MARK
            for py in range(y0, y0 + look.ch):
                for px in (x0, x0 + look.cw - 1):
                    o = (py * total + half + px) * 3
                    out[o:o + 3] = MARK
    return png(total, h, bytes(out))
