// Machine identification for the Hardware page: the BIOS date, the BIOS
// system configuration table, vendor marks in the ROM and the machine
// model table.
#ifndef KORVANE_PAGES_HARDWARE_IDENTIFY_H
#define KORVANE_PAGES_HARDWARE_IDENTIFY_H

#include "console/types.h"

// The BIOS system configuration table (INT 15h AH=C0h) as this page reads
// it; byte offsets as the firmware lays them out.
struct __attribute__((packed)) CONFIGINFO {
  word NumByt;            // 0: bytes that follow
  byte Model;             // 2
  byte SubModel;          // 3
  byte BIOSRev;           // 4
  byte FeatByte1;         // 5: bit 0 MCA and ISA, bit 1 MCA
  byte FeatByte2;         // 6
  byte FeatByte3;         // 7: bit 3 SCSI subsystem supported
  byte FeatByte4;         // 8
  byte FeatByte5;         // 9
  byte AwardCNote;        // 10
  byte Null;              // 11
  word PhoenixVersion;    // 12: high byte major, low byte minor
  byte PhoenixString[4];  // 14: "PTL" on a Phoenix BIOS
  byte QuadramString[17]; // 18
};

class KorvaneMachine {
public:
  // Writes the five lines of the machine section from panel row `row` on.
  static void GetMachineInfo();
  // The 8-character BIOS date at FFFFh:0005h and at F000h:FFF5h (the same
  // physical bytes), as NUL-terminated texts.
  static const char *GetROMDate();
  static const char *GetBIOSDate();

  // Vendor marks in the ROM: each writes its text at the cursor when its
  // mark is there.
  static void ChkDELL();
  static void ChkHP();
  static void ChkCompaq();
  static void ChkTandy();
  static void ChkAST();
  static void ChkToshiba();

  // Writes the machine name(s) for the identification bytes and the ROM
  // date (8 bytes) at the cursor, or the raw bytes for an unknown model.
  static void ShowModel(byte Model, byte SubModel, byte BIOSRev,
                        const char *ROMDate);
};

#endif
