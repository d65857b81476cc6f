#include "pages/memory/memory.h"

#include "console/access.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/shared.h"
#include "pages/common/ems_check.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"
#include "pages/ports/ports.h"

namespace {

const char *const A20SwitchMsg[3] = {"Medium", "Fast", "Slow"};
const char *const DPMICPU[5] = {"?????", "?????", "80286", "80386", "80486"};

// The XMS error codes and, in the same order, their messages, one after
// the other with a NUL after each.
const byte XMSErrCodes[] = {0x00, 0x80, 0x81, 0x82, 0x8E, 0x8F, 0x90,
                            0x91, 0x92, 0x93, 0x94, 0xA0, 0xA1, 0xA2,
                            0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
                            0xAA, 0xAB, 0xAC, 0xAD, 0xB0, 0xB1, 0xB2};
const char XMSErrTexts[] =
    "Successful\0"
    "Function not implemented\0"
    "Vdisk was detected\0"
    "An A20 error occurred\0"
    "A general driver error\0"
    "Unrecoverable driver error\0"
    "HMA does not exist or is not managed by XMS provider\0"
    "HMA is already in use\0"
    "DX is less than the /HMAMIN= parameter\0"
    "HMA is not allocated\0"
    "A20 line still enabled\0"
    "All extended memory is allocated\0"
    "All available extended memory handles are allocated\0"
    "Invalid handle\0"
    "Source handle is invalid\0"
    "Source offset is invalid\0"
    "Destination handle is invalid\0"
    "Destination offset is invalid\0"
    "Length is invalid\0"
    "Move has an invalid overlap\0"
    "Parity error occurred\0"
    "Block is not locked\0"
    "Block is locked\0"
    "Block lock count overflowed\0"
    "Lock failed\0"
    "Only a smaller UMB is available\0"
    "No UMB's are available\0"
    "UMB segment number is invalid";

const char NotInstalled[] = "Not installed \n";

// Whether interrupt 67h points nowhere (0000h:0000h).
bool NoInt67() { return !Int67Set(getvect(0x67)); }

} // namespace

const char *KorvaneMem::XMSErrorText(byte code) {
  const char *p = XMSErrTexts;
  for (word i = 0; i < sizeof XMSErrCodes; i++) {
    if (XMSErrCodes[i] == code)
      return p;
    while (*p)
      p++;
    p++;
  }
  return nullptr;
}

void KorvaneMem::GetMemoryInfo() {
  row = 3;
  KorvaneGUI::PutCaptionAndMsg(mMemory);
  textbackground(9);
  GetA20HandlerInfo();
  GetXMSMemInfo();
  GetEMSMemInfo();
  GetVCPIInfo();
  GetDPMIInfo();
  GetDPMSInfo();
}

void KorvaneMem::GetA20HandlerInfo() {
  byte A20State = 0, hnum = 0, A20Switch = 0;
  word FreeHMA = 0, HMASeg = 0, HMAOff = 0;
  CALLREGS c;

  Ask(qA20, c);
  A20State = (byte)c.ax;
  hnum = (byte)c.bx;
  A20Switch = (byte)(c.bx >> 8);

  // DOS 5 and later answer with the free bytes in BX; an older DOS leaves
  // BX as it went in, 0, which reads as not using the HMA.
  Ask(qHMA, c);
  FreeHMA = c.bx;
  HMASeg = c.es;
  HMAOff = c.di;

  // Bit 8 of the equipment word is clear when the machine has DMA.
  PutLabel(16, " DMA support............: ");
  cprintf((KorvanePorts::BIOSEquipW() & 0x0100) ? "Disabled" : "Enabled");

  PutLabel(16, " Conventional memory....: Total: ");
  cprintf("%uKB", peek(0x40, 0x13));

  if (A20State == 0x43) {
    PutLabel(16, " A20 handler............: Handler number: ");
    cprintf("%u [%s] \n", hnum,
            A20Switch < 3 ? A20SwitchMsg[A20Switch] : "Unknown");
  }

  SetXYPosT(16, row);
  textcolor(7);
  cprintf(" High Memory Area (HMA).: ");
  if (FreeHMA != 0) {
    PutLabel(42, "Available memory: ");
    cprintf("%uB \n", FreeHMA);
    PutLabel(42, "Start address: ");
    cprintf("%04Xh:%04Xh \n", HMASeg, HMAOff);
  } else {
    textcolor(13);
    cprintf("DOS is not using HMA \n");
    row++;
  }
}

byte KorvaneMem::ChkXMSMem() {
  CALLREGS c;
  Ask(qXMS, c);
  return (byte)c.ax == 0x80 ? 1 : 0;
}

void KorvaneMem::GetXMSMemInfo() {
  FARPTR XMSCallAddress = {0, 0};
  word XMSVersion = 0, DrvVersion = 0, AllMem = 0, FreeMem = 0;
  byte errcode = 0;
  CALLREGS c;

  PutLabel(16, " Extended memory (XMS)..: ");
  // The entry point is asked for only when the driver answers; ES:BX go
  // in as 0000h:0000h, so a driver that does not give its entry leaves a
  // null address, which is never called: the IVT holds no code.
  Load(qXMSEntry, c);
  if (ChkXMSMem() == 1)
    Issue(qXMSEntry, c);
  XMSCallAddress.seg = c.es;
  XMSCallAddress.off = c.bx;
  if ((XMSCallAddress.seg | XMSCallAddress.off) == 0) {
    cprintf("Not installed");
    return;
  }

  AskAt(qXMSVersion, XMSCallAddress, c);
  XMSVersion = c.ax;
  DrvVersion = c.bx;
  AskAt(qXMSA20, XMSCallAddress, c); // asked, not shown
  AskAt(qXMSFree, XMSCallAddress, c);
  FreeMem = c.ax;
  AllMem = c.dx;
  errcode = (byte)c.bx;

  if (errcode == 0x80 || errcode == 0x81 || errcode == 0xA0) {
    cprintf("%s", XMSErrorText(errcode));
    return;
  }
  SubLabel("Total: ");
  cprintf("%uKB \n", AllMem);
  PutLabel(42, "Largest block: ");
  cprintf("%uKB", FreeMem);
  PutLabel(42, "XMS version: ");
  ShowBCD(XMSVersion);
  PutLabel(42, "XMM version: ");
  ShowBCD(DrvVersion);
}

// The manager is asked for its status only behind its header.
byte KorvaneMem::ChkEMSMem() {
  char name[8];
  if (!EmsPresent(getvect(0x67), name))
    return 0;
  CALLREGS c;
  Ask(qEMSStatus, c);
  return (c.ax >> 8) == 0 ? 1 : 0;
}

void KorvaneMem::GetEMSMemInfo() {
  word PageFrame = 0, AllPages = 0, FreePages = 0;
  byte EMMVersion = 0;
  CALLREGS c;
  major = 0;
  minor = 0;

  PutLabel(16, " Expanded memory (EMS)..: ");
  if (ChkEMSMem() != 1) {
    cprintf("Not installed");
    return;
  }
  Ask(qEMSFrame, c);
  PageFrame = c.bx;
  Ask(qEMSPages, c);
  FreePages = c.bx;
  AllPages = c.dx;
  Ask(qEMSVersion, c);
  EMMVersion = (byte)c.ax;
  major = (byte)(EMMVersion >> 4);
  minor = (byte)(EMMVersion & 0x0F);

  // Pages of 16 KB: 4096 of them are 65536 KB, more than a word holds.
  SubLabel("Total: ");
  cprintf("%luKB \n", (dword)AllPages * 16);
  PutLabel(42, "Available: ");
  cprintf("%luKB \n", (dword)FreePages * 16);
  PutLabel(42, "EMM version: ");
  cprintf("%u.%02u \n", major, minor);
  PutLabel(42, "Page frame: ");
  cprintf("%04Xh \n", PageFrame);
}

void KorvaneMem::GetVCPIInfo() {
  byte VCPIState = 0;
  word FreePages = 0;
  CALLREGS c;
  major = 0;
  minor = 0;
  version = 0;

  PutLabel(16, " VCPI...................: ");
  if (NoInt67()) {
    cprintf(NotInstalled);
    return;
  }
  Ask(qVCPI, c);
  VCPIState = (byte)(c.ax >> 8);
  version = c.bx;
  Ask(qVCPIFree, c);
  FreePages = c.dx;

  if (VCPIState != 0) {
    cprintf(NotInstalled);
    return;
  }
  SubLabel("Version: ");
  cprintf("%u.%02u \n", version >> 8, version & 0xFF);
  PutLabel(42, "Available: ");
  cprintf("%luKB \n", (dword)FreePages * 4);
}

void KorvaneMem::GetDPMIInfo() {
  word DPMIMode = 0, DPMIState = 0, SwitchSeg = 0, SwitchOff = 0;
  byte cpu = 0;
  CALLREGS c;
  version = 0;

  SetXYPosT(16, row);
  row++;
  textcolor(7);
  cprintf(" DPMI server............: ");

  Ask(qDPMIMode, c);
  DPMIMode = c.ax;

  Ask(qDPMI, c);
  DPMIState = c.ax;
  version = c.dx;
  cpu = (byte)c.cx;
  SwitchSeg = c.es;
  SwitchOff = c.di;

  if (DPMIState != 0) {
    textcolor(13);
    cprintf(NotInstalled);
    return;
  }
  SubLabel("Version: ");
  cprintf("%u.%02u", version >> 8, version & 0xFF);
  cprintf(DPMIMode == 0 ? ", protected mode \n" : ", Real/V86 mode \n");
  // A processor type the table has no name for shows as unknown.
  PutLabel(42, "Processor: ");
  cprintf("%s \n", cpu < 5 ? DPMICPU[cpu] : DPMICPU[0]);
  PutLabel(42, "Switch mode entry: ");
  cprintf("%04Xh:%04Xh \n", SwitchSeg, SwitchOff);
}

void KorvaneMem::GetDPMSInfo() {
  // The server writes its record at ES:DI and nothing says how long a
  // record a server may write: it gets a buffer of its own, outside the
  // stack and far longer than any record, and the page reads the first
  // 19 bytes of it.
  static union {
    DPMSINFO rec;
    byte raw[256];
  } DPMSBuf;
  DPMSINFO &DPMSInfo = DPMSBuf.rec;
  byte _major = 0, _minor = 0;
  char name[sizeof DPMSInfo.OEMString + 1];
  word off = 0;
  major = 0;
  minor = 0;
  for (word i = 0; i < sizeof DPMSBuf; i++)
    DPMSBuf.raw[i] = 0;

  SetXYPosT(16, row);
  row++;
  textcolor(7);
  cprintf(" DPMS server............: ");

  // A server that answers with ES:DI pointing at a record of its own
  // instead is read from there.
  Load(qDPMS, inregs, segregs);
  off = bufoff(&DPMSBuf, sizeof DPMSBuf);
  inregs.x.di = off;
  int86x(Vector(qDPMS), &inregs, &outregs, &segregs);
  if (segregs.es != codeseg() || outregs.x.di != off)
    peekbuf(segregs.es, outregs.x.di, &DPMSInfo, sizeof DPMSInfo);

  textcolor(13);
  if (DPMSInfo.DPMSString[0] != 'D' || DPMSInfo.DPMSString[1] != 'P' ||
      DPMSInfo.DPMSString[2] != 'M' || DPMSInfo.DPMSString[3] != 'S') {
    cprintf(NotInstalled);
    return;
  }
  major = (byte)(DPMSInfo.DPMSVersion >> 8);
  minor = (byte)DPMSInfo.DPMSVersion;
  _major = (byte)(DPMSInfo.OEMVersion >> 8);
  _minor = (byte)DPMSInfo.OEMVersion;

  // Eight characters fill the field without a NUL: none beyond is shown.
  for (word i = 0; i < sizeof DPMSInfo.OEMString; i++)
    name[i] = DPMSInfo.OEMString[i];
  name[sizeof DPMSInfo.OEMString] = 0;
  CutAtControl(name);

  SubLabel("Version: ");
  cprintf("%u.%02u \n", major, minor);
  PutLabel(42, "OEM -name: ");
  cprintf("%s \n", name);
  PutLabel(42, "OEM version: ");
  cprintf("%u.%02u \n", _major, _minor);
}
