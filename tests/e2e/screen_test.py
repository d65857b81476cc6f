#!/usr/bin/env python3
"""The screen decoding of the end-to-end run, on made-up machines: a look
learned from a learning screen draws every cell as that machine does, and
the comparison finds exactly the cells that differ."""

import os
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screen  # noqa: E402
from screen import COLS, ROWS, Frame  # noqa: E402

BLACK, GREY, WHITE = b"\x00\x00\x00", b"\xaa\xaa\xaa", b"\xff\xff\xff"
PALETTE = [bytes([(i & 4) * 40, (i & 2) * 80, (i & 1) * 160 + (i & 8) * 10])
           for i in range(16)]


def glyph(ch, height):
    """A made-up 8-pixel glyph: every character's rows differ."""
    return [(ch * 7 + y * 13) & 0xFF if 0 < ch != 0x20 else 0
            for y in range(height)] if ch != 0xDB else [0xFF] * height


class Machine:
    """A made-up machine: its cell size, 9th column rule and colours."""

    def __init__(self, cw, ch, mono):
        self.cw, self.ch, self.mono = cw, ch, mono

    def colours(self, attr):
        """(text, background, underlined)"""
        if not self.mono:
            return PALETTE[attr & 15], PALETTE[attr >> 4 & 7], False
        if attr & 0x77 == 0:
            return BLACK, BLACK, False
        if attr & 0x77 == 0x70:
            return BLACK, GREY, False
        return (WHITE if attr & 8 else GREY), BLACK, attr & 7 == 1

    def cell(self, ch, attr):
        fg, bg, ul = self.colours(attr)
        rows = []
        for y, bits in enumerate(glyph(ch, self.ch)):
            if self.cw == 9:  # the 9th column repeats the 8th for C0h-DFh
                bits = bits << 1 | (bits & 1 if 0xC0 <= ch <= 0xDF else 0)
            on = ul and y == self.ch - 2
            rows.append(b"".join(
                fg if on or bits >> (self.cw - 1 - x) & 1 else bg
                for x in range(self.cw)))
        return rows

    def frame(self, grid):
        w, h = COLS * self.cw, ROWS * self.ch
        cells = [[self.cell(*grid[y][x]) for x in range(COLS)]
                 for y in range(ROWS)]
        rgb = b"".join(b"".join(cells[y][x][py] for x in range(COLS))
                       for y in range(ROWS) for py in range(self.ch))
        return Frame(w, h, rgb)


def learning_grid():
    grid = [[(0x20, 0x07)] * COLS for _ in range(ROWS)]
    grid = [list(row) for row in grid]

    def put(i, cell):
        grid[i // COLS][i % COLS] = cell
    for c in range(256):
        put(screen.GLYPH_AT + c, (c, 0x07))
    for a in range(256):
        put(screen.FULL_AT + a, (0xDB, a))
        put(screen.BLANK_AT + a, (0x20, a))
    return grid


def page_grid():
    """A screen of many characters and attributes."""
    return [[((x * 5 + y * 11) & 0xFF, (0x17, 0x70, 0x01, 0x0F, 0x1B)[x % 5])
             for x in range(COLS)] for y in range(ROWS)]


MACHINES = {"vga 8x16": Machine(8, 16, False),
            "ega 8x14": Machine(8, 14, False),
            "cga 8x8": Machine(8, 8, False),
            "vga 9x16": Machine(9, 16, False),
            "mda 9x14": Machine(9, 14, True)}


class LookTest(unittest.TestCase):
    def test_learned_look_draws_every_cell_as_the_machine(self):
        for name, m in MACHINES.items():
            with self.subTest(name):
                look = screen.Look.learn(m.frame(learning_grid()))
                look = screen.Look.from_json(look.to_json())
                for ch, attr in ((0x41, 0x1F), (0xC4, 0x17), (0xB3, 0x70),
                                 (0x5F, 0x01), (0xDD, 0x0F), (0x30, 0x08)):
                    self.assertEqual(look.render(ch, attr),
                                     tuple(m.cell(ch, attr)), (ch, attr))
                grid = page_grid()
                frame = m.frame(grid)
                want = screen.masked(look.image(grid), [])
                self.assertEqual(screen.compare(look, frame, grid, [], want),
                                 [])

    def test_compare_finds_the_differing_cells_outside_the_masks(self):
        m = MACHINES["vga 9x16"]
        look = screen.Look.learn(m.frame(learning_grid()))
        grid = page_grid()
        shown = [list(row) for row in grid]
        shown[3][7] = (0x42, grid[3][7][1])      # another character
        shown[10][40] = (grid[10][40][0], 0x1E)  # another colour
        shown[24][60] = (0x39, 0x70)             # in the clock
        regions = screen.mask_regions(grid)
        want = screen.masked(look.image(grid), regions)
        self.assertEqual(screen.compare(look, m.frame(shown), grid, regions,
                                        want), [(7, 3), (40, 10)])

    def test_a_page_mask_masks_its_page_alone(self):
        def page(caption):
            grid = [[(0x41, 0x17)] * COLS for _ in range(ROWS)]
            grid[1][16:16 + len(caption)] = [(ord(c), 0x17) for c in caption]
            return grid
        mask = [("[Disk]", 9, 47, 78), (15, 1, 4)]
        disk = screen.mask_regions(page("[Disk]"), mask)
        video = screen.mask_regions(page("[Video]"), mask)
        self.assertTrue(screen.masked_cell(50, 8, disk))
        self.assertFalse(screen.masked_cell(50, 8, video))
        for regions in (disk, video):
            self.assertTrue(screen.masked_cell(0, 14, regions))

    def test_frames_of_text_memory_compare_cell_by_cell(self):
        # QEMU's frames are the text memory itself: every difference of
        # character or attribute counts, blanks in other colours too.
        import qemu
        look = qemu.CellLook()
        grid = page_grid()
        shown = [list(row) for row in grid]
        shown[3][7] = (0x42, grid[3][7][1])
        shown[10][40] = (grid[10][40][0], grid[10][40][1] ^ 0x80)
        shown[24][60] = (0x39, 0x70)  # in the clock
        frame = look.image(shown)
        self.assertEqual(screen.decode_screen(look, frame, grid), shown)
        regions = screen.mask_regions(grid)
        want = screen.masked(look.image(grid), regions)
        self.assertEqual(screen.compare(look, frame, grid, regions, want),
                         [(7, 3), (40, 10)])

    def test_cursor_on_one_cell_is_no_difference(self):
        m = MACHINES["vga 9x16"]
        look = screen.Look.learn(m.frame(learning_grid()))
        grid = [[(0x20, 0x07)] * COLS for _ in range(ROWS)]
        frame = m.frame(grid)
        rgb = bytearray(frame.rgb)
        for x, y in ((2, 5), (9, 5)):  # an 8-pixel cursor, twice
            for py in (y * 16 + 14, y * 16 + 15):
                o = (py * frame.width + x * 9) * 3
                rgb[o:o + 24] = PALETTE[7] * 8
        self.assertEqual(screen.compare(look, Frame(frame.width, frame.height,
                                                    bytes(rgb)), grid, []),
                         [(9, 5)])

    def test_decode_reads_cells_back_and_alike_attributes_show(self):
        m = MACHINES["mda 9x14"]
        look = screen.Look.learn(m.frame(learning_grid()))
        frame = m.frame(page_grid())
        for x, y in ((0, 0), (1, 0), (3, 2), (12, 7)):
            ch, attr = page_grid()[y][x]
            got = look.decode(screen.cell_of(frame, x, y), (0x07, 0x70, 0x0F,
                                                            0x01))
            self.assertEqual(look.render(*got), look.render(ch, attr))
        groups = look.alike()
        self.assertIn([0x00, 0x08, 0x80, 0x88], groups)
        self.assertTrue(any(0x17 in g and 0x07 in g for g in groups))
        self.assertFalse(any(0x07 in g and 0x01 in g for g in groups))


class PngTest(unittest.TestCase):
    def test_side_by_side_is_both_screens_and_a_gap(self):
        m = MACHINES["ega 8x14"]
        look = screen.Look.learn(m.frame(learning_grid()))
        grid = page_grid()
        data = screen.side_by_side(look, m.frame(grid), grid, [(1, 1)])
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        w, h = struct.unpack(">II", data[16:24])
        self.assertEqual((w, h), (2 * 640 + screen.GAP, 350))
        idat = data.index(b"IDAT")
        n = struct.unpack(">I", data[idat - 4:idat])[0]
        raw = zlib.decompress(data[idat + 4:idat + 4 + n])
        self.assertEqual(len(raw), h * (1 + w * 3))
        row = raw[14 * (1 + w * 3) + 1:][:w * 3]  # the mark's top edge
        self.assertEqual(row[8 * 3:9 * 3], screen.MARK)
        self.assertEqual(row[(648 + 8) * 3:(648 + 9) * 3], screen.MARK)


if __name__ == "__main__":
    unittest.main()
