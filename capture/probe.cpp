// Asking the machine: the questions of every page, in the pages' order
// where an answer depends on it (a modem status read clears its deltas).
// Nothing is asked that the pages do not ask: no receiver buffer read, no
// CMOS status register C, no CMOS port on a machine the CMOS page finds
// without one, no write but the UART probes the Ports page makes and
// undoes.
#include "capture/capture.h"
#include "pages/ports/ports.h"

const CAPMARK kMarks[7] = {{0xE076, 4}, {0xE845, 1},  {0x00F8, 2}, {0xFFEA, 6},
                           {0xC000, 1}, {0xE710, 22}, {0xE010, 9}};

namespace {

// Register set bits of CAPCALL::set.
enum { kAX = 1, kBX = 2, kCX = 4, kDX = 8, kSI = 16, kES = 256, kAH = 512 };

struct TAIL {
  byte vec;
  word set, ax, bx, cx, dx, si;
  const char *note;
};

// The installation checks of the long tail, as the pages make them.
const TAIL kTail[] = {
    {0x21, kAX | kCX | kDX, 0x2B00, 0, 0x4445, 0x5351, 0, "DESQview"},
    {0x21, kAX | kBX | kCX | kDX, 0x2B01, 0, 0x4445, 0x5351, 0,
     "DESQview version"},
    {0x16, kAH, 0x7900, 0, 0, 0, 0, "pcANYWHERE III"},
    {0x21, kAX | kBX | kCX | kDX, 0x2B44, 0x4D41, 0x7063, 0x4157, 0,
     "pcANYWHERE IV"},
    {0x2F, kAX, 0x4800, 0, 0, 0, 0, "DOSKey"},
    {0x2F, kAX | kBX | kCX, 0x4A10, 0, 0xEBAB, 0, 0, "SmartDrive"},
    {0x21, kAX, 0x6601, 0, 0, 0, 0, "DISPLAY.SYS"},
    {0x2F, kAX, 0xAD02, 0, 0, 0, 0, "DISPLAY.SYS pages"},
    {0x2F, kAX, 0xAD80, 0, 0, 0, 0, "KEYB"},
    {0x2F, kAX, 0xAD83, 0, 0, 0, 0, "KEYB mapping"},
    {0x2F, kAX, 0xB000, 0, 0, 0, 0, "GRAFTABL"},
    {0x2F, kAX, 0xB700, 0, 0, 0, 0, "APPEND"},
    {0x2F, kAX, 0xB702, 0, 0, 0, 0, "APPEND version"},
    {0x21, kAX, 0xE400, 0, 0, 0, 0, "DoubleDOS"},
    {0x21, kAX | kDX | kES, 0xFF00, 0, 0, 0x0078, 0, "DOS/4G"},
    {0x25, kAX | kSI, 0x00FF, 0, 0, 0, 0x4358, "PC-CACHE"},
    {0x2F, kAX, 0x0100, 0, 0, 0, 0, "PRINT"},
    {0x2F, kAX, 0x0600, 0, 0, 0, 0, "ASSIGN"},
    {0x2F, kAX, 0x0800, 0, 0, 0, 0, "DRIVER.SYS"},
    {0x2F, kAX, 0x1000, 0, 0, 0, 0, "SHARE"},
    {0x2F, kAX, 0x1400, 0, 0, 0, 0, "NLSFUNC"},
    {0x2F, kAX | kBX | kCX | kDX, 0x1A00, 0x4156, 0x4154, 0x4152, 0,
     "AVATAR.SYS"},
    {0x2F, kAX, 0xBC00, 0, 0, 0, 0, "EGA.SYS"},
    {0x2F, kAX, 0xBC06, 0, 0, 0, 0, "EGA.SYS version"},
    {0x2F, kAX, 0x5400, 0, 0, 0, 0, "POWER.EXE"},
    {0x15, kAX | kBX, 0x5300, 0, 0, 0, 0, "APM"},
    {0x2F, kAX | kCX, 0xB800, 0, 0xF041, 0, 0, "10Net"},
    {0x14, kAH | kBX, 0x6F00, 0xFFFF, 0, 0, 0, "Connection Manager"},
    {0x2A, kAX | kDX, 0x4147, 0, 0, 0, 0, "DOS-Net"},
    {0x2F, kAX, 0x8000, 0, 0, 0, 0, "EasyNet"},
    {0x2A, kAH, 0x0000, 0, 0, 0, 0, "network interrupt"},
};

// INT n with AX and BX loaded, everything else as ClearRegs leaves it.
void Ask(byte n, CALLREGS &c, word ax, word bx = 0) {
  ClearRegs(c);
  c.ax = ax;
  c.bx = bx;
  intcall(n, &c);
}

// A CMOS byte, read masked from the index write to the data read; a time
// or date byte (00h-09h) outside the clock's once-a-second update, as the
// CMOS page reads it.
byte Cmos(byte index) {
  for (byte tries = 0;; ++tries) {
    disable();
    outportb(0x70, 0x0A);
    if (index > 0x09 || !(inportb(0x71) & 0x80) || tries == 9) {
      outportb(0x70, index);
      const byte v = inportb(0x71);
      enable();
      return v;
    }
    enable();
    delay(1);
  }
}

// The Ports page's UART probe: the scratch register with 5Ah and A5h (put
// back when changed), the FIFO control register with 01h then 00h, the
// divisor latch under DLAB (the line control put back), then INT 14h.
void AskUart(CAPUART &u, word base, word port) {
  u.base = base;
  const word lcr = (word)(base + 3);
  u.scratch = inportb((word)(base + 7));
  u.type = KorvanePorts::UARTType(base);
  // The divisor latch is read masked: a serial driver's handler must not
  // read it for its received byte.
  disable();
  u.lcr = inportb(lcr);
  if (!(u.lcr & 0x80))
    outportb(lcr, (byte)(u.lcr | 0x80));
  const byte hi = inportb((word)(base + 1));
  u.divisor = (word)(inportb(base) | (word)hi << 8);
  if (!(u.lcr & 0x80))
    outportb(lcr, u.lcr);
  enable();
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x0300;
  c.dx = port;
  intcall(0x14, &c);
  u.lsr = (byte)(c.ax >> 8);
  u.msr = (byte)c.ax;
  if (u.type == 1 && u.lcr == 0xFF && u.divisor == 0xFFFF && u.lsr == 0xFF)
    u.type = 0; // every register reads FFh: nothing there
}

void AskSystem(CAPTURE &c) {
  CALLREGS r;
  Ask(0x21, r, 0x2A00);
  c.year = r.cx;
  c.month = (byte)(r.dx >> 8);
  c.day = (byte)r.dx;
  Ask(0x21, r, 0x2C00);
  c.hour = (byte)(r.cx >> 8);
  c.minute = (byte)r.cx;
  c.second = (byte)(r.dx >> 8);

  Ask(0x21, c.dosver, 0x3000); // for the profile's description
  peekbuf(0xF000, 0xFFF5, c.date, sizeof c.date);
  c.model = peekb(0xF000, 0xFFFE);
  c.submodel = peekb(0xF000, 0xFFFF);
  for (byte i = 0; i < 7; ++i)
    peekbuf(0xF000, kMarks[i].off, c.marks[i], kMarks[i].len);
  Ask(0x11, r, 0);
  c.equipment = r.ax;
  c.memory_kb = peek(0x40, 0x13);
  for (byte i = 0; i < 4; ++i)
    c.com[i] = peek(0x40, (word)(2 * i));
  for (byte i = 0; i < 3; ++i)
    c.lpt[i] = peek(0x40, (word)(8 + 2 * i));
  peekbuf(0x40, 0x78, c.timeouts, sizeof c.timeouts);
  c.kbflags = peekb(0x40, 0x17);
  c.fixed_disks = peekb(0x40, 0x75);
  c.vmode = peekb(0x40, 0x49);
  c.vcols = peek(0x40, 0x4A);
  c.vpage = peek(0x40, 0x4C);
  c.vrows = peekb(0x40, 0x84);
  c.vheight = peek(0x40, 0x85);
  Ask(0x10, r, 0x1A00);
  c.vga = (byte)r.ax == 0x1A;
  Ask(0x10, r, 0x1200, 0x0010);
  c.ega = (byte)r.bx != 0x10;
  c.psp = codeseg();

  Ask(0x15, c.sysconf, 0xC000);
  if (!(c.sysconf.flags & 1) && !(c.sysconf.ax >> 8))
    peekbuf(c.sysconf.es, c.sysconf.bx, c.systable, sizeof c.systable);

  peekbuf(0xC000, 0, c.rom, sizeof c.rom);
  const word genoa = peek(0xC000, 0x0037);
  for (byte i = 0; i < sizeof c.genoa; ++i)
    c.genoa[i] = peekb(0xC000, (word)(genoa + i));
  Ask(0x10, c.vesa, 0x4F10);

  static const byte kVec[19] = {0,  1,  2,  3,  4,  5,  6,    7,    8,   9,
                                10, 11, 12, 13, 14, 15, 0x20, 0x21, 0x24};
  for (byte i = 0; i < 19; ++i)
    c.vectors[i] = getvect(kVec[i]);
}

void AskMouse(CAPTURE &c) {
  static const word kFn[kMsCalls] = {0x0070, 0x266C, 0x1F6C, 0x216C,
                                     0x0000, 0x0024, 0x0025, 0x0034,
                                     0x0023, 0x001B, 0x0030};
  for (byte i = 0; i < kMsCalls; ++i) {
    CALLREGS &r = c.mouse[i];
    ClearRegs(r);
    r.ax = kFn[i];
    if (i == kMsSys)
      r.bx = 0xABCD;
    if (i == kMsIni)
      r.es = 0; // a driver without the call leaves it so
    intcall(0x33, &r);
  }
  const CALLREGS &s = c.mouse[kMsSys];
  if (s.ax == 0xABCD) {
    peekbuf(s.bx, s.cx, c.msys, sizeof c.msys);
    c.msys_version =
        peek(peek(s.bx, (word)(s.cx + 4)), peek(s.bx, (word)(s.cx + 2)));
  }
  const CALLREGS &p = c.mouse[kMsIni];
  if (p.es != 0 && p.es != codeseg())
    for (byte i = 0; i < sizeof c.inipath; ++i)
      c.inipath[i] = peekb(p.es, (word)(p.dx + i));

  ClearRegs(c.egari);
  c.egari.ax = 0xFA00;
  intcall(0x10, &c.egari);
  if (c.egari.bx != 0)
    peekbuf(c.egari.es, c.egari.bx, c.egaver, 2);
}

void AskDos(CAPTURE &c) {
  Ask(0x2F, c.msdos7, 0x4A33);
  // The true version with BX as the version call left it, as the page asks.
  Ask(0x21, c.truever, 0x3306, c.dosver.bx);
  Ask(0x21, c.brk, 0x3300);
  Ask(0x21, c.verify, 0x5400);
  Ask(0x2F, c.windows, 0x160A);

  ClearRegs(c.country);
  c.country.ax = 0x3800;
  c.country.dx = bufoff(c.countryrec, sizeof c.countryrec);
  intcall(0x21, &c.country);
}

void AskChecks(CAPTURE &c) {
  static_assert(sizeof kTail / sizeof kTail[0] <= kLongTail,
                "room for every check");
  c.ncalls = 0;
  for (byte i = 0; i < sizeof kTail / sizeof kTail[0]; ++i) {
    const TAIL &t = kTail[i];
    CAPCALL &k = c.calls[c.ncalls++];
    k.vec = t.vec;
    k.set = t.set;
    k.note = t.note;
    ClearRegs(k.in);
    k.in.ax = t.ax;
    k.in.bx = t.bx;
    k.in.cx = t.cx;
    k.in.dx = t.dx;
    k.in.si = t.si;
    if (t.set & kES)
      k.in.es = 0;
    k.out = k.in;
    intcall(t.vec, &k.out);
  }
}

void AskMemory(CAPTURE &c) {
  Ask(0x2F, c.a20, 0x4308);
  Ask(0x2F, c.hma, 0x4A01);
  Ask(0x2F, c.xmscheck, 0x4300);
  if ((byte)c.xmscheck.ax == 0x80) {
    // ES:BX go in as 0000h:0000h: a driver that gives no entry leaves a
    // null address, which is never called.
    ClearRegs(c.xmsentry);
    c.xmsentry.ax = 0x4310;
    c.xmsentry.es = 0;
    intcall(0x2F, &c.xmsentry);
    static const byte kFn[3] = {0x00, 0x07, 0x08};
    for (byte i = 0; (c.xmsentry.es | c.xmsentry.bx) && i < 3; ++i) {
      ClearRegs(c.xms[i]);
      c.xms[i].ax = (word)(kFn[i] << 8);
      farcall(c.xmsentry.es, c.xmsentry.bx, &c.xms[i]);
    }
  }
  c.int67 = getvect(0x67);
  if (c.int67.seg != 0 || c.int67.off != 0) {
    peekbuf(c.int67.seg, 0x000A, c.emsname, sizeof c.emsname);
    static const word kFn[4] = {0x4000, 0x4100, 0x4200, 0x4600};
    bool ems = true;
    for (byte i = 0; i < 8; ++i)
      ems = ems && c.emsname[i] == "EMMXXXX0"[i];
    for (byte i = 0; ems && i < 4; ++i)
      Ask(0x67, c.ems[i], kFn[i]);
    Ask(0x67, c.vcpi[0], 0xDE00);
    Ask(0x67, c.vcpi[1], 0xDE03);
  }
  Ask(0x2F, c.dpmi[0], 0x1686);
  Ask(0x2F, c.dpmi[1], 0x1687);

  ClearRegs(c.dpms);
  c.dpms.ax = 0x43E0;
  c.dpms.cx = 0x4450;
  c.dpms.dx = 0x4D53;
  c.dpms.di = bufoff(c.dpmsrec, sizeof c.dpmsrec);
  const word off = c.dpms.di;
  intcall(0x2F, &c.dpms);
  if (c.dpms.es != codeseg() || c.dpms.di != off)
    peekbuf(c.dpms.es, c.dpms.di, c.dpmsrec, sizeof c.dpmsrec);
}

void AskPorts(CAPTURE &c) {
  word n = (word)((c.equipment & 0x0E00) >> 9);
  for (word i = 0; i < 4 && i < n; ++i)
    if (c.com[i] != 0)
      AskUart(c.uart[i], c.com[i], i);
  c.printers = (byte)(c.equipment >> 14);
  for (byte i = 0; i < c.printers; ++i) {
    CALLREGS r;
    ClearRegs(r);
    r.ax = 0x0200;
    r.dx = i;
    intcall(0x17, &r);
    c.printer[i] = (byte)(r.ax >> 8);
  }
  // The game port as the page times it: up to F01h reads after a write.
  outportb(0x201, 0x01);
  c.game_first = inportb(0x201);
  byte pending = (byte)(c.game_first & 0x0F);
  for (word t = 1; pending && t < 0xF02; ++t) {
    const byte v = inportb(0x201);
    for (byte a = 0; a < 4; ++a)
      if ((pending & (1 << a)) && !(v & (1 << a))) {
        c.game_axis[a] = t;
        pending = (byte)(pending & ~(1 << a));
      }
  }
}

void AskDisk(CAPTURE &c) {
  Ask(0x21, c.boot, 0x3305);
  static const word kCd[4] = {0x1100, 0x150C, 0x15FF, 0x1500};
  for (byte i = 0; i < 4; ++i)
    Ask(0x2F, c.cd[i], kCd[i]);
  Ask(0x21, c.current, 0x1900);
  Ask(0x21, c.space, 0x3600);
  ClearRegs(c.media);
  c.media.ax = 0x6900;
  c.media.dx = bufoff(c.mediarec, sizeof c.mediarec);
  intcall(0x21, &c.media);
  ClearRegs(c.curdir);
  c.curdir.ax = 0x4700;
  c.curdir.si = bufoff(c.directory, sizeof c.directory);
  intcall(0x21, &c.curdir);
}

void AskCmos(CAPTURE &c) {
  // The CMOS page leaves the ports alone on a PC, XT or PCjr, known by
  // the model byte alone.
  const bool table = !(c.sysconf.flags & 1) && !(c.sysconf.ax >> 8);
  if (c.model >= 0xFD || c.model == 0xFB)
    return;
  c.cmos_read = 1;
  for (byte i = 0; i < 64; ++i)
    c.cmos[i] = i == 0x0C ? 0 : Cmos(i);
  const bool ps2 = table && c.systable[2] == 0xF8;
  for (byte d = 0; d < 2; ++d) {
    byte type;
    if (ps2) {
      type = c.cmos[0x11 + d];
    } else {
      type = (byte)(d ? c.cmos[0x12] & 0x0F : c.cmos[0x12] >> 4);
      if (type == 0x0F)
        type = c.cmos[0x19 + d];
    }
    if (type != 0 && type < 48)
      peekbuf(0xF000, (word)(0xE401 + 16 * (type - 1)), c.disktypes[d], 16);
  }
}

void AskNetwork(CAPTURE &c) {
  Ask(0x2F, c.ipx, 0x7A00);
  if ((byte)c.ipx.ax == 0xFF)
    peekbuf(c.ipx.es, c.ipx.bx, c.ipxver, 2);
}

} // namespace

void AskStage(CAPTURE &c, byte stage) {
  static void (*const kAsk[kStages])(CAPTURE &) = {
      AskSystem, AskDos,  AskMouse, AskChecks, AskMemory,
      AskPorts,  AskDisk, AskCmos,  AskNetwork};
  if (stage == 0) {
    byte *p = (byte *)&c;
    for (word i = 0; i < sizeof c; ++i)
      p[i] = 0;
  }
  if (stage < kStages)
    kAsk[stage](c);
}

void AskMachine(CAPTURE &c) {
  for (byte s = 0; s < kStages; ++s)
    AskStage(c, s);
}
