// Memory page: conventional memory, A20 handler, HMA, XMS, EMS, VCPI,
// DPMI and DPMS.
#ifndef KORVANE_PAGES_MEMORY_H
#define KORVANE_PAGES_MEMORY_H

#include "console/types.h"

// The record a DPMS server fills in (INT 2Fh AX=43E0h): 19 bytes.
struct __attribute__((packed)) DPMSINFO {
  char DPMSString[4]; // "DPMS" when a server answered
  word DPMSVersion;   // major in the high byte
  char OEMString[8];  // NUL-terminated when shorter than 8
  word OEMVersion;    // major in the high byte
  word Flags;
  byte CPU;
};

static_assert(sizeof(DPMSINFO) == 19, "the server fills exactly 19 bytes");

class KorvaneMem {
public:
  // Draws the whole page.
  static void GetMemoryInfo();
  // DMA, conventional memory, A20 handler and HMA lines.
  static void GetA20HandlerInfo();
  // 1 when an XMS driver is installed, else 0.
  static byte ChkXMSMem();
  static void GetXMSMemInfo();
  // 1 when an expanded memory manager is installed, else 0.
  static byte ChkEMSMem();
  static void GetEMSMemInfo();
  static void GetVCPIInfo();
  static void GetDPMIInfo();
  static void GetDPMSInfo();

  // Message of an XMS error code; nullptr for a code without one.
  static const char *XMSErrorText(byte code);
};

#endif
