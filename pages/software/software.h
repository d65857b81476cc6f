// Software page: operating system, Windows, resident software, power
// management and country settings.
#ifndef KORVANE_PAGES_SOFTWARE_H
#define KORVANE_PAGES_SOFTWARE_H

#include "console/types.h"

// The country-information record that DOS fills (INT 21h AH=38h): 34
// bytes, the fields at the offsets DOS defines.
struct COUNTRYINFO {
  word DateFormat; // 0 USA, 1 Europe, 2 Japan
  char CurSymbolStr[5];
  char ThousandSep[2];
  char DecimalSep[2];
  char DateSep[2];
  char TimeSep[2];
  byte CurForm;       // currency format 0-3
  byte DigAftDec;     // digits after the decimal separator
  byte TimeFormat;    // bit 0 set: 24-hour clock
  byte CaseMapAdd[4]; // far address of the case-map routine
  char DataListSep[2];
  byte Reserved[10];
};

static_assert(sizeof(COUNTRYINFO) == 34, "DOS fills exactly 34 bytes");

class KorvaneSWare {
public:
  // Draws the whole page.
  static void GetOSInfo();
  // Operating-system line and, for plain DOS, the OEM line.
  static void GetDOSInfo();
  // Windows line when Windows runs in standard or enhanced mode.
  static void GetWindowsInfo();
  // Windows mode without output: 2 standard, 3 enhanced, 0 not running.
  static word _GetWindowsInfo();
  // Resident programs and drivers, then the verify and break flags.
  static void GetSoftwareInfo();
  // POWER.EXE and APM.
  static void GetPowerManInfo();
  // DOS country settings.
  static void GetCountryInfo();

  // Maker name of a DOS OEM number ("Unknown" when not known).
  static const char *OEMName(byte oem);
  // Name of a DOS country code ("Unknown country" when it has none).
  static const char *CountryName(word code);
};

#endif
