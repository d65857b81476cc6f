#include "pages/cmos/cmos.h"

#include "console/access.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "pages/common/cmos_read.h"
#include "pages/common/layout.h"
#include "pages/common/panel.h"
#include "pages/common/questions.h"

namespace {

// Reset at the start of every drawing of the page.
byte PS2Flag, PhoenixFlag;
word CMOSSeg, CMOSOff, ComputedChksum, CMOSChksum, i;

// Video type by bits 4 and 5 of CMOS byte 14h.
const char *const Screen[4] = {"EGA/VGA", "CGA 40col", "CGA 80col",
                               "Monochrome"};
// Drive type by a nibble of CMOS byte 10h.
const char *const Floppy[6] = {"None installed", "5.25inch 360KB",
                               "5.25inch 1.2MB", "3.5inch 720KB",
                               "3.5inch 1.44MB", "3.5inch 2.88MB"};
// Month name by number; 0 has none.
const char *const Month[13] = {
    "???",  "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
// Diagnostic status (byte 0Eh) messages, bit 7 first.
const char *const DiagMsg[8] = {
    "Clock lost power \n",
    "Incorrect checksum \n",
    "Equipment config incorrect \n",
    "Memory size error \n",
    "Disk drive/controller initialization failed \n",
    "Invalid time \n",
    "Incorrect adaptor config \n",
    "Timeout while reading adaptor ID \n"};

// The page writes on panel rows 3 to 23. When it goes on on a fresh panel,
// row 23 carries the "Press <Page Down>" prompt, so a line that more lines
// follow uses rows 3 to 22 only; the checksum line, which ends the page,
// may reach row 23.
const byte LastRowBeforeMore = 22;
const byte LastRow = 23;

// Starts a line of n rows at column 16 of row `row` (on a fresh panel,
// after Page Down, when its rows would pass row last): the label in light
// grey, then light magenta for the value.
void Line(const char *label, byte n = 1, byte last = LastRowBeforeMore) {
  if (row + n - 1 > last) {
    KorvaneGUI::TurnPage();
    textbackground(9);
  }
  PutLabel(16, label);
}

// A geometry line at column 34 of row y.
void GeometryLine(byte y, const char *label, word value) {
  SetXYPosT(34, y);
  SubLabel(label);
  cprintf("%u \n", value);
}

void FloppyLine(const char *label, byte type) {
  Line(label);
  if (type < 6)
    cprintf("%s \n", Floppy[type]);
  else
    cprintf("Unknown error [%02Xh] \n", type);
}

// A hard disk line for type: none, the geometry of a BIOS table type
// (1-46), the user-defined geometry in the CMOS bytes from user on (48 and
// above on a Phoenix BIOS), or the type's number.
void DiskLine(CMOS_DISK *Disk, const char *label, byte type, const char *none,
              byte user) {
  const bool table = type >= 1 && type <= 46;
  const bool custom = type >= 48 && PhoenixFlag;
  Line(label, table || custom ? 5 : 1);
  Disk->HDType = type;
  if (type == 0) {
    cprintf("%s", none);
  } else if (table) {
    KorvaneCMOS::GetHDValues(Disk);
    KorvaneCMOS::ShowHDValues(Disk);
  } else if (custom) {
    Disk->Cylinders = cbw(ReadCMOS(user), ReadCMOS((byte)(user + 1)));
    Disk->Heads = ReadCMOS((byte)(user + 2));
    Disk->PreComp = cbw(ReadCMOS((byte)(user + 3)), ReadCMOS((byte)(user + 4)));
    Disk->LZ = cbw(ReadCMOS((byte)(user + 5)), ReadCMOS((byte)(user + 6)));
    Disk->Sectors = ReadCMOS((byte)(user + 7));
    KorvaneCMOS::ShowHDValues(Disk);
  } else {
    cprintf("Type: %u \n", type);
  }
}

} // namespace

void KorvaneCMOS::GetCMOSInfo() {
  CMOS_DATE Cal;
  CMOS_DISK Disk;
  row = 3;
  i = CMOSOff = CMOSSeg = CMOSChksum = ComputedChksum = 0;
  PhoenixFlag = PS2Flag = 0;
  Cal.pmFlag = 0;
  KorvaneGUI::PutCaptionAndMsg(mCMOS);
  textbackground(9);
  textcolor(7);

  // The PC (model byte FFh), XT (FEh, and FBh from 1986 on) and PCjr (FDh)
  // have no CMOS, whether or not their BIOS answers the configuration
  // call; ports 70h and 71h may belong to other hardware there, so the
  // model byte alone decides and the ports are left alone.
  const byte Model = peekb(0xF000, 0xFFFE);
  if (Model >= 0xFD || Model == 0xFB) {
    SetXYPosT(17, 3);
    cprintf("Not *standard* CMOS detected \n");
    return;
  }
  // A failed call (carry set or AH not 0) gives no table.
  Load(qSysConf, regs, segregs);
  int86x(Vector(qSysConf), &regs, &regs, &segregs);
  if (!regs.x.cflag && !regs.h.ah) {
    CMOSSeg = segregs.es;
    CMOSOff = regs.x.bx;
    PS2Flag = peekb(CMOSSeg, CMOSOff + 2) == 0xF8;
    // "PTL" where the Hardware page finds it, after the version word.
    PhoenixFlag = peekb(CMOSSeg, CMOSOff + 0x0E) == 'P' &&
                  peekb(CMOSSeg, CMOSOff + 0x0F) == 'T' &&
                  peekb(CMOSSeg, CMOSOff + 0x10) == 'L';
  }

  Line(" Battery status..: ");
  cprintf((ReadCMOS(0x0D) & 0x80) ? "OK \n" : "Dead/Disconnected \n");

  // The first message shares the label's row only when it is bit 7's.
  Line(" Diagnostics.....: ");
  if (ReadCMOS(0x0E) == 0)
    cprintf("OK \n");
  for (byte b = 0; b < 8; ++b) {
    if (!(ReadCMOS(0x0E) & (0x80 >> b)))
      continue;
    if (b) {
      SetXYPosT(33, row);
      ++row;
    }
    cprintf("%s", DiagMsg[b]);
  }

  GetCMOSDate(&Cal);
  GetCMOSTime(&Cal);

  Line(" Video type......: ");
  cprintf("%s \n", Screen[(ReadCMOS(0x14) >> 4) & 3]);
  Line(" Co-processor....: ");
  cprintf((ReadCMOS(0x14) & 0x02) ? "Installed \n" : "None installed \n");

  FloppyLine(" Floppy drive A..: ", ReadCMOS(0x10) >> 4);
  FloppyLine(" Floppy drive B..: ", ReadCMOS(0x10) & 0x0F);

  Disk.HD0 = HardDiskType(0, PS2Flag, ::ReadCMOS);
  Disk.HD1 = HardDiskType(1, PS2Flag, ::ReadCMOS);
  DiskLine(&Disk, " 1st Hard disk...: ", Disk.HD0,
           "IBM ESDI/IBM SCSI/None installed \n", 0x20);
  DiskLine(&Disk, " 2nd Hard disk...: ", Disk.HD1, "None installed \n", 0x35);

  Line(" Base Memory.....: ");
  cprintf("%u KB", cbw(ReadCMOS(0x15), ReadCMOS(0x16)));
  Line(" XMS Memory......: ");
  cprintf("%u KB", cbw(ReadCMOS(0x17), ReadCMOS(0x18)));

  Line(" CMOS Chksum.....: ", 1, LastRow);
  for (i = 0x10; i <= (PS2Flag ? 0x31 : 0x2D); ++i)
    ComputedChksum += ReadCMOS((byte)i);
  CMOSChksum = PS2Flag ? cbw(ReadCMOS(0x32), ReadCMOS(0x33))
                       : cbw(ReadCMOS(0x2F), ReadCMOS(0x2E));
  if (CMOSChksum == ComputedChksum)
    cprintf("OK \n");
  else
    cprintf("Unknown error: %04Xh should be %04Xh \n", CMOSChksum,
            ComputedChksum);
}

void KorvaneCMOS::GetCMOSDate(CMOS_DATE *Cal) {
  Cal->Date = UnBCD(ReadCMOS(0x07));
  Cal->Month = UnBCD(ReadCMOS(0x08));
  Cal->Year = UnBCD(ReadCMOS(0x09));
  Cal->Century = UnBCD(ReadCMOS(PS2Flag ? 0x37 : 0x32));
  Line(" Date:...........: ");
  // A month the table has no name for shows as "???".
  cprintf("%02u %s, %02u%02u", Cal->Date,
          Month[Cal->Month <= 12 ? Cal->Month : 0], Cal->Century, Cal->Year);
}

void KorvaneCMOS::GetCMOSTime(CMOS_DATE *Cal) {
  const byte Hour = ReadCMOS(0x04);
  Cal->Min = UnBCD(ReadCMOS(0x02));
  Cal->Sec = UnBCD(ReadCMOS(0x00));
  if (!(ReadCMOS(0x0B) & 0x02)) {
    // The clock keeps 12-hour time itself: 1 to 12, bit 7 for the
    // afternoon.
    Cal->Hour = UnBCD(Hour & 0x7F);
    Cal->pmFlag = Hour >> 7;
  } else {
    Cal->Hour = UnBCD(Hour);
    if (Cal->Hour == 0) {
      Cal->Hour = 12;
    } else if (Cal->Hour >= 12 && Cal->Hour <= 23) {
      Cal->pmFlag = 1;
      if (Cal->Hour > 12)
        Cal->Hour -= 12;
    }
  }
  Line(" Time:...........: ");
  cprintf("%02u:%02u:%02u%s", Cal->Hour, Cal->Min, Cal->Sec,
          Cal->pmFlag ? " PM" : " AM");
}

void KorvaneCMOS::GetHDValues(CMOS_DISK *Disk) {
  const word entry = HardDiskEntry(Disk->HDType);
  Disk->Cylinders = peek(0xF000, entry);
  Disk->Heads = peekb(0xF000, entry + 2);
  Disk->PreComp = peek(0xF000, entry + 5);
  Disk->LZ = peek(0xF000, entry + 0x0C);
  Disk->Sectors = peekb(0xF000, entry + 0x0E);
}

void KorvaneCMOS::ShowHDValues(CMOS_DISK *Disk) {
  GeometryLine((byte)(row - 1), " Cylinders: ", Disk->Cylinders);
  GeometryLine(row++, " Heads    : ", Disk->Heads);
  GeometryLine(row++, " Sectors  : ", Disk->Sectors);
  GeometryLine(row++, " LZ       : ", Disk->LZ);
  GeometryLine(row++, " PreComp  : ", Disk->PreComp);
}
