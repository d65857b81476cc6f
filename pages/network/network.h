// Network page: the installation checks of DOS network software, each a
// free function of its own module, and the page that calls them in turn.
#ifndef KORVANE_PAGES_NETWORK_H
#define KORVANE_PAGES_NETWORK_H

#include "console/types.h"

// 10Net (INT 2Fh AX=B800h, CX=F041h): its component flags, 0 when absent.
word TenNetIChk();
// Prints the names of the components set in NetCompo, one after the other.
void TenNetAnalyse(word NetCompo);
// Connection Manager (INT 14h AH=6Fh): 1 installed, 0 not.
byte ConManIChk();
// DOS-Net (INT 2Ah AX=4147h): 1 installed, 0 not.
byte DosNetIChk();
// EasyNet (INT 2Fh AX=8000h): 1 installed, 0 not.
byte EasyNetIChk();
// A network on the network interrupt (INT 2Ah AH=00h): 1 installed, 0 not.
byte NetworkIChk();
// NetWare (INT 2Fh AX=7A00h): the version bytes at ES:BX, major in the
// high byte and minor in the low byte; 0 when absent.
word NetwareIChk();

class KorvaneNWork {
public:
  // Draws the whole page.
  static void GetNetworkInfo();
};

#endif
