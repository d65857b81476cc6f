#include "console/screen.h"

#include <stdarg.h>

#include "console/access.h"
#include "console/doswrite.h"
#include "console/format.h"

byte chr, at;

namespace {

const byte kCols = 80, kRows = 25;

byte attr;
bool attr_ready;

void init_attr() {
  if (!attr_ready)
    InitConsole();
}

// INT 10h with AX to DX loaded (page 0 where BH is the page); the
// registers come back in c.
void bios_video(CALLREGS &c, word ax, word bx = 0, word cx = 0, word dx = 0) {
  ClearRegs(c);
  c.ax = ax;
  c.bx = bx;
  c.cx = cx;
  c.dx = dx;
  intcall(0x10, &c);
}

void bios_cursor(byte col0, byte row0) {
  CALLREGS c;
  bios_video(c, 0x0200, 0, 0, (word)(row0 << 8 | col0));
}

void bios_get_cursor(byte *col0, byte *row0) {
  CALLREGS c;
  bios_video(c, 0x0300);
  *col0 = (byte)c.dx;
  *row0 = (byte)(c.dx >> 8);
}

// Text modes are written straight into video memory; other modes go
// through the BIOS.
word video_segment(bool *text) {
  byte mode = peekb(0x40, 0x49);
  *text = mode <= 3 || mode == 7;
  return mode == 7 ? 0xB000 : 0xB800;
}

// A monochrome adapter (mode 7) shows no colours, so there each colour
// attribute becomes the monochrome one that keeps what the colours tell
// apart: a light background (the title and status bars, the selected menu
// entry) reverse video, light grey text (frame, labels) normal, bright
// text (menu entries, values, prompts) bright, the dark colours (an error
// line in red) underlined, black on a dark background invisible; the blink
// bit stays. An attribute so made maps to itself (GetChAttr reads it back
// for SetChAttr). Every other mode gets the attribute as it is.
byte cell_attr(byte a) {
  if (peekb(0x40, 0x49) != 7)
    return a;
  const byte fg = a & 0x0F, bg = (a >> 4) & 7;
  byte m = bg == 3 || bg == 7 ? 0x70
           : fg == 0          ? 0x00
           : fg >= 8          ? 0x0F
           : fg == 7          ? 0x07
                              : 0x01;
  return (byte)(m | (a & 0x80));
}

void scroll_up(word seg, byte fill) {
  for (word off = 0; off < (word)((kRows - 1) * kCols * 2); off += 2) {
    word cell = peek(seg, (word)(off + kCols * 2));
    pokeb(seg, off, (byte)cell);
    pokeb(seg, (word)(off + 1), (byte)(cell >> 8));
  }
  for (word i = 0; i < kCols; ++i) {
    word off = (word)(((kRows - 1) * kCols + i) * 2);
    pokeb(seg, off, ' ');
    pokeb(seg, (word)(off + 1), fill);
  }
}

struct Out {
  byte col, row; // 0-based
  word seg;
  bool text;
  byte attr; // of the cells written (cell_attr)
};

void out_char(char c, void *ctx) {
  Out *o = (Out *)ctx;
  byte b = (byte)c;
  switch (b) {
  case 0x07: {
    CALLREGS c;
    bios_video(c, 0x0E07);
    return;
  }
  case 0x08:
    if (o->col > 0)
      --o->col;
    return;
  case 0x0A:
    ++o->row;
    break;
  case 0x0D:
    o->col = 0;
    return;
  default:
    if (o->text) {
      word off = (word)((o->row * kCols + o->col) * 2);
      pokeb(o->seg, off, b);
      pokeb(o->seg, (word)(off + 1), o->attr);
    } else {
      bios_cursor(o->col, o->row);
      CALLREGS c;
      bios_video(c, (word)(0x0900 | b), attr, 1);
    }
    ++o->col;
    break;
  }
  if (o->col >= kCols) {
    o->col = 0;
    ++o->row;
  }
  if (o->row >= kRows) {
    if (o->text) {
      scroll_up(o->seg, o->attr);
    } else {
      CALLREGS c;
      bios_video(c, 0x0601, (word)(attr << 8), 0,
                 (word)(((kRows - 1) << 8) | (kCols - 1)));
    }
    o->row = kRows - 1;
  }
}

} // namespace

void InitConsole() {
  CALLREGS c;
  bios_video(c, 0x0800);
  attr = (byte)((c.ax >> 8) & 0x7F);
  attr_ready = true;
}

void SetXYPosT(byte x, byte y) { bios_cursor((byte)(x - 1), (byte)(y - 1)); }

byte GetYPosT() {
  byte col, row;
  bios_get_cursor(&col, &row);
  return (byte)(row + 1);
}

void GetChAttr(byte x, byte y) {
  chr = 0;
  at = 0;
  SetXYPosT(x, y);
  CALLREGS c;
  bios_video(c, 0x0800);
  chr = (byte)c.ax;
  at = (byte)(c.ax >> 8);
}

void SetChAttr(byte x, byte y, byte ch, byte attrib, word count) {
  SetXYPosT(x, y);
  CALLREGS c;
  bios_video(c, (word)(0x0900 | ch), cell_attr(attrib), count);
}

// Counts up to 255 characters: a longer text gives 255.
byte StrLen(const char *s) {
  byte n = 0;
  while (n < 255 && s[n])
    ++n;
  return n;
}

void StdOut(const char *s) {
  // Text mode: each "\n" goes out as CR LF. Written in chunks through
  // DOS handle 1, so redirection works as for any DOS program.
  char buf[64];
  while (*s) {
    word n = 0;
    while (*s && n < sizeof buf - 2) {
      if (*s == '\n')
        buf[n++] = '\r';
      buf[n++] = *s++;
    }
    DosWrite(1, buf, n);
  }
}

void Center(const char *s) {
  int col = (80 - (int)StrLen(s)) / 2 + 1;
  SetXYPosT((byte)col, GetYPosT());
  StdOut(s);
}

void _Center(byte X1, byte X2, byte y, const char *s) {
  int col = (int)X1 + ((int)X2 - (int)X1 - (int)StrLen(s)) / 2 + 1;
  SetXYPosT((byte)col, y);
  cprintf("%s", s);
}

void cprintf(const char *fmt, ...) {
  init_attr();
  Out o;
  bios_get_cursor(&o.col, &o.row);
  // A cursor the BIOS reports off the 80x25 screen must not send the text
  // past the screen's video memory.
  if (o.col >= kCols)
    o.col = kCols - 1;
  if (o.row >= kRows)
    o.row = kRows - 1;
  o.seg = video_segment(&o.text);
  o.attr = cell_attr(attr);
  va_list ap;
  va_start(ap, fmt);
  vformat(out_char, &o, fmt, ap);
  va_end(ap);
  bios_cursor(o.col, o.row);
}

void textcolor(byte colour) {
  init_attr();
  attr = (byte)((attr & 0x70) | (colour & 0x8F));
}

void textbackground(byte colour) {
  init_attr();
  attr = (byte)((attr & 0x8F) | ((colour << 4) & 0x70));
}

byte textattr() {
  init_attr();
  return attr;
}

void clrscr() {
  init_attr();
  bool text;
  word seg = video_segment(&text);
  const byte a = cell_attr(attr);
  if (text) {
    for (word i = 0; i < (word)(kCols * kRows); ++i) {
      pokeb(seg, (word)(i * 2), ' ');
      pokeb(seg, (word)(i * 2 + 1), a);
    }
  } else {
    CALLREGS c;
    bios_video(c, 0x0600, (word)(attr << 8), 0,
               (word)(((kRows - 1) << 8) | (kCols - 1)));
  }
  bios_cursor(0, 0);
}

void setcursortype(byte kind) {
  CALLREGS c;
  // 0 hides the cursor; 1 a solid block; otherwise the usual underline.
  bios_video(c, 0x0100, 0, kind == 0 ? 0x2000 : kind == 1 ? 0x0007 : 0x0607);
}

void gotoxy(byte x, byte y) {
  if (x < 1 || x > kCols || y < 1 || y > kRows)
    return;
  SetXYPosT(x, y);
}
