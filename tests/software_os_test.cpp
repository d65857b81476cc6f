// Software page: the operating-system line, the OEM line and the Windows
// line, seen on the simulated PC's screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/sim_run.h"

namespace {

const char kToPage[] = "C,wait:1500,Down";
// With Windows running the start-up warns first; I ignores the warning.
const char kToPageWindows[] = "C,I,wait:1500,Down";

sim::Snapshot SoftwarePage(const std::string &extra,
                           const char *keys = kToPage) {
  sim::RunResult r = testing_support::RunKorvane(keys, extra, {}, "msdos622");
  return r.screen;
}

// Panel row y, columns 16-79, trailing blanks removed.
std::string Panel(const sim::Snapshot &s, int y) {
  return testing_support::RowText(s, y);
}

const char kOS[] = " Operating System..: ";
const char kOEM[] = " OEM number........: ";
const char kVerify[] = " Verify flag.......: OFF";

struct OSCase {
  const char *dos; // [dos] keys
  const char *os;  // value on row 3
  const char *oem; // value on row 4, or nullptr for no OEM line
};

const OSCase kOSCases[] = {
    {"version = \"6.00\"\noem = 0x00\ntrue_version = \"6.00\"",
     "IBM DOS version 6.10", nullptr},
    {"version = \"6.00\"\noem = 0xFF\ntrue_version = \"6.00\"",
     "DOS version: 6.00", "Microsoft or Phoenix [FFh]"},
    {"version = \"6.00\"\noem = 0xEF\ntrue_version = \"6.16\"",
     "Novell DOS version 7.00", nullptr},
    {"version = \"6.00\"\noem = 0x00\ntrue_version = \"6.16\"",
     "DOS version: 6.16", "IBM [00h]"},
    {"version = \"6.22\"\noem = 0xFF\ntrue_version = \"6.22\"",
     "DOS version: 6.22", "Microsoft or Phoenix [FFh]"},
    {"version = \"6.10\"\noem = 0xFF\ntrue_version = \"6.10\"",
     "DOS version: 6.10", "Microsoft or Phoenix [FFh]"},
    {"version = \"20.30\"\noem = 0x00\ntrue_version = \"20.30\"", "OS/2 Warp",
     nullptr},
    {"version = \"20.40\"\noem = 0x00\ntrue_version = \"20.40\"", "OS/2 Warp",
     nullptr},
    {"version = \"20.10\"\noem = 0x00\ntrue_version = \"20.10\"", "OS/2",
     nullptr},
    {"version = \"10.00\"\noem = 0x00\ntrue_version = \"10.00\"", "OS/2",
     nullptr},
    {"version = \"10.30\"\noem = 0x00\ntrue_version = \"10.30\"", "OS/2",
     nullptr},
    {"version = \"50.05\"\noem = 0xFF\ntrue_version = \"50.05\"", "Windows NT",
     nullptr},
    {"version = \"50.00\"\noem = 0xFF\ntrue_version = \"50.00\"",
     "DOS version: 50.00", "Microsoft or Phoenix [FFh]"},
    {"version = \"7.10\"\nmsdos7 = true\ntrue_version = \"7.10\"",
     "Windows95, MS-DOS V7.10", nullptr},
    {"version = \"7.00\"\nmsdos7 = true\ntrue_version = \"7.00\"",
     "Windows95, MS-DOS V7.00", nullptr},
    // The rows before the MS-DOS 7 row take precedence.
    {"version = \"0.00\"\nmsdos7 = true\ntrue_version = \"0.00\"", "DOS",
     nullptr},
    {"version = \"6.00\"\noem = 0x00\nmsdos7 = true\ntrue_version = \"6.00\"",
     "IBM DOS version 6.10", nullptr},
    {"version = \"5.00\"\noem = 0x03\ntrue_version = \"5.00\"",
     "DOS version: 5.00", "Unknown [03h]"},
    // No true-version call: BX stays as INT 21h 30h returned it, BL (the
    // serial number's high byte) reads as the major, BH (the OEM) as the
    // minor version.
    {"version = \"3.30\"\noem = 0xFF\ntrue_version = \"none\"", "DOS", nullptr},
    {"version = \"4.00\"\noem = 0x00\nserial = 0x040000\n"
     "true_version = \"none\"",
     "DOS version: 4.00", "IBM [00h]"},
};

TEST(SoftwareOS, OperatingSystemTable) {
  for (const OSCase &c : kOSCases) {
    SCOPED_TRACE(c.dos);
    sim::Snapshot s = SoftwarePage(std::string("[dos]\n") + c.dos + "\n");
    EXPECT_EQ(Panel(s, 3), std::string(kOS) + c.os);
    if (c.oem) {
      EXPECT_EQ(Panel(s, 4), std::string(kOEM) + c.oem);
      EXPECT_EQ(Panel(s, 5), kVerify);
    } else {
      EXPECT_EQ(Panel(s, 4), kVerify);
    }
  }
}

TEST(SoftwareOS, OEMNames) {
  struct {
    unsigned oem;
    const char *name;
  } const kNames[] = {
      {0x00, "IBM"},
      {0x01, "Compaq"},
      {0x02, "MS Packaged Product"},
      {0x04, "AT&T"},
      {0x05, "ZDS"},
      {0x06, "Hewlett-Packard"},
      {0x07, "ZDS"},
      {0x0D, "Packard-Bell"},
      {0x16, "DEC"},
      {0x23, "Olivetti"},
      {0x28, "Texas Instruments"},
      {0x29, "Toshiba"},
      {0x33, "Novell"},
      {0x34, "MS Multimedia Systems"},
      {0x35, "MS Multimedia Systems"},
      {0x4D, "Hewlett-Packard"},
      {0x5E, "RxDOS"},
      {0x66, "PhysTechSoft"},
      {0x99, "General Software's Embedded DOS"},
      {0xEE, "DR DOS"},
      {0xEF, "Novell"},
      {0xFD, "FreeDOS"},
      {0xFF, "Microsoft or Phoenix"},
      {0x03, "Unknown"},
      {0x80, "Unknown"},
      {0xFE, "Unknown"},
  };
  for (const auto &n : kNames) {
    SCOPED_TRACE(n.oem);
    char toml[64];
    std::snprintf(toml, sizeof toml, "[dos]\nversion = \"5.00\"\noem = %u\n",
                  n.oem);
    char want[64];
    std::snprintf(want, sizeof want, "%s%s [%02Xh]", kOEM, n.name, n.oem);
    EXPECT_EQ(Panel(SoftwarePage(toml), 4), want);
  }
}

TEST(SoftwareOS, LabelsLightGreyValuesLightMagentaOnBlue) {
  sim::Snapshot s = SoftwarePage("");
  EXPECT_EQ(s.at(16, 3).attr, 0x17);
  EXPECT_EQ(s.at(36, 3).attr, 0x17);
  EXPECT_EQ(s.at(37, 3).attr, 0x1D);
  EXPECT_EQ(s.at(37, 3).ch, 'D');
}

TEST(SoftwareOS, WindowsLine) {
  struct {
    const char *windows;
    const char *keys;
    const char *line; // row 5, below the OS and OEM lines
  } const kCases[] = {
      {"mode = 3\nversion = \"4.00\"", kToPageWindows,
       " Microsoft Windows.: Version 4.00 [Enhanced mode]"},
      {"mode = 2\nversion = \"3.10\"", kToPageWindows,
       " Microsoft Windows.: Version 3.10 [Standard mode]"},
      // Any other mode: no line and no warning at start-up.
      {"mode = 1\nversion = \"3.10\"", kToPage, kVerify},
      {"mode = 0", kToPage, kVerify},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.windows);
    sim::Snapshot s =
        SoftwarePage(std::string("[windows]\n") + c.windows + "\n", c.keys);
    EXPECT_EQ(Panel(s, 3), std::string(kOS) + "DOS version: 6.22");
    EXPECT_EQ(Panel(s, 5), c.line);
  }
}

} // namespace

namespace {

// Plain DOS, no Windows, nothing resident, no power management: the
// operating-system and OEM lines, the two flags and the ten country lines
// fill rows 3 to 16 and nothing more.
TEST(SoftwarePage, PlainDosUsesRows3To16) {
  sim::Snapshot s = SoftwarePage("");
  EXPECT_EQ(Panel(s, 3), " Operating System..: DOS version: 6.22");
  EXPECT_EQ(Panel(s, 4), " OEM number........: Microsoft or Phoenix [FFh]");
  EXPECT_EQ(Panel(s, 5), " Verify flag.......: OFF");
  EXPECT_EQ(Panel(s, 6), " Break flag........: OFF");
  EXPECT_EQ(s.raw(7, 16, 21), " Country spec.info.: ");
  EXPECT_EQ(s.raw(16, 36, 21), " Currency symbol   : ");
  for (int y = 17; y <= 23; y++)
    EXPECT_EQ(Panel(s, y), "") << "row " << y;
}

// The country call failing leaves one row for the section: rows 3 to 7.
TEST(SoftwarePage, CountryErrorEndsThePageOnRow7) {
  sim::Snapshot s = SoftwarePage("[country]\nerror = 0x0001\n");
  EXPECT_EQ(Panel(s, 7),
            " Country spec.info.: Can't get country info - Error [0001h]");
  for (int y = 8; y <= 23; y++)
    EXPECT_EQ(Panel(s, y), "") << "row " << y;
}

} // namespace

namespace {

TEST(SoftwarePage, BuiltInProfilesShowTheirSystem) {
  struct {
    const char *profile;
    const char *keys;
    const char *row3, *row4;
  } const kCases[] = {
      {"default", kToPage, "DOS version: 6.22", "Microsoft or Phoenix [FFh]"},
      {"msdos622", kToPage, "DOS version: 6.22", "Microsoft or Phoenix [FFh]"},
      {"ibmdos610", kToPage, "IBM DOS version 6.10", nullptr},
      {"novelldos7", kToPage, "Novell DOS version 7.00", nullptr},
      {"os2_warp", kToPage, "OS/2 Warp", nullptr},
      {"msdos330", kToPage, "DOS", nullptr},
      {"win95_msdos7", kToPageWindows, "Windows95, MS-DOS V7.10", nullptr},
      {"win31_enhanced", kToPageWindows, "DOS version: 6.22",
       "Microsoft or Phoenix [FFh]"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.profile);
    sim::Snapshot s =
        testing_support::RunKorvane(c.keys, "", {}, c.profile).screen;
    EXPECT_EQ(Panel(s, 3), std::string(kOS) + c.row3);
    if (c.row4) {
      EXPECT_EQ(Panel(s, 4), std::string(kOEM) + c.row4);
    } else {
      EXPECT_NE(Panel(s, 4).substr(0, 21), kOEM);
    }
  }
}

} // namespace
