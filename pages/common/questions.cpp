#include "pages/common/questions.h"

#include "console/bytes.h"

namespace {

// Rows of QuestionRegs, named; a QUESTION's `more` holds the row + 1.
enum {
  rDESQ = 1,
  rDESQVer,
  rAny4,
  rSmartDrv,
  rDOS4G,
  rPcCache,
  rAvatar,
  rBX0,
  r10Net,
  rConMan,
  rDX0,
  rMsSys,
  rBXCX0,
  rCX0,
  rDPMS,
};

} // namespace

// load, BX, CX, DX, SI.
constexpr QUESTIONREGS QuestionRegs[] = {
    {QCX | QDX, 0, 0x4445, 0x5351, 0},            // rDESQ: "DESQ"
    {QBX | QCX | QDX, 0, 0x4445, 0x5351, 0},      // rDESQVer
    {QBX | QCX | QDX, 0x4D41, 0x7063, 0x4157, 0}, // rAny4
    {QBX | QCX, 0, 0xEBAB, 0, 0},                 // rSmartDrv
    {QDX, 0, 0, 0x0078, 0},                       // rDOS4G
    {QSI, 0, 0, 0, 0x4358},                       // rPcCache: "CX"
    {QBX | QCX | QDX, 0x4156, 0x4154, 0x4152, 0}, // rAvatar: "AVATAR"
    {QBX, 0, 0, 0, 0},                            // rBX0
    {QCX, 0, 0xF041, 0, 0},                       // r10Net
    {QBX, 0xFFFF, 0, 0, 0},                       // rConMan
    {QDX, 0, 0, 0, 0},                            // rDX0
    {QBX, 0xABCD, 0, 0, 0},                       // rMsSys
    {QBX | QCX, 0, 0, 0, 0},                      // rBXCX0
    {QCX, 0, 0, 0, 0},                            // rCX0
    {QBX | QCX | QDX, 0, 0x4450, 0x4D53, 0},      // rDPMS: "DPMS"
};
static_assert(COUNT(QuestionRegs) == rDPMS, "a row for every name");

namespace {

// LoadOn loads all four registers of a row: a register the row does not
// name must be 0, as ClearRegs leaves it, for the bits (which the capture
// records as the registers a question is matched on) to say what goes in.
constexpr bool UnnamedRegistersZero() {
  for (const QUESTIONREGS &m : QuestionRegs)
    if ((m.load & ~(QBX | QCX | QDX | QSI)) || (!(m.load & QBX) && m.bx) ||
        (!(m.load & QCX) && m.cx) || (!(m.load & QDX) && m.dx) ||
        (!(m.load & QSI) && m.si))
      return false;
  return true;
}
static_assert(UnnamedRegistersZero(), "a register a row loads is named");

} // namespace

// vec, more, AX; then what the page reads back.
constexpr QUESTION Questions[kQuestions] = {
    {0x21, rDESQ, 0x2B00},             // DESQview: AL not FFh
    {0x21, rDESQVer, 0x2B01},          // DESQview version: BX
    {0x16, QAhOnly, 0x7900},           // pcANYWHERE III: AX
    {0x21, rAny4, 0x2B44},             // pcANYWHERE IV/LAN: AX
    {0x2F, 0, 0x4800},                 // DOSKey: AL
    {0x2F, rSmartDrv, 0x4A10},         // SmartDrive: AX BABEh, version in BP
    {0x21, 0, 0x6601},                 // DISPLAY.SYS (code page): AL
    {0x2F, QAfter, 0xAD02},            // DISPLAY.SYS pages: BX, DX (6601h's)
    {0x2F, 0, 0xAD80},                 // KEYB: AL, version in BX
    {0x2F, 0, 0xAD83},                 // KEYB mapping: BL
    {0x2F, 0, 0xB000},                 // GRAFTABL: AL
    {0x2F, 0, 0xB700},                 // APPEND: AL
    {0x2F, 0, 0xB702},                 // APPEND version: AX
    {0x21, 0, 0xE400},                 // DoubleDOS: AL
    {0x21, rDOS4G | QEsZero, 0xFF00},  // DOS/4G: AL, kernel segment in ES
    {0x25, rPcCache, 0x00FF},          // PC-CACHE: SI, CX, DX
    {0x2F, 0, 0x0100},                 // PRINT: AL
    {0x2F, 0, 0x0600},                 // ASSIGN: AL
    {0x2F, 0, 0x0800},                 // DRIVER.SYS: AL
    {0x2F, 0, 0x1000},                 // SHARE: AL
    {0x2F, 0, 0x1400},                 // NLSFUNC: AL
    {0x2F, rAvatar, 0x1A00},           // AVATAR.SYS: AL
    {0x2F, 0, 0xBC00},                 // EGA.SYS: AL
    {0x2F, 0, 0xBC06},                 // EGA.SYS version: CH, CL, DL
    {0x2F, 0, 0x5400},                 // POWER.EXE: AX, BX
    {0x15, rBX0, 0x5300},              // APM: AX, BX, carry
    {0x2F, r10Net, 0xB800},            // 10Net: AL, BX
    {0x14, rConMan | QAhOnly, 0x6F00}, // Connection Manager: BX
    {0x2A, rDX0, 0x4147},              // DOS-Net: DX
    {0x2F, 0, 0x8000},                 // EasyNet: AL
    {0x2A, QAhOnly, 0x0000},           // network interrupt: AH

    {0x33, rMsSys, 0x0070},  // Mouse Systems: AX, BX:CX
    {0x33, rBXCX0, 0x266C},  // Logitech version: BX, CX
    {0x33, rBXCX0, 0x1F6C},  // Logitech ballistics: BX, CX
    {0x33, rBX0, 0x216C},    // Logitech hand: BX
    {0x33, 0, 0x0000},       // reset: AX, BX
    {0x33, 0, 0x0024},       // version: BX, CX
    {0x33, 0, 0x0025},       // driver information: AX
    {0x33, QEsZero, 0x0034}, // settings-file path: ES:DX
    {0x33, 0, 0x0023},       // language: BX
    {0x33, 0, 0x001B},       // speeds: BX, CX, DX
    {0x33, 0, 0x0030},       // BallPoint: AX
    {0x10, 0, 0xFA00},       // EGA Register Interface: ES:BX

    {0x2F, 0, 0x4A33},      // MS-DOS 7: AX
    {0x21, 0, 0x3000},      // DOS version: BH (OEM)
    {0x21, QAfter, 0x3306}, // true version: BX (3000h's when unanswered)
    {0x21, 0, 0x3300},      // break flag: DL
    {0x21, 0, 0x5400},      // verify flag: AL
    {0x2F, rCX0, 0x160A},   // Windows: BX, CX
    {0x21, 0, 0x3800},      // country, DS:DX the record: BX, carry, AX

    {0x2F, 0, 0x4308},       // A20 handler: AL, BX
    {0x2F, 0, 0x4A01},       // HMA: BX, ES:DI
    {0x2F, 0, 0x4300},       // XMS driver: AL 80h
    {0x2F, QEsZero, 0x4310}, // XMS entry: ES:BX
    {0x67, 0, 0x4000},       // EMS status: AH
    {0x67, 0, 0x4100},       // EMS page frame: BX
    {0x67, 0, 0x4200},       // EMS pages: BX, DX
    {0x67, 0, 0x4600},       // EMS version: AL
    {0x67, 0, 0xDE00},       // VCPI: AH, BX
    {0x67, 0, 0xDE03},       // VCPI free pages: DX
    {0x2F, 0, 0x1686},       // DPMI mode: AX
    {0x2F, 0, 0x1687},       // DPMI: AX, CL, DX, ES:DI
    {0x2F, rDPMS, 0x43E0},   // DPMS, ES:DI the record

    {0x21, 0, 0x3305},    // boot drive: DL
    {0x2F, 0, 0x1100},    // CD-ROM extension: AL
    {0x2F, 0, 0x150C},    // its version: BX
    {0x2F, rBX0, 0x15FF}, // CORELCDX: BX
    {0x2F, rBX0, 0x1500}, // CD-ROM drives: BX, CX
    {0x21, 0, 0x1900},    // current drive: AL
    {0x21, 0, 0x3600},    // free space, DL the drive: AX, BX, CX, DX
    {0x21, 0, 0x6900},    // media, BL the drive, DS:DX the record
    {0x21, 0, 0x4700},    // directory, DL the drive, DS:SI the buffer

    {0x15, 0, 0xC000},    // configuration: carry, AH, ES:BX
    {0x10, rBX0, 0x4F10}, // VESA power management: AH, BL
    {0x11, 0, 0x0000},    // equipment: AX
    {0x14, 0, 0x0300},    // serial status, DX the port: AH, AL
    {0x17, 0, 0x0200},    // printer status, DX the port: AH
    {0x2F, 0, 0x7A00},    // IPX: AL, ES:BX

    {0x00, 0, 0x0000}, // XMS version: AX, BX
    {0x00, 0, 0x0700}, // XMS A20 state
    {0x00, 0, 0x0800}, // XMS free memory: AX, DX, BL
};

namespace {

// An interrupt question names its vector (0 would raise the divide
// fault); a far call has none.
constexpr bool VectorsNamed() {
  for (word q = 0; q < kQuestions; ++q)
    if ((q < kIntQuestions) != (Questions[q].vec != 0))
      return false;
  return true;
}
static_assert(VectorsNamed(),
              "a vector for interrupt rows, none for far calls");

// A row's registers are a row of QuestionRegs. A row asked on the answer
// of the row before it has one before it, and loads AX alone, so that
// the others come back as that answer left them.
constexpr bool RowsLoadSound() {
  for (word q = 0; q < kQuestions; ++q) {
    const byte more = Questions[q].more;
    if ((more & QRegsMask) > COUNT(QuestionRegs) ||
        ((more & QAfter) && (q == 0 || (more & QRegsMask))))
      return false;
  }
  return true;
}
static_assert(RowsLoadSound(),
              "registers a row has; AX alone on the answer before");

} // namespace

void LoadOn(byte q, CALLREGS &c) {
  const QUESTION &k = Questions[q];
  c.ax = k.ax;
  if (k.more & QEsZero)
    c.es = 0;
  if (k.more & QRegsMask) {
    const QUESTIONREGS &m = QuestionRegs[(k.more & QRegsMask) - 1];
    c.bx = m.bx;
    c.cx = m.cx;
    c.dx = m.dx;
    c.si = m.si;
  }
}

void Load(byte q, CALLREGS &c) {
  ClearRegs(c);
  LoadOn(q, c);
}

void Load(byte q, REGS &r, SREGS &s) {
  CALLREGS c;
  Load(q, c);
  r.x.ax = c.ax;
  r.x.bx = c.bx;
  r.x.cx = c.cx;
  r.x.dx = c.dx;
  r.x.si = c.si;
  r.x.di = c.di;
  r.x.cflag = r.x.flags = 0;
  s.ds = c.ds;
  s.es = c.es;
  s.cs = s.ss = 0;
}

void Issue(QUESTIONROW q, CALLREGS &c) { intcall(Questions[q].vec, &c); }

void AskOn(QUESTIONROW q, CALLREGS &c) {
  LoadOn(q, c);
  Issue(q, c);
}

void Ask(QUESTIONROW q, CALLREGS &c) {
  Load(q, c);
  Issue(q, c);
}

void AskAt(FARROW q, FARPTR entry, CALLREGS &c) {
  Load(q, c);
  farcall(entry.seg, entry.off, &c);
}
