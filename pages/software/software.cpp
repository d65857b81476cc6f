#include "pages/software/software.h"

#include "console/access.h"
#include "console/bytes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/shared.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"

namespace {

struct OEMNAME {
  byte Number;
  const char *Name;
};

const OEMNAME OEMTable[] = {
    {0x00, "IBM"},
    {0x01, "Compaq"},
    {0x02, "MS Packaged Product"},
    {0x04, "AT&T"},
    {0x05, "ZDS"},
    {0x06, "Hewlett-Packard"},
    {0x07, "ZDS"},
    {0x0D, "Packard-Bell"},
    {0x16, "DEC"},
    {0x23, "Olivetti"},
    {0x28, "Texas Instruments"},
    {0x29, "Toshiba"},
    {0x33, "Novell"},
    {0x34, "MS Multimedia Systems"},
    {0x35, "MS Multimedia Systems"},
    {0x4D, "Hewlett-Packard"},
    {0x5E, "RxDOS"},
    {0x66, "PhysTechSoft"},
    {0x99, "General Software's Embedded DOS"},
    {0xEE, "DR DOS"},
    {0xEF, "Novell"},
    {0xFD, "FreeDOS"},
    {0xFF, "Microsoft or Phoenix"},
};

const char *const CurDateMsg[3] = {"USA (MM-DD-YY)", "Europe (DD-MM-YY)",
                                   "Japan (YY-MM-DD)"};
const char *const CurFormMsg[4] = {"$100.00", "100.00$", "$ 100.00",
                                   "100.00 $"};

// The page writes on panel rows 3 to 23. When a page goes on on a fresh
// panel, row 23 carries the "Press <Page Down>" prompt, so a line that
// more lines follow may use rows 3 to 22 only; the country section, which
// ends the page, may reach row 23.
const byte LastRowBeforeMore = 22;
const byte LastRow = 23;

// Turns to a fresh panel (after Page Down) unless n rows from `row` on end
// on or above row last.
void NeedRows(byte n, byte last) {
  if (row + n - 1 > last) {
    KorvaneGUI::TurnPage();
    textbackground(9);
  }
}

// A line of the page that more lines follow.
void Line(const char *label) {
  NeedRows(1, LastRowBeforeMore);
  PutLabel(16, label);
}

const char *const Installed = "Installed \n";

// "ON" for 1, "OFF" for 0, nothing for any other value.
void PrintFlag(byte state) {
  if (state == 1)
    cprintf("ON \n");
  else if (state == 0)
    cprintf("OFF \n");
}

} // namespace

const char *KorvaneSWare::OEMName(byte oem) {
  for (word i = 0; i < COUNT(OEMTable); i++)
    if (OEMTable[i].Number == oem)
      return OEMTable[i].Name;
  return "Unknown";
}

void KorvaneSWare::GetOSInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mSoftware);
  GetDOSInfo();
  GetWindowsInfo();
  GetSoftwareInfo();
  GetPowerManInfo();
  GetCountryInfo();
}

void KorvaneSWare::GetDOSInfo() {
  word WIN95Flag = 0;
  byte OEMNumber = 0;
  CALLREGS c;
  version = 0;
  major = 0;
  minor = 0;

  // MS-DOS 7 check: AX comes back 0 under Windows 95's DOS, unchanged
  // where nobody answers.
  Ask(qMsDos7, c);
  WIN95Flag = c.ax;

  Ask(qDosVersion, c);
  OEMNumber = (byte)(c.bx >> 8);

  // True version, with BX as the version call left it: a DOS without this
  // call leaves BX alone and its BL is read as the major number.
  AskOn(qTrueVersion, c);
  version = c.bx;
  major = (byte)c.bx;
  minor = (byte)(c.bx >> 8);

  textbackground(9);
  Line(" Operating System..: ");
  if (major == 0)
    cprintf("DOS \n");
  else if (major == 10)
    cprintf("OS/2 \n");
  else if (major == 20 && (minor == 30 || minor == 40))
    cprintf("OS/2 Warp \n");
  else if (major == 20)
    cprintf("OS/2 \n");
  else if (major == 50 && minor == 5)
    cprintf("Windows NT \n");
  else if (major == 6 && minor == 0 && OEMNumber == 0x00)
    cprintf("IBM DOS version 6.10 \n");
  else if (major == 6 && minor == 16 && OEMNumber == 0xEF)
    cprintf("Novell DOS version 7.00 \n");
  else if (WIN95Flag == 0)
    cprintf("Windows95, MS-DOS V%u.%02u \n", major, minor);
  else {
    cprintf("DOS version: %u.%02u \n", major, minor);
    Line(" OEM number........: ");
    cprintf("%s", OEMName(OEMNumber));
    cprintf(" [%02Xh] \n", OEMNumber);
  }
}

void KorvaneSWare::GetWindowsInfo() {
  word modeflag = 0;
  CALLREGS c;
  version = 0;
  // CX goes in as 0: with no handler the mode reads as 0.
  Ask(qWindows, c);
  version = c.bx;
  modeflag = c.cx;

  textbackground(9);
  if (modeflag == 2 || modeflag == 3) {
    Line(" Microsoft Windows.: ");
    cprintf(modeflag == 2 ? "Version %u.%02u [Standard mode] \n"
                          : "Version %u.%02u [Enhanced mode] \n",
            version >> 8, version & 0xFF);
  }
}

word KorvaneSWare::_GetWindowsInfo() {
  CALLREGS c;
  word modeflag = 0;
  Ask(qWindows, c);
  modeflag = c.cx;
  if (modeflag != 2 && modeflag != 3)
    modeflag = 0;
  return modeflag;
}

void KorvaneSWare::GetSoftwareInfo() {
  byte DESQState = 0;
  word Any3state = 0, Any4state = 0;
  byte dstate = 0;
  word smarts = 0, smartv = 0;
  byte DispState = 0;
  word APage = 0, DPage = 0;
  byte KeybState = 0;
  word KVersion = 0;
  byte KMapState = 0;
  byte GrfState = 0;
  byte ApState = 0;
  word AVersion = 0;
  byte DDOSState = 0;
  byte DOS4GState = 0;
  word KernSegm = 0;
  word PCCacheState = 0, PCCacheSeg = 0, PCCacheVer = 0;
  byte PrintState = 0, AsState = 0, DrvState = 0, ShState = 0, NLSState = 0,
       AvatarState = 0;
  byte CFState = 0, VFState = 0;
  byte EGAState = 0, EGARNo = 0;
  CALLREGS c;
  version = 0;
  major = 0;
  minor = 0;

  // DESQview: "set date" with the letters DESQ, an invalid date that DOS
  // refuses with AL = FFh.
  Ask(qDESQview, c);
  DESQState = (byte)c.ax;
  Ask(qDESQviewVersion, c);
  version = c.bx;

  Ask(qPcAnywhere3, c);
  Any3state = c.ax;
  Ask(qPcAnywhere4, c);
  Any4state = c.ax;
  Ask(qDOSKey, c);
  dstate = (byte)c.ax;

  // SmartDrive answers its version in BP.
  Ask(qSmartDrive, c);
  smarts = c.ax;
  smartv = c.bp;

  // DISPLAY.SYS: the code-page call, then the active and default pages.
  Ask(qDisplaySys, c);
  DispState = (byte)c.ax;
  AskOn(qDisplayPages, c);
  APage = c.bx;
  DPage = c.dx;

  Ask(qKeyb, c);
  KeybState = (byte)c.ax;
  KVersion = c.bx;
  Ask(qKeybMapping, c);
  KMapState = (byte)c.bx;

  Ask(qGraftabl, c);
  GrfState = (byte)c.ax;

  // APPEND and its version (AL major, AH minor).
  Ask(qAppend, c);
  ApState = (byte)c.ax;
  Ask(qAppendVersion, c);
  AVersion = c.ax;

  Ask(qDoubleDOS, c);
  DDOSState = (byte)c.ax;

  // DOS/4G: AL non-zero when loaded, the kernel segment in ES (ES goes in
  // as 0 so that nobody answering leaves no segment).
  Ask(qDOS4G, c);
  DOS4GState = (byte)c.ax;
  KernSegm = c.es;

  // PC-CACHE answers an absolute disk read of drive FFh with SI = 4358h.
  Ask(qPcCache, c);
  PCCacheState = c.si;
  PCCacheSeg = c.cx;
  PCCacheVer = c.dx;

  Ask(qPrint, c);
  PrintState = (byte)c.ax;
  Ask(qAssign, c);
  AsState = (byte)c.ax;
  Ask(qDriverSys, c);
  DrvState = (byte)c.ax;
  Ask(qShare, c);
  ShState = (byte)c.ax;
  Ask(qNlsFunc, c);
  NLSState = (byte)c.ax;

  // AVATAR.SYS: the letters AVATAR in BX, CX, DX.
  Ask(qAvatar, c);
  AvatarState = (byte)c.ax;

  // The break and the verify flag, read before the EGA.SYS calls.
  Ask(qBreakFlag, c);
  CFState = (byte)c.dx;
  Ask(qVerifyFlag, c);
  VFState = (byte)c.ax;

  Ask(qEgaSys, c);
  EGAState = (byte)c.ax;
  Ask(qEgaSysVersion, c);
  major = (byte)(c.cx >> 8);
  minor = (byte)c.cx;
  EGARNo = (byte)c.dx;

  if (DESQState != 0xFF) {
    Line(" DESQview..........: ");
    cprintf("Version: %u.%02u \n", version >> 8, version & 0xFF);
  }
  // FFFFh is pcANYWHERE III resident and active.
  if (Any3state >= 0xFFFC) {
    Line(" pcANYWHERE III....: ");
    if (Any3state == 0xFFFC)
      cprintf("In Automatic mode \n");
    else if (Any3state == 0xFFFD)
      cprintf("In Memory Resident mode \n");
    else if (Any3state == 0xFFFE)
      cprintf("Resident but not active \n");
    else
      cprintf("Resident and active \n");
  }
  if (Any4state == 0x4F4B || Any4state == 0x6F6B) {
    Line(" pcANYWHERE IV/LAN.: ");
    cprintf(Any4state == 0x4F4B ? "Large host resident \n"
                                : "Small host resident \n");
  }
  if (dstate != 0) {
    Line(" DOSKey............: ");
    cprintf("%s", Installed);
  }
  if (smarts == 0xBABE) {
    Line(" SmartDrive........: ");
    cprintf("Version: %u.%02u \n", smartv >> 8, smartv & 0xFF);
  }
  if (DispState == 0xFF) {
    Line(" DISPLAY.SYS.......: ");
    cprintf("Active CP: %u, Default CP: %u \n", APage, DPage);
  }
  if (KeybState == 0xFF) {
    Line(" KEYB.COM..........: ");
    cprintf("Version: %u.%02u", KVersion >> 8, KVersion & 0xFF);
    if (KMapState == 0x00)
      cprintf(", US kbd \n");
    else if (KMapState == 0xFF)
      cprintf(", NonUS kbd \n");
  }
  if (GrfState == 0xFF) {
    Line(" GRAFTABL.COM......: ");
    cprintf("%s", Installed);
  }
  if (ApState == 0xFF) {
    Line(" APPEND............: ");
    cprintf("Version: %u.%02u \n", AVersion & 0xFF, AVersion >> 8);
  }
  if (DDOSState != 0) {
    Line(" DoubleDOS.........: ");
    if (DDOSState == 1)
      cprintf("Running in visible DoubleDOS partition");
    else if (DDOSState == 2)
      cprintf("Running in invisible DoubleDOS partition");
  }
  if (DOS4GState != 0 && KernSegm != 0) {
    Line(" DOS/4G............: ");
    cprintf("Installed, segment of kernel: %04Xh \n", KernSegm);
  }
  if (PCCacheState == 0x6378) {
    Line(" PC-CACHE.SYS......: ");
    cprintf("Version: %u.%02u, Segment: %04Xh \n", PCCacheVer >> 8,
            PCCacheVer & 0xFF, PCCacheSeg);
  }
  if (PrintState == 0xFF) {
    Line(" PRINT.............: ");
    cprintf("%s", Installed);
  }
  if (AsState == 0xFF) {
    Line(" ASSIGN............: ");
    cprintf("%s", Installed);
  }
  if (DrvState == 0xFF) {
    Line(" DRIVER.SYS........: ");
    cprintf("%s", Installed);
  }
  if (ShState == 0xFF) {
    Line(" SHARE.............: ");
    cprintf("%s", Installed);
  }
  if (NLSState == 0xFF) {
    Line(" NLSFUNC.COM.......: ");
    cprintf("%s", Installed);
  }
  if (AvatarState == 0xFF) {
    Line(" AVATAR.SYS........: ");
    cprintf("%s", Installed);
  }
  if (EGAState == 0xFF) {
    Line(" EGA.SYS...........: ");
    cprintf("V%u.%02u r%u \n", major, minor, EGARNo);
  }
  Line(" Verify flag.......: ");
  PrintFlag(VFState);
  Line(" Break flag........: ");
  PrintFlag(CFState);
}

void KorvaneSWare::GetPowerManInfo() {
  word PMState = 0, APMVersion = 0, APMStr = 0, APMCFlagSt = 0;
  CALLREGS c;
  version = 0;
  major = 0;
  minor = 0;

  Ask(qPowerExe, c);
  version = c.ax;
  PMState = c.bx;

  Ask(qAPM, c);
  APMVersion = c.ax;
  APMStr = c.bx;
  if (c.flags & 1)
    APMCFlagSt = 1;

  if (PMState == 0x504D) {
    Line(" POWER.EXE.........: ");
    cprintf("Version: %u.%02u \n", version >> 8, version & 0xFF);
  }
  if (APMCFlagSt == 0 && APMStr == 0x504D) {
    Line(" APM...............: ");
    cprintf("Version: ");
    ShowBCD(APMVersion);
  }
}

void KorvaneSWare::GetCountryInfo() {
  // Zeroed: a DOS may report success without filling the record.
  COUNTRYINFO CountryInfo = {};
  word countrycflag = 0;
  char symbol[sizeof CountryInfo.CurSymbolStr + 1];

  Load(qCountry, inregs, segregs);
  inregs.x.dx = bufoff(&CountryInfo, sizeof CountryInfo);
  int86x(Vector(qCountry), &inregs, &outregs, &segregs);
  countrycflag = outregs.x.bx;

  if (outregs.x.cflag) {
    NeedRows(1, LastRow);
    SetXYPosT(16, row);
    textcolor(7);
    cprintf(" Country spec.info.: ");
    textcolor(13);
    cprintf("Can't get country info - Error [%04Xh]", outregs.x.ax);
    return;
  }

  // Ten rows, kept on one panel; the first shares the section label's row.
  NeedRows(10, LastRow);
  SetXYPosT(16, row);
  textcolor(7);
  cprintf(" Country spec.info.: ");
  textcolor(13);

  PutLabel(36, " Country           : ");
  cprintf("%s", CountryName(countrycflag));
  PutLabel(36, " Thousand separator: ");
  cprintf("%c \n", Shown(CountryInfo.ThousandSep[0]));
  PutLabel(36, " Desimal separator : ");
  cprintf("%c \n", Shown(CountryInfo.DecimalSep[0]));
  PutLabel(36, " Date separator    : ");
  cprintf("%c \n", Shown(CountryInfo.DateSep[0]));
  PutLabel(36, " Time separator    : ");
  cprintf("%c \n", Shown(CountryInfo.TimeSep[0]));
  PutLabel(36, " Datalist separator: ");
  cprintf("%c \n", Shown(CountryInfo.DataListSep[0]));

  // Formats without a text of their own show their number.
  PutLabel(36, " Date format       : ");
  if (CountryInfo.DateFormat < COUNT(CurDateMsg))
    cprintf("%s", CurDateMsg[CountryInfo.DateFormat]);
  else
    cprintf("Unknown [%04Xh]", CountryInfo.DateFormat);
  PutLabel(36, " Time format       : ");
  cprintf((CountryInfo.TimeFormat & 1) ? "24-hour clock \n"
                                       : "12-hour clock \n");
  PutLabel(36, " Currency format   : ");
  if (CountryInfo.CurForm < COUNT(CurFormMsg))
    cprintf("%s", CurFormMsg[CountryInfo.CurForm]);
  else
    cprintf("Unknown [%02Xh]", CountryInfo.CurForm);

  // The symbol field holds at most five characters; one that DOS left
  // without its terminating zero is shown no further than the field.
  PutLabel(36, " Currency symbol   : ");
  for (word i = 0; i < sizeof CountryInfo.CurSymbolStr; i++)
    symbol[i] = CountryInfo.CurSymbolStr[i];
  symbol[sizeof CountryInfo.CurSymbolStr] = 0;
  CutAtControl(symbol);
  cprintf("%s", symbol);
}
