// The CMOS behind index port 70h and data port 71h as the CMOS page and
// the machine capture read it, and the rule both decode the hard disk
// types by.
#ifndef KORVANE_PAGES_COMMON_CMOS_READ_H
#define KORVANE_PAGES_COMMON_CMOS_READ_H

#include "console/types.h"

// The CMOS byte at index, read with interrupts masked from the index
// write to the data read; a time or date byte (00h-09h) outside the
// clock's once-a-second update.
byte ReadCMOS(byte index);

// The type of hard disk d (0 or 1), by the CMOS bytes that read gives: on
// a PS/2 byte 11h + d; on an AT the high (d 0) or low (d 1) nibble of byte
// 12h, or byte 19h + d where that nibble is 0Fh.
byte HardDiskType(byte d, bool ps2, byte (*read)(byte index));

// Where the 16-byte entry of a BIOS table type (from 1 on) lies in the
// fixed disk table of the system ROM (segment F000h).
inline word HardDiskEntry(byte type) {
  return (word)(0xE401 + 16 * (type - 1));
}

#endif
