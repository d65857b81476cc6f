// What the simulated PC's devices put in place when a profile leaves the
// keys out. The devices take these values from here, and so does the
// capture's profile writer (capture/profile.cpp), which writes a row only
// where the machine it captured differs from them. Freestanding (fixed-width
// types only): the capture is built for DOS from it too.
#ifndef KORVANE_SIM_CORE_DEFAULTS_H
#define KORVANE_SIM_CORE_DEFAULTS_H

#include <stdint.h>

namespace sim {

// ---- BIOS data area (bios/bios.cpp, bios/video.cpp) ----------------------

// Time-outs at 0040h:0078h-007Ah (printers) and 007Ch-007Fh (serial ports).
inline constexpr uint8_t kPrinterTimeout = 20, kSerialTimeout = 1;

// The BIOS data of one video mode as setting it leaves them: columns
// (0040h:004Ah), page size in bytes (004Ch), screen rows and character
// height on a VGA and on an EGA (0084h, 0085h), and the adapters that have
// the mode.
enum : uint8_t { kModeVga = 1, kModeEga = 2, kModeCga = 4, kModeMda = 8 };
struct VideoModeData {
  uint8_t mode, rows, vga_height, ega_height;
  uint16_t cols, page;
  uint8_t adapters; // kModeVga | ...
};

inline constexpr uint8_t kModeColour = kModeVga | kModeEga | kModeCga;
inline constexpr uint8_t kModeVgaEga = kModeVga | kModeEga;
inline constexpr VideoModeData kVideoModes[] = {
    {0x00, 25, 16, 14, 40, 0x0800, kModeColour},
    {0x01, 25, 16, 14, 40, 0x0800, kModeColour},
    {0x02, 25, 16, 14, 80, 0x1000, kModeColour},
    {0x03, 25, 16, 14, 80, 0x1000, kModeColour},
    {0x04, 25, 8, 8, 40, 0x4000, kModeColour},
    {0x05, 25, 8, 8, 40, 0x4000, kModeColour},
    {0x06, 25, 8, 8, 80, 0x4000, kModeColour},
    {0x07, 25, 16, 14, 80, 0x1000, kModeVgaEga | kModeMda},
    {0x0D, 25, 8, 8, 40, 0x2000, kModeVgaEga},
    {0x0E, 25, 8, 8, 80, 0x4000, kModeVgaEga},
    {0x0F, 25, 14, 14, 80, 0x8000, kModeVgaEga},
    {0x10, 25, 14, 14, 80, 0x8000, kModeVgaEga},
    {0x11, 30, 16, 16, 80, 0xA000, kModeVga},
    {0x12, 30, 16, 16, 80, 0xA000, kModeVga},
    {0x13, 25, 8, 8, 40, 0xFA00, kModeVga},
};

// ---- Video ROM at C000h (bios/video.cpp, bios/video_rom.cpp) ---------------

// The ROM header every adapter's ROM has; the rest of the ROM is zero
// unless a chipset's signature lies there.
inline constexpr uint8_t kVideoRomHeader[3] = {0x55, 0xAA, 0x40};

// The signature bytes of a chipset: n bytes of text at off (n may take in
// the text's terminating zero). A row without a chipset is another
// signature of the chipset above it. The first chipset whose texts all
// match is the one a ROM has.
struct RomSignature {
  const char *chipset;
  uint16_t off;
  uint8_t n;
  const char *text;
};

inline constexpr RomSignature kRomSignatures[] = {
    {"s3", 0x001E, 4, "IBM"},        {nullptr, 0x003F, 10, "S3 86C764"},
    {"ati", 0x0031, 9, "761295520"}, {"ahead", 0x0025, 5, "AHEAD"},
    {"paradise", 0x007D, 4, "VGA="}, {"oak", 0x0008, 7, "OAK VGA"},
};
inline constexpr uint8_t kRomSignatureRows =
    sizeof kRomSignatures / sizeof kRomSignatures[0];

// ATI: the adapter's two characters and the model byte. Genoa: the word
// pointing at the signature 77h, model, 99h, 66h, at an offset the device
// takes from 0003h to FFFCh.
inline constexpr uint16_t kAtiAdapterAt = 0x0040, kAtiModelAt = 0x0043;
inline constexpr uint16_t kGenoaPointerAt = 0x0037;
inline constexpr uint16_t kGenoaAtFirst = 0x0003, kGenoaAtLast = 0xFFFC;
inline constexpr uint8_t kGenoaSignature[4] = {0x77, 0x00, 0x99, 0x66};

// ---- BIOS services (bios/sysconf.cpp, drivers/resident_soft.cpp) ----------

// AH with the carry of INT 15h AH=C0h where the BIOS lacks the
// configuration call, and of AX=5300h without an APM BIOS.
inline constexpr uint8_t kSysconfMissing = 0x86, kApmMissing = 0x86;

// ---- DOS's free-HMA query (dos/hma.cpp) ----------------------------------

// ES:DI of the answer: the end of the HMA less the free bytes, FFFF:FFFF
// when nothing is free.
inline constexpr uint16_t kHmaSegment = 0xFFFF;
constexpr uint16_t hma_free_offset(uint16_t free) {
  return free ? uint16_t(0x10000UL - free) : uint16_t(0xFFFF);
}

// ---- CMOS (chips/cmos.cpp) -----------------------------------------------

// Status register A (32.768 kHz time base, 976.5 us periodic rate) and B
// (BCD, no interrupts) in 24-hour and 12-hour mode, as the clock starts.
inline constexpr uint8_t kCmosRegA = 0x26;
inline constexpr uint8_t kCmosRegB24 = 0x02, kCmosRegB12 = 0x00;
// The extended memory size of 17h/18h is kept again from here on.
inline constexpr uint8_t kCmosExtendedCopy = 0x30;

// Where a layout keeps the century and the checksum, and the last byte the
// checksum adds up (from 10h on).
struct CmosLayout {
  uint8_t century, sum_last, sum_high, sum_low;
};
inline constexpr CmosLayout kCmosAt = {0x32, 0x2D, 0x2E, 0x2F};
inline constexpr CmosLayout kCmosPs2 = {0x37, 0x31, 0x33, 0x32};

// ---- The IPX driver (drivers/ipx.cpp) ------------------------------------

// Its segment and where an IPXODI driver keeps its version bytes.
inline constexpr uint16_t kIpxSegment = 0x0D80, kIpxOffset = 0x0010;

} // namespace sim

#endif
