#include "pages/common/cmos_read.h"

#include "console/access.h"

namespace {

// The byte at index, with interrupts masked by the caller. One call for
// both reads below is smaller on DOS than each written out.
__attribute__((noinline)) byte Indexed(byte index) {
  outportb(0x70, index);
  return inportb(0x71);
}

} // namespace

// The time and date bytes (00h-09h) are read outside the clock's update.
// The clock moves them on once a second, taking up to 2 ms, and they read
// undefined meanwhile; bit 7 of status register A is set from 244 us
// before the update to its end. Once the bit reads clear, the byte is
// read at once with interrupts still masked, well inside those 244 us. A
// clock whose bit never clears is read as it is after about 10 ms.
byte ReadCMOS(byte index) {
  byte tries = 10;
  disable();
  while (index <= 0x09 && --tries && (Indexed(0x0A) & 0x80)) {
    enable();
    delay(1);
    disable();
  }
  const byte value = Indexed(index);
  enable();
  return value;
}

byte HardDiskType(byte d, bool ps2, byte (*read)(byte index)) {
  if (ps2)
    return read((byte)(0x11 + d));
  byte type = read(0x12);
  if (!d)
    type = (byte)(type >> 4);
  type &= 0x0F;
  return type == 0x0F ? read((byte)(0x19 + d)) : type;
}
