// The Hardware page: the machine section, then the mouse driver.
#include "pages/hardware/hardware.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/shared.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"
#include "pages/hardware/identify.h"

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

// The settings-file path: at most 128 characters, as DOS paths are; one
// without its zero byte stops there. It is shown from column 50, 30
// characters a row up to column 79, going on at column 50 of the rows
// below, and cut where it would pass the panel's last row (23).
const byte MaxPathChars = 128, PathCol = 50, PathRowChars = 30;

} // namespace

void KorvaneHWare::GetHardwareInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mHardware);
  textbackground(9);
  KorvaneMachine::GetMachineInfo();
  GetProcessorInfo();
  GetMouseInfo();
}

void KorvaneHWare::GetProcessorInfo() {}

void KorvaneHWare::GetMouseInfo() {
  version = 0;
  major = minor = 0;

  CALLREGS c;
  Ask(qMsSys, c);
  const word MSysSt = c.ax, MSysSeg = c.bx, MSysOff = c.cx;
  Ask(qMsLog, c);
  const word LogSt = c.bx;
  const byte _major = (byte)(c.cx >> 8), _minor = (byte)c.cx;
  Ask(qMsBal, c);
  const word LogBX = c.bx, LogCX = c.cx;
  Ask(qMsHand, c);
  const word LogHnd = c.bx;
  Ask(qMsReset, c);
  const word MsSt = c.ax, MsBut = c.bx;
  Ask(qMsVer, c);
  version = c.bx;
  const byte MsType = (byte)(c.cx >> 8), MsIRQ = (byte)c.cx;
  Ask(qMsType, c);
  const word MsDType = c.ax;
  // ES goes in as 0: a driver that does not know the call leaves it so.
  Ask(qMsIni, c);
  const word MsIFSeg = c.es, MsIFOff = c.dx;
  Ask(qMsLang, c);
  const word MsLang = c.bx;
  Ask(qMsSpeed, c);
  const word MsHSen = c.bx, MsVSen = c.cx, MsDSSen = c.dx;
  Ask(qMsBall, c);
  const word MsBPoint = c.ax;

  // The EGA Register Interface's query is function FAh. (AX = 00FAh would
  // be a video mode set, which a BIOS without the interface may carry out.)
  Ask(qEgaRI, c);
  const word EGASup = c.bx, EGASeg = c.es, EGAOff = c.bx;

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
    char path[MaxPathChars];
    byte n = 0;
    while (known && n < MaxPathChars) {
      const byte c = peekb(MsIFSeg, (word)(MsIFOff + n));
      if (c == 0)
        break;
      known = c >= 0x20 && c != 0x7F && c != 0xFF;
      path[n++] = (char)c;
    }
    if (!known)
      cprintf("Unknown");
    else
      PutWrapped(path, n, PathCol, PathRowChars);
  }
}
