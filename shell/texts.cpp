// Texts of the shell: menu, captions, status messages and the notices.
#include "console/version.h"
#include "shell/gui.h"

const char BannerText[] = "SYSTEM KORVANE, version " KORVANE_RELEASE;
const char RightsText[] = "(C) 1998 The System Korvane developers";

const char *const ProgNames[15] = {
    0,
    0,
    0,
    " Hardware  ",
    " Software  ",
    " Memory    ",
    " Video     ",
    " Disk      ",
    " Ports     ",
    " IRQ       ",
    " CMOS      ",
    " Help      ",
    " About     ",
    " Network   ",
    " Quit      ",
};

const char *const ProgCaptions[15] = {
    0,
    0,
    0,
    "[Hardware]\xC4\xC4",
    "[Software]\xC4\xC4",
    "[Memory]\xC4\xC4\xC4\xC4",
    "[Video]\xC4\xC4\xC4\xC4\xC4",
    "[Disk]\xC4\xC4\xC4\xC4\xC4\xC4",
    "[Ports]\xC4\xC4\xC4\xC4\xC4",
    "[IRQ]\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "[CMOS]\xC4\xC4\xC4\xC4\xC4\xC4",
    "[Help]\xC4\xC4\xC4\xC4\xC4\xC4",
    "[About]\xC4\xC4\xC4\xC4\xC4",
    "[Network]\xC4\xC4\xC4",
    "[Quit]\xC4\xC4\xC4\xC4\xC4\xC4",
};

const char *const ProgMessages[15] = {
    0,
    0,
    0,
    "Processor, printer, gameport etc.       ",
    "Information on installed software etc.  ",
    "XMS- and EMS-memory information, etc.   ",
    "Video mode- and VESA-information, etc.  ",
    "Information on disks, CD-ROM drives etc.",
    "Information on COM and LPT ports etc.   ",
    "Information on IRQs.                    ",
    "Information on CMOS.                    ",
    "This feature is under construction.     ",
    "Briefly information on this program.    ",
    "Information on network systems, etc.    ",
    "Quits this program and returns to DOS.  ",
};
