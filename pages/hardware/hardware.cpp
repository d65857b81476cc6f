// The Hardware page: the machine section, then the mouse driver.
#include "pages/hardware/hardware.h"

#include "console/keyboard.h"
#include "console/machine.h"
#include "console/screen.h"
#include "console/shared.h"
#include "pages/common/layout.h"
#include "pages/hardware/machine.h"
#include "shell/gui.h"

namespace {

const char *const MouseTypes[] = {"Unknown", "Bus",  "Serial",
                                  "InPort",  "PS/2", "HP"};
const char *const MouseLanguages[] = {"English", "French",    "Dutch",
                                      "German",  "Swedish",   "Finnish",
                                      "Spanish", "Portugese", "Italian"};
const char *const MouseButtons[] = {"Other than 2", "Unknown", "Two", "Three"};
const char *const MouseCTypes[] = {"Software", "Hardware", "Graphics",
                                   "Graphics"};

// Entry i of a name table of n entries; a value the table does not cover
// shows as "Unknown".
const char *NameOf(const char *const *table, word n, word i) {
  return i < n ? table[i] : "Unknown";
}

#define COUNT(t) (word)(sizeof t / sizeof t[0])

// The settings-file path: at most 128 characters, as DOS paths are; one
// without its zero byte stops there. It is shown from column 50, 30
// characters a row up to column 79, going on at column 50 of the rows
// below, and cut where it would pass the panel's last row (23).
const byte MaxPathChars = 128, PathCol = 50, PathRowChars = 30, LastRow = 23;

// INT 33h with AX, BX and CX loaded, every other register zero.
void Mouse(REGS &r, word ax, word bx = 0, word cx = 0) {
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = r.x.si = r.x.di = 0;
  int86(0x33, &r, &r);
}

} // namespace

void KorvaneHWare::GetHardwareInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(3);
  textbackground(9);
  KorvaneMachine::GetMachineInfo();
  GetProcessorInfo();
  GetMouseInfo();
}

void KorvaneHWare::GetProcessorInfo() {}

void KorvaneHWare::GetMouseInfo() {
  version = 0;
  major = minor = 0;

  REGS r;
  Mouse(r, 0x0070, 0xABCD);
  const word MSysSt = r.x.ax, MSysSeg = r.x.bx, MSysOff = r.x.cx;
  Mouse(r, 0x266C);
  const word LogSt = r.x.bx;
  const byte _major = r.h.ch, _minor = r.h.cl;
  Mouse(r, 0x1F6C);
  const word LogBX = r.x.bx, LogCX = r.x.cx;
  Mouse(r, 0x216C);
  const word LogHnd = r.x.bx;
  Mouse(r, 0x0000);
  const word MsSt = r.x.ax, MsBut = r.x.bx;
  Mouse(r, 0x0024);
  version = r.x.bx;
  const byte MsType = r.h.ch, MsIRQ = r.h.cl;
  Mouse(r, 0x0025);
  const word MsDType = r.x.ax;

  // ES goes in as 0: a driver that does not know the call leaves it so.
  SREGS s;
  s.ds = codeseg();
  s.es = 0;
  r.x.ax = 0x0034;
  r.x.bx = r.x.cx = r.x.dx = r.x.si = r.x.di = 0;
  int86x(0x33, &r, &r, &s);
  const word MsIFSeg = s.es, MsIFOff = r.x.dx;

  Mouse(r, 0x0023);
  const word MsLang = r.x.bx;
  Mouse(r, 0x001B);
  const word MsHSen = r.x.bx, MsVSen = r.x.cx, MsDSSen = r.x.dx;
  Mouse(r, 0x0030);
  const word MsBPoint = r.x.ax;

  s.es = s.ds = codeseg();
  // The EGA Register Interface's query is function FAh. (AX = 00FAh would
  // be a video mode set, which a BIOS without the interface may carry out.)
  r.x.ax = 0xFA00;
  r.x.bx = r.x.cx = r.x.dx = r.x.si = r.x.di = 0;
  int86x(0x10, &r, &r, &s);
  const word EGASup = r.x.bx, EGASeg = s.es, EGAOff = r.x.bx;

  SetXYPosT(16, row);
  ++row;
  SubLabel(" Mousedriver....: ");

  if (MSysSt == 0xABCD && peek(MSysSeg, MSysOff) == 0xABCD &&
      peek(MSysSeg, MSysOff + 8) == 0xABCD) {
    version = peek(peek(MSysSeg, MSysOff + 4), peek(MSysSeg, MSysOff + 2));
    major = version >> 8;
    minor = version & 0xFF;
    cprintf("Mouse Systems V%u.%02u \n", major, minor);
    return;
  }

  if (LogSt == 0x5353) {
    cprintf("Logitech V%u.%02u", _major, _minor);
    if (_major >= 4) {
      SubLabel(", Ballistics: ");
      if (LogBX == 0)
        cprintf("Off");
      else if (LogCX == 1)
        cprintf("Low");
      else if (LogCX == 2)
        cprintf("High");
      else
        cprintf("Unknown");
    }
    SubLabel(", Hand: ");
    cprintf(LogHnd == 0 ? "Right \n" : "Left \n");
    return;
  }

  if (MsSt != 0xFFFF) {
    cprintf("Mouse or mousedriver not installed \n");
    return;
  }

  cprintf("Microsoft V");
  ShowBCD(version);
  if (MsType == 2 || MsType == 3 || MsType == 4 || MsType == 5 || MsType == 7)
    cprintf(", IRQ%02u", MsIRQ);

  SetXYPosT(16, row);
  ++row;
  SubLabel(" Mouse..........: ");
  SubLabel("Type: ");
  cprintf("%s", NameOf(MouseTypes, COUNT(MouseTypes), MsType));
  SubLabel(", Language: ");
  cprintf("%s", NameOf(MouseLanguages, COUNT(MouseLanguages), MsLang));

  SetXYPosT(34, row);
  ++row;
  SubLabel("Buttons: ");
  // The reset reports a two-button mouse as FFFFh.
  cprintf("%s", MsBut == 0xFFFF
                    ? "Two"
                    : NameOf(MouseButtons, COUNT(MouseButtons), MsBut));
  SubLabel(", Hor.speed: ");
  cprintf("%u", MsHSen);
  SubLabel(", Ver.speed: ");
  cprintf("%u", MsVSen);

  SetXYPosT(34, row);
  ++row;
  SubLabel("Dbl speed threshold: ");
  cprintf("%u", MsDSSen);
  SubLabel(", BallPoint: ");
  cprintf(MsBPoint == 0xFFFF ? "No" : "Yes");

  SetXYPosT(34, row);
  ++row;
  if ((version >> 8) >= 7) {
    SubLabel("Driver type: ");
    cprintf((MsDType & 0x8000) ? "Device" : "TSR");
    SubLabel(", Cursor type: ");
    cprintf("%s", MouseCTypes[(MsDType >> 12) & 3]);
  }

  SetXYPosT(34, row);
  ++row;
  SubLabel("EGA register support: ");
  if (EGASup != 0) {
    major = UnBCD(peekb(EGASeg, EGAOff));
    minor = UnBCD(peekb(EGASeg, EGAOff + 1));
    cprintf("V%u.%02u", major, minor);
  } else {
    cprintf("No");
  }

  SetXYPosT(34, row);
  ++row;
  if ((version >> 8) >= 8) {
    SubLabel("INI -file path: ");
    // An answer is a segment other than 0 (what went in) and our own, and
    // a printable text there; anything else shows as "Unknown".
    bool known = MsIFSeg != 0 && MsIFSeg != codeseg();
    byte n = 0;
    while (known && n < MaxPathChars) {
      const byte c = peekb(MsIFSeg, (word)(MsIFOff + n));
      if (c == 0)
        break;
      known = c >= 0x20 && c != 0x7F && c != 0xFF;
      ++n;
    }
    if (!known)
      cprintf("Unknown");
    for (byte i = 0; known && i < n; ++i) {
      if (i != 0 && i % PathRowChars == 0) {
        if (row > LastRow)
          break;
        SetXYPosT(PathCol, row);
        ++row;
      }
      cprintf("%c", peekb(MsIFSeg, (word)(MsIFOff + i)));
    }
  }
}
