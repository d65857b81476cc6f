// CMOS page: battery and diagnostics status, the real-time clock's date and
// time, video and coprocessor bits, floppy and hard disk types, memory
// sizes and the checksum, read through index port 70h and data port 71h.
#ifndef KORVANE_PAGES_CMOS_H
#define KORVANE_PAGES_CMOS_H

#include "console/types.h"
#include "pages/common/cmos_read.h"

// The clock's date and time after conversion for the page.
struct CMOS_DATE {
  byte Date, Month, Year, Century, Hour, Min, Sec;
  byte pmFlag; // 1 for an afternoon hour
};

// Hard disk types and the geometry of the one in HDType.
struct CMOS_DISK {
  word Cylinders, Heads, PreComp, LZ, Sectors;
  byte Floppy; // not used by the page
  byte HD0, HD1, HDType;
};

class KorvaneCMOS {
public:
  // Draws the whole page.
  static void GetCMOSInfo();
  // The CMOS byte at Addr, read as the capture reads it (cmos_read.h).
  static byte ReadCMOS(byte Addr) { return ::ReadCMOS(Addr); }
  // Fill Cal and write the date or the time line.
  static void GetCMOSDate(CMOS_DATE *Cal);
  static void GetCMOSTime(CMOS_DATE *Cal);
  // Fills the geometry of Disk->HDType from the BIOS fixed disk table.
  static void GetHDValues(CMOS_DISK *Disk);
  // Writes the five geometry lines, the first on the hard disk label's row.
  static void ShowHDValues(CMOS_DISK *Disk);
};

#endif
