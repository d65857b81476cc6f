// Video page: the current mode and its geometry, the adapter's chipset as
// its ROM signatures tell it, and VESA power management.
#ifndef KORVANE_PAGES_VIDEO_H
#define KORVANE_PAGES_VIDEO_H

#include "console/types.h"

class KorvaneVideo {
public:
  // Draws the whole page (five lines from panel row 3).
  static void GetVideoInfo();
  // The " Video adapter" line, from the signatures in the video ROM.
  static void GetAdapInfo();
  // The " VESA Power Managment" line (INT 10h AX=4F10h).
  static void GetVESAPMInfo();
};

#endif
