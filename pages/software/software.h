// Software page: operating system, Windows, resident software, power
// management and country settings.
#ifndef KORVANE_PAGES_SOFTWARE_H
#define KORVANE_PAGES_SOFTWARE_H

#include "console/types.h"

class KorvaneSWare {
public:
  static void GetOSInfo();
  // Windows mode without output: 2 standard, 3 enhanced, 0 not running.
  static word _GetWindowsInfo();
};

#endif
