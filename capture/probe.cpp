// Asking the machine: the questions of every page, in the pages' order
// where an answer depends on it (a modem status read clears its deltas).
// Nothing is asked that the pages do not ask: no receiver buffer read, no
// CMOS status register C, no CMOS port on a machine the CMOS page finds
// without one, no write but the UART probes the Ports page makes and
// undoes.
#include "capture/capture.h"
#include "console/bytes.h"
#include "pages/common/cmos_read.h"
#include "pages/common/uart_probe.h"

const byte kVectorNumbers[kVectors] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x20, 0x21, 0x24};

namespace {

// What each check of the long tail looks for, by question.
const char *const kNotes[] = {"DESQview",
                              "DESQview version",
                              "pcANYWHERE III",
                              "pcANYWHERE IV",
                              "DOSKey",
                              "SmartDrive",
                              "DISPLAY.SYS",
                              "DISPLAY.SYS pages",
                              "KEYB",
                              "KEYB mapping",
                              "GRAFTABL",
                              "APPEND",
                              "APPEND version",
                              "DoubleDOS",
                              "DOS/4G",
                              "PC-CACHE",
                              "PRINT",
                              "ASSIGN",
                              "DRIVER.SYS",
                              "SHARE",
                              "NLSFUNC",
                              "AVATAR.SYS",
                              "EGA.SYS",
                              "EGA.SYS version",
                              "POWER.EXE",
                              "APM",
                              "10Net",
                              "Connection Manager",
                              "DOS-Net",
                              "EasyNet",
                              "network interrupt"};
static_assert(COUNT(kNotes) == qTailEnd, "a note for every check");

// The registers question q matches on in a scripted answer: bit n for
// register n of CALLREGS order, bit 9 for AH alone.
word Matched(byte q) {
  const QUESTION &k = Questions[q];
  word set = k.more & QAhOnly ? 0x200 : 0x001;
  if (k.more & QRegsMask)
    set = (word)(set | QuestionRegs[(k.more & QRegsMask) - 1].load);
  if (k.more & QEsZero)
    set = (word)(set | 0x100);
  return set;
}

// Questions only the capture asks (the date of the capture, the adapter):
// INT n with AX and BX loaded, everything else as ClearRegs leaves it.
void Query(byte n, CALLREGS &c, word ax, word bx = 0) {
  ClearRegs(c);
  c.ax = ax;
  c.bx = bx;
  intcall(n, &c);
}

// The Ports page's UART probe: the scratch register with 5Ah and A5h (put
// back when changed), the FIFO control register with 01h then 00h, the
// divisor latch under DLAB (the line control put back), then INT 14h.
void AskUart(CAPUART &u, word base, word port) {
  u.base = base;
  u.type = UARTType(base, u.scratch);
  u.divisor = ReadDivisorLatch(base, u.lcr);
  CALLREGS c;
  Load(qSerialStatus, c);
  c.dx = port;
  Issue(qSerialStatus, c);
  u.lsr = (byte)(c.ax >> 8);
  u.msr = (byte)c.ax;
  if (u.type == 1 && u.lcr == 0xFF && u.divisor == 0xFFFF && u.lsr == 0xFF)
    u.type = 0; // every register reads FFh: nothing there
}

void AskSystem(CAPTURE &c) {
  CALLREGS r;
  Query(0x21, r, 0x2A00);
  c.year = r.cx;
  c.month = (byte)(r.dx >> 8);
  c.day = (byte)r.dx;
  Query(0x21, r, 0x2C00);
  c.hour = (byte)(r.cx >> 8);
  c.minute = (byte)r.cx;
  c.second = (byte)(r.dx >> 8);

  Ask(qDosVersion, c.dosver); // for the profile's description
  peekbuf(0xF000, 0xFFF5, c.date, sizeof c.date);
  c.model = peekb(0xF000, 0xFFFE);
  c.submodel = peekb(0xF000, 0xFFFF);
  for (byte i = 0; i < kRomMarks; ++i)
    ReadMark(i, c.marks[i]);
  Ask(qEquipment, r);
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
  Query(0x10, r, 0x1A00);
  c.vga = (byte)r.ax == 0x1A;
  Query(0x10, r, 0x1200, 0x0010);
  c.ega = (byte)r.bx != 0x10;
  c.psp = codeseg();

  Ask(qSysConf, c.sysconf);
  if (!(c.sysconf.flags & 1) && !(c.sysconf.ax >> 8))
    peekbuf(c.sysconf.es, c.sysconf.bx, c.systable, sizeof c.systable);

  peekbuf(0xC000, 0, c.rom, sizeof c.rom);
  const word genoa = peek(0xC000, 0x0037);
  for (byte i = 0; i < sizeof c.genoa; ++i)
    c.genoa[i] = peekb(0xC000, (word)(genoa + i));
  Ask(qVesaPM, c.vesa);

  for (byte i = 0; i < kVectors; ++i)
    c.vectors[i] = getvect(kVectorNumbers[i]);
}

void AskMouse(CAPTURE &c) {
  for (byte i = 0; i < kMsCalls; ++i)
    Ask((byte)(qMsSys + i), c.mouse[i]);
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

  Ask(qEgaRI, c.egari);
  if (c.egari.bx != 0)
    peekbuf(c.egari.es, c.egari.bx, c.egaver, 2);
}

void AskDos(CAPTURE &c) {
  Ask(qMsDos7, c.msdos7);
  // The true version directly after the version call, its answer still
  // in the registers, as the page asks.
  c.truever = c.dosver;
  AskOn(qTrueVersion, c.truever);
  Ask(qBreakFlag, c.brk);
  Ask(qVerifyFlag, c.verify);
  Ask(qWindows, c.windows);

  Load(qCountry, c.country);
  c.country.dx = bufoff(c.countryrec, sizeof c.countryrec);
  Issue(qCountry, c.country);
}

void AskChecks(CAPTURE &c) {
  c.ncalls = 0;
  for (byte q = 0; q < qTailEnd; ++q) {
    CAPCALL &k = c.calls[c.ncalls++];
    k.vec = Questions[q].vec;
    k.set = Matched(q);
    k.note = kNotes[q];
    if (Questions[q].more & QAfter) {
      k.in = c.calls[c.ncalls - 2].out;
      LoadOn(q, k.in);
    } else {
      Load(q, k.in);
    }
    k.out = k.in;
    Issue(q, k.out);
  }
}

void AskMemory(CAPTURE &c) {
  Ask(qA20, c.a20);
  Ask(qHMA, c.hma);
  Ask(qXMS, c.xmscheck);
  if ((byte)c.xmscheck.ax == 0x80) {
    // ES:BX go in as 0000h:0000h: a driver that gives no entry leaves a
    // null address, which is never called.
    Ask(qXMSEntry, c.xmsentry);
    const FARPTR entry = {c.xmsentry.es, c.xmsentry.bx};
    for (byte i = 0; (entry.seg | entry.off) && i < 3; ++i)
      AskAt((byte)(qXMSVersion + i), entry, c.xms[i]);
  }
  c.int67 = getvect(0x67);
  if (c.int67.seg != 0 || c.int67.off != 0) {
    peekbuf(c.int67.seg, 0x000A, c.emsname, sizeof c.emsname);
    const bool ems = Same(c.emsname, "EMMXXXX0", 8);
    for (byte i = 0; ems && i < 4; ++i)
      Ask((byte)(qEMSStatus + i), c.ems[i]);
    Ask(qVCPI, c.vcpi[0]);
    Ask(qVCPIFree, c.vcpi[1]);
  }
  Ask(qDPMIMode, c.dpmi[0]);
  Ask(qDPMI, c.dpmi[1]);

  Load(qDPMS, c.dpms);
  c.dpms.di = bufoff(c.dpmsrec, sizeof c.dpmsrec);
  const word off = c.dpms.di;
  Issue(qDPMS, c.dpms);
  if (c.dpms.es != codeseg() || c.dpms.di != off)
    peekbuf(c.dpms.es, c.dpms.di, c.dpmsrec, sizeof c.dpmsrec);
}

void AskPorts(CAPTURE &c) {
  const word n = SerialPorts(c.equipment);
  for (word i = 0; i < 4 && i < n; ++i)
    if (c.com[i] != 0)
      AskUart(c.uart[i], c.com[i], i);
  c.printers = (byte)ParallelPorts(c.equipment);
  for (byte i = 0; i < c.printers; ++i) {
    CALLREGS r;
    Load(qPrinterStatus, r);
    r.dx = i;
    Issue(qPrinterStatus, r);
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
  Ask(qBootDrive, c.boot);
  for (byte i = 0; i < 4; ++i)
    Ask((byte)(qCDCheck + i), c.cd[i]);
  Ask(qCurDrive, c.current);
  Ask(qFreeSpace, c.space);
  Load(qMedia, c.media);
  c.media.dx = bufoff(c.mediarec, sizeof c.mediarec);
  Issue(qMedia, c.media);
  Load(qCurDir, c.curdir);
  c.curdir.si = bufoff(c.directory, sizeof c.directory);
  Issue(qCurDir, c.curdir);
}

void AskCmos(CAPTURE &c) {
  // The CMOS page leaves the ports alone on a PC, XT or PCjr, known by
  // the model byte alone.
  const bool table = !(c.sysconf.flags & 1) && !(c.sysconf.ax >> 8);
  if (c.model >= 0xFD || c.model == 0xFB)
    return;
  c.cmos_read = 1;
  for (byte i = 0; i < 64; ++i)
    c.cmos[i] = i == 0x0C ? 0 : ReadCMOS(i);
  // The hard disk types read as the page reads them, from the ports.
  const bool ps2 = table && c.systable[2] == 0xF8;
  for (byte d = 0; d < 2; ++d) {
    const byte type = HardDiskType(d, ps2, ReadCMOS);
    if (type != 0 && type < 48)
      peekbuf(0xF000, HardDiskEntry(type), c.disktypes[d], 16);
  }
}

void AskNetwork(CAPTURE &c) {
  Ask(qIPX, c.ipx);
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
