// Asking the machine: the questions of every page, in the pages' order
// where an answer depends on it (a modem status read clears its deltas).
// Nothing is asked that the pages do not ask: no receiver buffer read, no
// CMOS status register C, no CMOS port on a machine the CMOS page finds
// without one, no write but the UART probes the Ports page makes and
// undoes.
#include "capture/capture.h"
#include "console/bytes.h"
#include "pages/common/cmos_read.h"
#include "pages/common/ems_check.h"
#include "pages/common/uart_probe.h"

const byte kVectorNumbers[kVectors] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x20, 0x21, 0x24};

namespace {

// Asks q and keeps its answer under it: on a cleared block, or on the
// answer of the row before it (a row asked directly after that one).
CALLREGS &Record(CAPTURE &c, QUESTIONROW q) {
  CALLREGS &r = Answer(c, q);
  if (Questions[q].more & QAfter) {
    r = c.answers[q - 1];
    AskOn(q, r);
  } else {
    Ask(q, r);
  }
  return r;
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

  Record(c, qDosVersion); // for the profile's description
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

  const CALLREGS &s = Record(c, qSysConf);
  if (!(s.flags & 1) && !(s.ax >> 8))
    peekbuf(s.es, s.bx, c.systable, sizeof c.systable);

  peekbuf(0xC000, 0, c.rom, sizeof c.rom);
  const word genoa = peek(0xC000, 0x0037);
  for (byte i = 0; i < sizeof c.genoa; ++i)
    c.genoa[i] = peekb(0xC000, (word)(genoa + i));
  Record(c, qVesaPM);

  for (byte i = 0; i < kVectors; ++i)
    c.vectors[i] = getvect(kVectorNumbers[i]);
}

void AskMouse(CAPTURE &c) {
  for (byte q = qMsSys; q < qMouseEnd; ++q)
    Record(c, (QUESTIONROW)q);
  const CALLREGS &s = Answer(c, qMsSys);
  if (s.ax == 0xABCD) {
    peekbuf(s.bx, s.cx, c.msys, sizeof c.msys);
    c.msys_version =
        peek(peek(s.bx, (word)(s.cx + 4)), peek(s.bx, (word)(s.cx + 2)));
  }
  const CALLREGS &p = Answer(c, qMsIni);
  if (p.es != 0 && p.es != codeseg())
    for (byte i = 0; i < sizeof c.inipath; ++i)
      c.inipath[i] = peekb(p.es, (word)(p.dx + i));

  const CALLREGS &e = Record(c, qEgaRI);
  if (e.bx != 0)
    peekbuf(e.es, e.bx, c.egaver, 2);
}

void AskDos(CAPTURE &c) {
  Record(c, qMsDos7);
  // The true version on the version call's answer, as the page asks.
  Record(c, qTrueVersion);
  Record(c, qBreakFlag);
  Record(c, qVerifyFlag);
  Record(c, qWindows);

  CALLREGS &k = Answer(c, qCountry);
  Load(qCountry, k);
  k.dx = bufoff(c.countryrec, sizeof c.countryrec);
  Issue(qCountry, k);
}

void AskChecks(CAPTURE &c) {
  for (byte q = 0; q < qTailEnd; ++q)
    Record(c, (QUESTIONROW)q);
}

void AskMemory(CAPTURE &c) {
  Record(c, qA20);
  Record(c, qHMA);
  if ((byte)Record(c, qXMS).ax == 0x80) {
    // ES:BX go in as 0000h:0000h: a driver that gives no entry leaves a
    // null address, which is never called.
    const CALLREGS &x = Record(c, qXMSEntry);
    const FARPTR entry = {x.es, x.bx};
    if (entry.seg | entry.off) {
      AskAt(qXMSVersion, entry, Answer(c, qXMSVersion));
      AskAt(qXMSA20, entry, Answer(c, qXMSA20));
      AskAt(qXMSFree, entry, Answer(c, qXMSFree));
    }
  }
  c.int67 = getvect(0x67);
  const bool ems = EmsPresent(c.int67, c.emsname);
  if (Int67Set(c.int67)) {
    if (ems) {
      Record(c, qEMSStatus);
      Record(c, qEMSFrame);
      Record(c, qEMSPages);
      Record(c, qEMSVersion);
    }
    Record(c, qVCPI);
    Record(c, qVCPIFree);
  }
  Record(c, qDPMIMode);
  Record(c, qDPMI);

  CALLREGS &d = Answer(c, qDPMS);
  Load(qDPMS, d);
  d.di = bufoff(c.dpmsrec, sizeof c.dpmsrec);
  const word off = d.di;
  Issue(qDPMS, d);
  if (d.es != codeseg() || d.di != off)
    peekbuf(d.es, d.di, c.dpmsrec, sizeof c.dpmsrec);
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
  Record(c, qBootDrive);
  Record(c, qCDCheck);
  Record(c, qCDVersion);
  Record(c, qCorelCDX);
  Record(c, qCDDrives);
  Record(c, qCurDrive);
  Record(c, qFreeSpace);
  CALLREGS &m = Answer(c, qMedia);
  Load(qMedia, m);
  m.dx = bufoff(c.mediarec, sizeof c.mediarec);
  Issue(qMedia, m);
  CALLREGS &d = Answer(c, qCurDir);
  Load(qCurDir, d);
  d.si = bufoff(c.directory, sizeof c.directory);
  Issue(qCurDir, d);
}

void AskCmos(CAPTURE &c) {
  // The CMOS page leaves the ports alone on a PC, XT or PCjr, known by
  // the model byte alone.
  const CALLREGS &s = Answer(c, qSysConf);
  const bool table = !(s.flags & 1) && !(s.ax >> 8);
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
  const CALLREGS &x = Record(c, qIPX);
  if ((byte)x.ax == 0xFF)
    peekbuf(x.es, x.bx, c.ipxver, 2);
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
