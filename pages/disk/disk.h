// Disk page: fixed disks, boot and current drive, space figures, the
// CD-ROM extension, volume label, file system and current directory.
#ifndef KORVANE_PAGES_DISK_H
#define KORVANE_PAGES_DISK_H

#include "console/types.h"

// The page's space figures.
struct DISK_INFO {
  dword AvailDskSpc, TotalDskSpc, UsedDskSpc; // bytes
  word SPerClus, BPerSec, NofTotalClus, NofFreeClus;
};

// The record DOS fills for INT 21h AX=6900h (get media information).
struct __attribute__((packed)) DISKINFO {
  word InfoLev;
  byte SerialNo[4];
  char VolLabel[11];  // blank-filled
  char FileSystem[8]; // blank-filled, "FAT12   "
};

static_assert(sizeof(DISKINFO) == 25, "DOS fills exactly 25 bytes");

// The current directory as INT 21h AH=47h returns it: without drive and
// leading backslash, zero-terminated.
struct DRV_PATH {
  char CurrentDir[64];
};

class KorvaneDisk {
public:
  // Draws the whole page (panel rows 3 to 16).
  static void GetDiskInfo();
  // Rows 3 to 15 for DOS drive `drive` (0 = the current drive).
  static void GetDiskSpace(byte drive);
  // Row 16: the current directory of `drive` (0 = the current drive).
  static void GetCurDir(byte drive);
};

#endif
